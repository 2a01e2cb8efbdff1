#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPainter>

#include "common/tiny_http_server.h"
#include "guest_screens_fixture.h"
#include "render/pixel_probes.h"

namespace {

// 2 : 1, four coloured quarters: scaled to cover a circle, the middle half of the width
// shows, so all four colours meet at the circle's centre.
QByteArray quarteredPicture() {
    QImage picture(400, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 200, 100, Qt::red);
    painter.fillRect(200, 0, 200, 100, Qt::blue);
    painter.fillRect(0, 100, 200, 100, Qt::yellow);
    painter.fillRect(200, 100, 200, 100, Qt::green);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

bool near(QRgb a, QRgb b) {
    return nearColour(a, b, 39);
}

QJsonObject withPhoto(const StandProcess& stand, const QString& url) {
    QJsonObject context = RenderContexts::order(stand);
    QJsonObject order = context.value("order").toObject();
    QJsonObject client = order.value("client").toObject();
    client.insert("imageUrl", url);
    order.insert("client", client);
    context.insert("order", order);
    return context;
}

class ClientPhoto : public GuestScreens {
protected:
    bool photoShown() const {
        const QQuickItem* photo = screen->item("profilePhoto");
        return photo && screen->isShown(photo);
    }
    QUrl photoSource() const {
        const QQuickItem* photo = screen->item("profilePhoto");
        return photo ? photo->property("source").toUrl() : QUrl();
    }
    bool placeholderShown() const { return screen->isShown("profilePlaceholder"); }
};

// A PNG from a plain web server that is not the stand: the whole picture, scaled to cover
// the circle, cut by it.
TEST_F(ClientPhoto, APictureFromAnyServerCoversTheCircle) {
    startLinked();
    TinyHttpServer server(TinyHttpServer::ok(quarteredPicture(), 200, "OK", "image/png"));
    ASSERT_TRUE(screen->publish(withPhoto(*stand, server.url("/photos/anna.png"))));
    ASSERT_TRUE(waitUntil([&] { return photoShown(); }, 10000)) << where("no photo");
    EXPECT_FALSE(placeholderShown());
    ASSERT_TRUE(screen->waitFrames(2));
    const QImage shot = screen->grab();
    GuestScreenHarness::save(shot, QStringLiteral("client_photo_cover"));
    const QRectF box = screen->windowRect(screen->item("profilePhoto"));
    const QPointF centre = box.center();
    const qreal step = box.width() / 4;
    const auto at = [&](qreal dx, qreal dy) {
        return shot.pixel((centre + QPointF(dx * step, dy * step)).toPoint());
    };
    EXPECT_TRUE(near(at(-1, -1), qRgb(255, 0, 0))) << "top left";
    EXPECT_TRUE(near(at(1, -1), qRgb(0, 0, 255))) << "top right";
    EXPECT_TRUE(near(at(-1, 1), qRgb(255, 255, 0))) << "bottom left";
    EXPECT_TRUE(near(at(1, 1), qRgb(0, 255, 0))) << "bottom right";
    // The box's corners lie outside the circle: no photo there.
    const QRgb corner = shot.pixel(box.topLeft().toPoint() + QPoint(2, 2));
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 0)})
        EXPECT_FALSE(near(corner, colour));
    // Asked once, as a picture.
    EXPECT_TRUE(server.received.startsWith("GET /photos/anna.png "));
}

// The stand's own picture, as in the live demo.
TEST_F(ClientPhoto, TheStandsPictureShows) {
    startLinked();
    ASSERT_TRUE(screen->publish(RenderContexts::order(*stand)));
    EXPECT_TRUE(waitUntil([&] { return photoShown(); }, 10000)) << where("no photo");
}

// A photo that cannot load leaves the placeholder, and is not asked for again.
TEST_F(ClientPhoto, PlaceholderWhileThePhotoCannotLoad) {
    startLinked();
    TinyHttpServer missing(TinyHttpServer::ok("no", 404, "Not Found", "text/plain"));
    TinyHttpServer garbage(TinyHttpServer::ok("not a picture", 200, "OK", "image/png"));
    for (TinyHttpServer* server : {&missing, &garbage}) {
        ASSERT_TRUE(screen->publish(withPhoto(*stand, server->url("/anna.png"))));
        // Recorded as failed: the view lets go of the address.
        ASSERT_TRUE(waitUntil(
            [&] { return !server->received.isEmpty() && photoSource().isEmpty(); }, 10000))
            << where("the failure was not recorded");
        ASSERT_TRUE(screen->waitFrames(2));
        EXPECT_TRUE(placeholderShown()) << where("no placeholder");
        EXPECT_FALSE(photoShown());
    }
    GuestScreenHarness::save(screen->grab(), QStringLiteral("client_photo_placeholder"));
    missing.received.clear();
    ASSERT_TRUE(screen->publish(withPhoto(*stand, missing.url("/anna.png"))));
    ASSERT_TRUE(screen->waitFrames(2));
    EXPECT_TRUE(missing.received.isEmpty());
    EXPECT_TRUE(placeholderShown());
}

}  // namespace

// A name of thousands of characters: its line shrinks and elides as for any long name, and the
// screen shows it without holding its frames (it laid the whole name out at every size tried).
TEST_F(ClientPhoto, AGiantNameIsElidedWithoutHoldingTheScreen) {
    startLinked(fullHdSize);
    QJsonObject context = RenderContexts::order(*stand);
    QJsonObject order = context.value("order").toObject();
    QJsonObject client = order.value("client").toObject();
    const QString giant = QStringLiteral("Анна \U0001F355 очень длинное имя ").repeated(200);
    client.insert("name", giant);
    order.insert("client", client);
    context.insert("order", order);
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(screen->publish(context));
    ASSERT_TRUE(screen->waitFrames(2));
    EXPECT_LT(shown.elapsed(), 400) << "ms from the context to its second frame";
    const QQuickItem* name = screen->item("clientName");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->property("truncated").toBool());
    EXPECT_TRUE(giant.startsWith(name->property("text").toString().left(20), Qt::CaseInsensitive));
    GuestScreenHarness::save(screen->grab(), QStringLiteral("client_giant_name"));
}
