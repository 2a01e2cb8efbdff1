#pragma once

#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>

// A QR code or linear barcode of `text`, always black marks on a white ground with the
// symbology's quiet zone (4 modules for QR), whatever the card behind it. `type` is one of
// "qr", "code128", "code39", "ean13", "ean8", "ean5", "ean2", "upca", "upce" (any case,
// blanks around ignored); anything else, or text the symbology cannot hold, draws a QR
// code. Regenerated whenever text or type changes. Text that not even a QR code can hold
// draws a crossed-out white box and sets `error`.
class WidgetBarcode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY symbolChanged)
    Q_PROPERTY(QString error READ error NOTIFY symbolChanged)

public:
    // The marks in module units; `size` includes the quiet zones.
    struct Symbol {
        QList<QRectF> bars;
        QSizeF size;
        QString error;
        bool isValid() const { return !size.isEmpty(); }
    };

    explicit WidgetBarcode(QQuickItem* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    QString type() const { return _type; }
    void setType(const QString& type);
    bool valid() const { return _symbol.isValid(); }
    QString error() const { return _symbol.error; }

    void paint(QPainter* painter) override;

    static Symbol generate(const QString& text, const QString& type);
    // Draws the symbol centred in `box`, on whole pixels per module when the box allows.
    static void draw(QPainter& painter, const Symbol& symbol, const QRectF& box);
    static QImage render(const QString& text, const QString& type, int side);

signals:
    void textChanged();
    void typeChanged();
    void symbolChanged();

private:
    void regenerate();

    QString _text;
    QString _type = QStringLiteral("qr");
    Symbol _symbol;
};
