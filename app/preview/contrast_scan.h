#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

class QQuickItem;

// A text drawn below the minimum contrast on the ground it sits on.
struct ContrastProblem {
    QString text;  // the item's text, shortened
    QString item;  // its object name or type
    QRgb textColour;
    QRgb groundColour;
    double ratio;

    QString line(const QString& picture) const;
};

// The texts shown under `layer` in `picture` (the window's grab) whose colour reads below the
// minimum contrast on their ground: the colour most of the text's box has in the picture.
// Texts over pictures or gradients, where no one colour is the ground, are not judged.
QList<ContrastProblem> findContrastProblems(QQuickItem* layer, const QImage& picture);
