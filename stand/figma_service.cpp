/*
 * Imitates a two-step image export: one route checks the token and query and answers with a link,
 * the other serves what is behind it. The link carries the file name from the first request, so
 * that name selects the picture or the failure in the second. No state passes between the two
 * calls.
 */
#include "figma_service.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUrlQuery>

QByteArray FigmaService::framePng() {
    QImage image(1024, 768, QImage::Format_ARGB32);
    image.fill(QColor(0x20, 0x60, 0xE0));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 2));
    for (int x = 0; x < image.width(); x += 64) painter.drawLine(x, 0, x, image.height());
    for (int y = 0; y < image.height(); y += 64) painter.drawLine(0, y, image.width(), y);
    // Centred marker: 448 + 64 = 512 and 320 + 64 = 384 are half of 1024 and 768. Its edges fall
    // on grid lines.
    painter.fillRect(QRect(448, 320, 128, 128), QColor(0xFF, 0xD0, 0x00));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HttpReply FigmaService::handle(const StandRequest& request) {
    if (!request.is("GET")) return HttpReply::methodNotAllowed();
    const QStringList& s = request.segments;
    // figma/v1/images/{file}
    if (s.size() == 4 && s[1] == QLatin1String("v1") && s[2] == QLatin1String("images")) {
        if (request.header("x-figma-token").isEmpty())
            return HttpReply::json(403, QByteArray(R"({"status":403,"err":"Invalid token"})"));
        const QUrlQuery query(request.query);
        const QString ids = query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded);
        if (ids.isEmpty() || query.queryItemValue(QStringLiteral("format")) != QLatin1String("png"))
            return HttpReply::json(400, QByteArray(R"({"status":400,"err":"Bad ids"})"));
        // Built from the Host header, so the client comes back by the same name and port it used
        // here.
        const QString address = QStringLiteral("http://") +
                                QString::fromUtf8(request.header("host")) +
                                QStringLiteral("/figma/render/") + s[3] + QStringLiteral(".png");
        return HttpReply::json(
            200, QJsonObject{{"err", QJsonValue()}, {"images", QJsonObject{{ids, address}}}});
    }
    // figma/render/{file}.png
    if (s.size() == 3 && s[1] == QLatin1String("render") && s[2].endsWith(QLatin1String(".png"))) {
        const QString file = s[2].chopped(4);
        if (file == QLatin1String("not-png"))
            return {200, "text/html", "<html><body>Rendering failed</body></html>"};
        // 50 << 20 is 52,428,800 bytes of filler, not a real PNG despite the type.
        if (file == QLatin1String("huge")) return {200, "image/png", QByteArray(50 << 20, 'x')};
        if (file == QLatin1String("missing")) return {404, "text/plain", "Frame not found"};
        // Drawn on the first request that needs it, then shared by later ones.
        static const QByteArray frame = framePng();
        return {200, "image/png", frame};
    }
    return HttpReply::notFound();
}
