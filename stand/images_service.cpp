/*
 * Draws a fixed set of pictures in code and serves them as PNG files by name. pictures() pairs
 * each name with a size and a drawing function; png() makes a canvas of that size, runs the
 * function and encodes the result. handle() does this on the first request for a known name and
 * keeps the bytes in _drawn for later ones. Names with the broken prefix are answered before the
 * lookup and are never stored.
 */
#include "images_service.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QRectF&)>;

// The size also fixes the coordinate space: many of the drawing functions use absolute pixels, so
// changing the size alone would crop or shift their shapes, not scale them.
struct Picture {
    QSize size;
    Draw draw;
};

// The gradient runs diagonally, from the top left corner to the bottom right one, so the other two
// corners get a mix of both colours.
void fillGradient(QPainter& p, const QRectF& r, QColor top, QColor bottom) {
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(r, gradient);
}

// A round plate seen from above with something on it; the corners stay `ground` so a
// dish card can take its colour from a bottom corner.
void plate(QPainter& p, const QRectF& r, QColor ground, QColor food, QColor garnish) {
    // A transparent ground paints nothing in the default composition mode, so slide-1 keeps its
    // gradient around the plate.
    p.fillRect(r, ground);
    const QPointF c = r.center();
    // For a 512-pixel dish this is about 215, which leaves some 41 pixels to each edge and keeps
    // the corners free.
    const qreal radius = r.width() * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(c + QPointF(6, 10), radius, radius);
    p.setBrush(QColor(0xF7, 0xF5, 0xF0));
    p.drawEllipse(c, radius, radius);
    p.setBrush(food);
    p.drawEllipse(c, radius * 0.7, radius * 0.7);
    p.setBrush(garnish);
    for (int i = 0; i < 5; ++i) {
        // Five dots, 72 degrees apart. They reach 0.38 + 0.09 = 0.47 of the radius, inside the
        // food, which extends to 0.7.
        const qreal a = i * 2 * M_PI / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * radius * 0.38, radius * 0.09,
                      radius * 0.09);
    }
}

