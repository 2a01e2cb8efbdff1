/*
 * Turns text into a barcode with zint and paints it as plain rectangles. A changed text or type
 * leads to regenerate, which stores what generate returns: a Symbol in module units, encoded in
 * the wanted symbology or, failing that, as QR. draw scales a Symbol to a box, so the item's paint
 * and the static render share one drawing path. An empty size is the mark of failure that isValid
 * tests.
 */
#include "ui/controls/widget_barcode.h"

#include <zint.h>

#include <QPainter>
#include <cmath>
#include <memory>

#include "support/logging/log.h"

namespace {

constexpr float unitsPerModule = 2.0f;  // zint's vector units per module at scale 1

// EAN and UPC data may come with or without its check digit; with it, zint checks it.
int symbologyOf(const QString& type, const QString& text) {
    const QString name = type.trimmed().toLower();
    // An add-on follows a plus sign and must not count: 13 digits with "+12" behind them give 13
    // here, not 16.
    const qsizetype mainLength = text.section(QLatin1Char('+'), 0, 0).size();
    if (name == QLatin1String("code128")) return BARCODE_CODE128;
    if (name == QLatin1String("code39")) return BARCODE_CODE39;
    if (name == QLatin1String("upca")) return mainLength == 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA;
    if (name == QLatin1String("upce")) return mainLength == 8 ? BARCODE_UPCE_CHK : BARCODE_UPCE;
    // Both names share one symbology because zint tells the EAN sizes apart by data length. 12
    // digits go to BARCODE_EANX, which adds the thirteenth; 13 go to BARCODE_EANX_CHK, which
    // verifies it.
    if (name == QLatin1String("ean13") || name == QLatin1String("ean8"))
        return mainLength == 13 || mainLength == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    if (name == QLatin1String("ean5") || name == QLatin1String("ean2")) return BARCODE_EANX;
    return BARCODE_QRCODE;
}

// A zint symbol must be released by zint's own function, which also frees the vector data hanging
// from it; the deleter covers each early return in encode.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

WidgetBarcode::Symbol encode(const QString& text, int symbology) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    WidgetBarcode::Symbol result;
    if (!symbol) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    // The quiet zones become part of the vector's width and height, so the white ground that draw
    // fills from size includes them.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->show_hrt = 0;
    const QByteArray data = text.toUtf8();
    bool ascii = true;
    // char may be signed, where a UTF-8 byte such as 0xD0 is negative and would pass as below
    // 0x80; hence the cast.
    for (const char c : data) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (symbology == BARCODE_QRCODE && !ascii) symbol->eci = 26;  // UTF-8, stated in the symbol
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    // Codes below ZINT_ERROR are warnings and still come with a usable symbol. On an error size
    // stays empty, which makes the result invalid.
    if (status >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    // The rectangles are a linked list owned by the zint symbol, which is freed on return, so they
    // are copied out in module units: x 8 and width 14 become module 4 and 7 modules.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        if (rect->colour == 8) continue;  // white: part of the ground
        result.bars.append(QRectF(rect->x / unitsPerModule, rect->y / unitsPerModule,
                                  rect->width / unitsPerModule, rect->height / unitsPerModule));
    }
    result.size =
        QSizeF(symbol->vector->width / unitsPerModule, symbol->vector->height / unitsPerModule);
    return result;
}

}  // namespace

WidgetBarcode::WidgetBarcode(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    regenerate();
}

void WidgetBarcode::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    // Goes out before the symbol is rebuilt, so a textChanged handler still reads the previous
    // valid and error; those are announced by symbolChanged. setType keeps the same order.
    emit textChanged();
    regenerate();
}

void WidgetBarcode::setType(const QString& type) {
    if (type == _type) return;
    _type = type;
    emit typeChanged();
    regenerate();
}

void WidgetBarcode::regenerate() {
    _symbol = generate(_text, _type);
    emit symbolChanged();
    update();
}

WidgetBarcode::Symbol WidgetBarcode::generate(const QString& text, const QString& type) {
    // Nothing to encode yet (no invitation link before the first context): an empty box, and
    // nothing for support to chase in the log.
    if (text.isEmpty()) return {};
    const int symbology = symbologyOf(type, text);
    // When a linear code fails and the QR fallback works, the caller gets a valid symbol with an
    // empty error, so the log entry is the only trace of the failure. A failed QR code is not
    // tried twice.
    if (symbology != BARCODE_QRCODE) {
        Symbol symbol = encode(text, symbology);
        if (symbol.isValid()) return symbol;
        logE(QStringLiteral("Barcode error"), symbol.error);
    }
    Symbol symbol = encode(text, BARCODE_QRCODE);
    if (!symbol.isValid()) logE(QStringLiteral("Barcode error"), symbol.error);
    return symbol;
}

void WidgetBarcode::draw(QPainter& painter, const Symbol& symbol, const QRectF& box) {
    if (box.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    if (!symbol.isValid()) {
        const qreal side = qMin(box.width(), box.height());
        const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter.fillRect(square, Qt::white);
        // The pen is a 64th of the side but at least 1: a side of 256 gives 4, a side of 32 gives
        // 1.
        painter.setPen(QPen(Qt::lightGray, qMax<qreal>(1.0, side / 64)));
        painter.drawRect(square);
        painter.drawLine(square.topLeft(), square.bottomRight());
        painter.drawLine(square.topRight(), square.bottomLeft());
        painter.restore();
        return;
    }
    // The tighter direction decides. A QR symbol 29 modules wide in a box of 200 fits 6.9 times,
    // so each module gets 6 pixels, 174 are drawn and the origin lands at 100 - 87 = 13.
    const qreal fit = qMin(box.width() / symbol.size.width(), box.height() / symbol.size.height());
    // Whole pixels per module keep the modules equal; smaller boxes scale smoothly.
    const qreal module = fit >= 1.0 ? std::floor(fit) : fit;
    const QSizeF drawn = symbol.size * module;
    // Rounded because centring can leave half a pixel: in a box of 201 the origin would be 13.5,
    // and the bars would no longer start on pixel edges.
    const QPointF origin(std::round(box.center().x() - drawn.width() / 2),
                         std::round(box.center().y() - drawn.height() / 2));
    // Only the symbol's own area turns white; the rest of the box keeps what was there.
    painter.fillRect(QRectF(origin, drawn), Qt::white);
    for (const QRectF& bar : symbol.bars)
        painter.fillRect(QRectF(origin + bar.topLeft() * module, bar.size() * module), Qt::black);
    painter.restore();
}

void WidgetBarcode::paint(QPainter* painter) {
    draw(*painter, _symbol, QRectF(0, 0, width(), height()));
}

QImage WidgetBarcode::render(const QString& text, const QString& type, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::gray);  // a ground unlike the symbol's, as on a coloured card
    QPainter painter(&image);
    draw(painter, generate(text, type), QRectF(0, 0, side, side));
    return image;
}
