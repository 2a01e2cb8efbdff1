#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The contact sheet: one row per design and size, one column per picture, each small
// picture under its column's caption and beside its row's.
class ContactSheet {
public:
    explicit ContactSheet(QStringList columns);

    // Adds the picture in its row (made on first use) and column.
    void add(const QString& row, const QString& column, const QImage& picture);
    QImage draw() const;

    static constexpr int thumbWidth = 200;

private:
    struct Row {
        QString caption;
        QList<QImage> cells;  // by column; null where none was drawn
    };
    QStringList _columns;
    QList<Row> _rows;
};