// Built on the first call and kept for the whole run. names() and png() both read this table, so a
// new entry here is enough to list and serve a picture.
const QHash<QString, Picture>& pictures() {
    static const QHash<QString, Picture> all{
        {"logo",
         {{256, 256},
          [](QPainter& p, const QRectF& r) {
              p.fillRect(r, Qt::transparent);
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(0xE8, 0x5D, 0x2A));
              p.drawEllipse(r.adjusted(8, 8, -8, -8));
              p.setBrush(QColor(0xFF, 0xF4, 0xE0));
              QPainterPath fork;
              // The three shapes overlap; winding fill merges them, where the default odd-even
              // rule would leave holes at the overlaps.
              fork.setFillRule(Qt::WindingFill);
              fork.addRoundedRect(QRectF(98, 60, 18, 136), 9, 9);
              fork.addRoundedRect(QRectF(140, 60, 18, 136), 9, 9);
              fork.addRoundedRect(QRectF(98, 60, 60, 44), 16, 16);
              p.drawPath(fork);
          }}},
        {"slide-1",
         {{1920, 1080},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0x2B, 0x1A, 0x4A), QColor(0xE8, 0x5D, 0x2A));
              plate(p, QRectF(r.width() * 0.52, r.height() * 0.18, 760, 760), Qt::transparent,
                    QColor(0xD9, 0x4F, 0x30), QColor(0x5C, 0x9E, 0x3A));
          }}},
        {"slide-2",
         {{1920, 1080},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0x0E, 0x4D, 0x5C), QColor(0x8F, 0xC0, 0x56));
              p.setPen(Qt::NoPen);
              for (int i = 0; i < 3; ++i) {
                  p.setBrush(QColor(255, 255, 255, 60 + i * 40));
                  // Each bar starts 40 higher and is 80 taller than the last, so the bottoms step
                  // down: 820, 860, 900.
                  p.drawRoundedRect(QRectF(1100 + i * 180, 300 - i * 40, 140, 520 + i * 80), 40,
                                    40);
              }
          }}},
        {"slide-3",
         {{1920, 1080},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0x5A, 0x1E, 0x2E), QColor(0xF2, 0xB1, 0x4C));
              p.setPen(Qt::NoPen);
              for (int i = 0; i < 4; ++i) {
                  p.setBrush(QColor(255, 244, 224, 70 + i * 35));
                  // i % 2 makes a zigzag with centres at y 540, 660, 540, 660. Neighbours are
                  // about 192 apart with a radius of 110, so the translucent discs overlap.
                  p.drawEllipse(QPointF(1180 + i * 150, 540 + (i % 2) * 120), 110, 110);
              }
          }}},
        {"client",
         {{400, 400},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0xF2, 0xC9, 0xA0), QColor(0xC9, 0x7B, 0x5A));
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(0x5A, 0x3A, 0x2A));  // hair
              p.drawEllipse(QRectF(100, 60, 200, 220));
              p.setBrush(QColor(0xFF, 0xDE, 0xC4));  // face
              p.drawEllipse(QRectF(125, 95, 150, 170));
              p.setBrush(QColor(0x3B, 0x6E, 0xA8));  // shoulders
              // Runs to y 500 on a 400-pixel canvas; the edge cuts off the lower part.
              p.drawEllipse(QRectF(60, 280, 280, 220));
              p.setBrush(QColor(0x33, 0x22, 0x1A));  // eyes
              p.drawEllipse(QRectF(160, 160, 16, 18));
              p.drawEllipse(QRectF(224, 160, 16, 18));
              p.setPen(QPen(QColor(0xB0, 0x40, 0x40), 6, Qt::SolidLine, Qt::RoundCap));
              p.setBrush(Qt::NoBrush);
              // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
              // o'clock: 200 to 340 degrees is the lower curve, a smile.
              p.drawArc(QRectF(170, 190, 60, 40), 200 * 16, 140 * 16);
          }}},
        {"promo-summer",
         {{800, 450},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0xFF, 0xC8, 0x3D), QColor(0xFF, 0x6F, 0x3C));
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(0xFF, 0xF6, 0xD5));
              p.drawEllipse(QPointF(620, 140), 90, 90);
          }}},
        {"promo-lemonade",
         {{800, 450},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0xFF, 0xE0, 0x6A), QColor(0xF2, 0x9A, 0x2E));
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(255, 255, 255, 140));
              p.drawRoundedRect(QRectF(520, 90, 150, 300), 30, 30);
              p.setBrush(QColor(0xF5, 0x8A, 0x1F));
              // Sits 10 pixels inside the glass at the left, right and bottom: x 530 to 660 within
              // 520 to 670, and y 380 against 390.
              p.drawRoundedRect(QRectF(530, 180, 130, 200), 24, 24);
          }}},
        {"dish-tiramisu",
         {{512, 512},
          [](QPainter& p, const QRectF& r) {
              plate(p, r, QColor(0xEF, 0xE6, 0xDA), QColor(0x8A, 0x5A, 0x3C),
                    QColor(0xF3, 0xE3, 0xC3));
          }}},
        {"dish-salad",
         {{512, 512},
          [](QPainter& p, const QRectF& r) {
              plate(p, r, QColor(0xE4, 0xF0, 0xDC), QColor(0x6B, 0xA3, 0x3E),
                    QColor(0xE0, 0x4B, 0x3A));
          }}},
        {"dish-cheesecake",
         {{512, 512},
          [](QPainter& p, const QRectF& r) {
              plate(p, r, QColor(0xF4, 0xEE, 0xDF), QColor(0xF2, 0xD8, 0x9B),
                    QColor(0xC2, 0x2A, 0x4A));
          }}},
        {"promo-coffee",
         {{800, 450},
          [](QPainter& p, const QRectF& r) {
              fillGradient(p, r, QColor(0x6F, 0x4A, 0x32), QColor(0xD8, 0xB0, 0x84));
              p.setPen(Qt::NoPen);
              p.setBrush(QColor(0xFF, 0xF8, 0xEE));
              p.drawRoundedRect(QRectF(540, 150, 150, 180), 20, 20);
              p.setBrush(QColor(0x5A, 0x36, 0x22));
              p.drawEllipse(QRectF(555, 160, 120, 40));
          }}},
        {"dish-mors",
         {{512, 512},
          [](QPainter& p, const QRectF& r) {
              plate(p, r, QColor(0xF6, 0xE4, 0xE8), QColor(0xB0, 0x1E, 0x3C),
                    QColor(0xE8, 0x6A, 0x80));
          }}},
    };
    return all;
}

// Starts with the PNG signature, so a check of the first bytes accepts it while decoding fails.
const QByteArray brokenPng = QByteArrayLiteral("\x89PNG\r\n\x1a\n but the rest is not a picture");

}  // namespace

QStringList ImagesService::names() {
    QStringList list = pictures().keys();
    // QHash gives its keys in no fixed order.
    list.sort();
    return list;
}

QByteArray ImagesService::png(const QString& name) {
    const auto found = pictures().constFind(name);
    if (found == pictures().constEnd()) return {};
    QImage image(found->size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and not every picture covers its whole canvas.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        found->draw(painter, QRectF(QPointF(0, 0), QSizeF(found->size)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HttpReply ImagesService::handle(const StandRequest& request) {
    // images/{name}.png
    const QStringList& s = request.segments;
    if (s.size() != 2 || !s[1].endsWith(QLatin1String(".png"))) return HttpReply::notFound();
    if (!request.is("GET")) return HttpReply::methodNotAllowed();
    const QString name = s[1].chopped(4);
    // A picture that fails to decode, for showing how the screen drops it.
    if (name.startsWith(QLatin1String("broken-"))) return {200, "image/png", brokenPng};
    auto drawn = _drawn.find(name);
    if (drawn == _drawn.end()) {
        const QByteArray bytes = png(name);
        // Unknown names are not stored, so the cache cannot outgrow the picture table.
        if (bytes.isEmpty()) return HttpReply::notFound();
        drawn = _drawn.insert(name, bytes);
    }
    return {200, "image/png", *drawn};
}
