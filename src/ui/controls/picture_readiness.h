#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQuickItem;

// Whether the pictures under an item have finished loading (shown or failed): a page about
// to turn in is woken first and slides in once they have.
class PictureReadiness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Every item under `root` with a `status` property (Image, CoverPicture, DishPicture)
    // is past "Loading". What a hidden item holds does not count.
    Q_INVOKABLE static bool settled(QQuickItem* root);
};
