/*
 * Collects shrunken pictures in a grid and paints them onto one image with captions. The columns
 * are fixed at construction, while add() creates rows in the order their captions first appear.
 * draw() works out the sheet's size from both counts and changes nothing, so it can be called at
 * any point.
 */
#include "contact_sheet.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr int gap = 8;
constexpr int captionHeight = 22;
constexpr int rowCaptionWidth = 170;
// Room for the tallest aspect drawn (5 : 4).
constexpr int cellHeight = ContactSheet::thumbWidth * 4 / 5;

}  // namespace

ContactSheet::ContactSheet(QStringList columns) : _columns(std::move(columns)) {}

void ContactSheet::add(const QString& row, const QString& column, const QImage& picture) {
    const qsizetype index = _columns.indexOf(column);
    // A picture for an unknown column is dropped silently, before a row is made for it.
    if (index < 0) return;
    auto found = std::find_if(_rows.begin(), _rows.end(),
                              [&row](const Row& each) { return each.caption == row; });
    if (found == _rows.end()) {
        // Every row gets a null cell for each column at once, so `index` is valid below. The
        // append may move the list's storage, so `found` is taken anew.
        _rows.append(Row{row, QList<QImage>(_columns.size())});
        found = _rows.end() - 1;
    }
    // A 1024x768 picture becomes 200x150 inside the 200x160 cell.
    found->cells[index] =
        picture.scaled(thumbWidth, cellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ContactSheet::draw() const {
    // Three columns give 170 + 3 * 208 + 8 = 802 pixels, and two rows give 22 + 8 + 2 * 168 + 8 =
    // 374.
    const int width = rowCaptionWidth + int(_columns.size()) * (thumbWidth + gap) + gap;
    const int height = captionHeight + gap + int(_rows.size()) * (cellHeight + gap) + gap;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (qsizetype column = 0; column < _columns.size(); ++column) {
        const QRect caption(rowCaptionWidth + int(column) * (thumbWidth + gap), 0, thumbWidth,
                            captionHeight);
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, _columns[column]);
    }
    for (qsizetype row = 0; row < _rows.size(); ++row) {
        const int top = captionHeight + gap + int(row) * (cellHeight + gap);
        painter.drawText(QRect(gap, top, rowCaptionWidth - 2 * gap, cellHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, _rows[row].caption);
        for (qsizetype column = 0; column < _rows[row].cells.size(); ++column) {
            const QImage& cell = _rows[row].cells[column];
            const int left = rowCaptionWidth + int(column) * (thumbWidth + gap);
            if (cell.isNull()) {
                painter.drawText(QRect(left, top, thumbWidth, cellHeight), Qt::AlignCenter,
                                 QStringLiteral("not drawn"));
                continue;
            }
            painter.drawImage(QPoint(left, top), cell);
        }
    }
    return sheet;
}
