/*
 * Shows recommendation cards in a real window, feeds them pictures from local HTTP servers and
 * checks both the items' states and the pixels drawn. A test sets the design, gives dishes to the
 * cards by name, and calls settle, which waits for the pictures to finish loading and returns a
 * screenshot. Window, servers and design are shared between the tests, so whatever one test puts
 * on a card stays there until another replaces it. Tests that count requests or log lines
 * therefore use picture addresses of their own.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "common/tiny_http_server.h"
#include "guest_screen_harness.h"
#include "render/design_cases.h"
#include "render/pixel_probes.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log_outputs.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/remote_images.h"
#include "ui/promo/dish_picture_item.h"
#include "ui/promo/recommendation_card.h"
#include "ui/promo/recommendation_card_model.h"

namespace {

// One card alone and four in a grid, as the promo bar lays them out.
const char* const page = R"(
import GuestScreen.Promo
import QtQuick
import QtQuick.Window
Window {
    width: 1024
    height: 768
    visible: true
    color: "#808080"
    WidgetRecommendation { objectName: "single"; single: true; x: 24; y: 24; width: 427; height: 548 }
    Grid {
        x: 480; y: 24; columns: 2; spacing: 16
        WidgetRecommendation { objectName: "grid0"; width: 250; height: 320 }
        WidgetRecommendation { objectName: "grid1"; width: 250; height: 320 }
        WidgetRecommendation { objectName: "grid2"; width: 250; height: 320 }
        WidgetRecommendation { objectName: "grid3"; width: 250; height: 320 }
    }
})";

// The two colours differ strongly from each other and from the picture's light blue, so a ground
// taken from the wrong corner or from the background fails the comparison.
const QColor leftCorner(255, 140, 0);
const QColor rightCorner(0, 128, 128);

// A plate on light blue whose bottom corners differ: orange left, teal right.
QByteArray dishPicture() {
    // The plate covers x from 60 to 240 and y from 30 to 190. The coloured strip starts at y =
    // 200, so the plate never touches the corners, and each half of the strip is 150 wide.
    QImage picture(300, 240, QImage::Format_RGB32);
    picture.fill(QColor(180, 210, 240));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(QPointF(150, 110), 90, 80);
    painter.setBrush(QColor(200, 60, 40));
    painter.drawEllipse(QPointF(150, 110), 50, 40);
    painter.fillRect(0, 200, 150, 40, leftCorner);
    painter.fillRect(150, 200, 150, 40, rightCorner);
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Price and weight must be texts that Decimal::parse accepts, because its result is dereferenced
// without a check. An empty imageUrl stands for a dish without a picture.
Recommendation dish(const QString& name, const char* price, const char* weight, const QString& unit,
                    const QString& imageUrl) {
    Recommendation r;
    r.name = name;
    r.price = *Decimal::parse(QString::fromLatin1(price));
    r.weight = *Decimal::parse(QString::fromLatin1(weight));
    r.weightType = unit;
    r.imageUrl = imageUrl;
    return r;
}

// Stricter than a comparison of photo pixels would allow, as it is mostly used on flat grounds;
// the probes inside a scaled picture pass 30 instead.
bool near(QRgb a, QRgb b, int tolerance = 12) {
    return nearColour(a, b, tolerance);
}

// Cards keep their dish, size and design from test to test. A test that resizes a card or leaves
// its picture loading has to put it back at the end.
class RecommendationRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        // Both variables are set before the services start, so that what they derive from the home
        // and cache locations lands in the temporary directory and pictures cached by an earlier
        // run cannot spoil the request counts.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CACHE_HOME", (home->path() + "/cache").toUtf8());
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // Starts from an empty registry, since this setup runs once for each of the two suites
        // built on this fixture.
        di.reset();
        syncWait(App::init(std::make_shared<ConfigProduct>()));
        di.get<ServiceTavlenDebug>()->setUseDefaultConfig(true);
        di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        // One server stands for the dishes that have pictures, whatever path is asked for, and the
        // other for those whose picture is gone.
        pictures = new TinyHttpServer(TinyHttpServer::ok(dishPicture(), 200, "OK", "image/png"));
        missing = new TinyHttpServer(TinyHttpServer::ok("no", 404, "Not Found", "text/plain"));
        engine = new QQmlEngine;
        prepareViewEngine(*engine);
        QQmlComponent component(engine);
        component.setData(page, QUrl(QStringLiteral("qrc:/test/Recommendations.qml")));
        window = qobject_cast<QQuickWindow*>(component.create());
        if (!window) loadErrors = component.errorString();
    }
    // The log is checked while the services still exist. The window is deleted before its engine,
    // and both before the servers that their pictures come from.
    static void TearDownTestSuite() {
        const QStringList failures = logLines().filter("Unhandled error");
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        delete window;
        delete engine;
        delete pictures;
        delete missing;
        delete home;
    }

    // Collects what the log holds for the whole suite so far, not just for the current test.
    // Callers filter by an address that no other test uses.
    static QStringList logLines() {
        QStringList lines;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
        return lines;
    }

    // The result is null for an unknown name or a page without it, and show uses it unchecked, so
    // tests assert the window first.
    static QQuickItem* card(const char* name) {
        return window->findChild<QQuickItem*>(QLatin1String(name));
    }
    // The picture items of all the cards have the same object name, so the search has to start at
    // the card and not at the window.
    static DishPictureItem* picture(QQuickItem* card) {
        return card->findChild<DishPictureItem*>(QStringLiteral("recommendationPicture"));
    }
    // Hands over the dish as one finished value, replacing the card's previous dish as a whole.
    static void show(const char* name, const Recommendation& r) {
        card(name)->setProperty("card", recommendationCard(r));
    }
    // Waits until every card's picture has settled, then for fresh frames.
    static QImage settle() {
        // All five cards are waited for, including those the test did not touch. A card without a
        // picture passes at once, as only Loading holds it up, and a failed download counts as
        // settled too.
        for (const char* name : {"single", "grid0", "grid1", "grid2", "grid3"}) {
            DishPictureItem* item = picture(card(name));
            EXPECT_TRUE(
                waitUntil([item] { return item->status() != DishPictureItem::Loading; }, 10000))
                << name;
        }
        int frames = 0;
        const auto connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        // The first swap may belong to a frame begun before the last change, so a second one is
        // requested after it.
        for (int wanted = 1; wanted <= 2; ++wanted) {
            window->update();
            EXPECT_TRUE(waitUntil([&] { return frames >= wanted; }));
        }
        QObject::disconnect(connection);
        return window->grabWindow();
    }
    // Leaving out backgroundDish clears the mode that an earlier test may have set, as the design
    // is shared.
    static void setDesign(const DesignCase& c, std::optional<QString> backgroundDish = {}) {
        const auto design = di.get<ServiceTavlenDesign>();
        design->setDesignConfigType(QString::fromLatin1(c.preset));
        design->setDesignConfigColor(QString::fromLatin1(c.theme));
        design->designConfig.backgroundDish = std::move(backgroundDish);
        // Posted once type, colour and mode are all in place, so that listeners find the complete
        // design.
        di.get<ToolsEventBus>()->post(EventDesignUpdate());
    }
    // `query` makes the addresses new, so the pictures load again.
    static void showMenu(const QString& query = {}) {
        // With the query "?color_left" the address ends in "/dishes/tomyum.png?color_left", which
        // the cache has not seen before. The single card and grid0 share this address.
        const QString url = pictures->url("/dishes/tomyum.png" + query);
        show("single", dish("Том ям с креветками и кокосовым молоком", "590", "350", "г", url));
        // A weight of zero together with a unit: the card must leave out both. The name contains
        // digits and a currency sign of its own.
        show("grid0", dish("Сырники 1 200 ₽ за сет", "1200", "0", "г", url));
        show("grid1",
             dish("Лимонад", "1490", "0.5", "л", pictures->url("/dishes/lemonade.png" + query)));
        // Asks the server that answers 404, while the next card has no address at all. Both end
        // without a picture, but in different ways.
        show("grid2", dish("Паста карбонара", "450", "280", "г", missing->url("/gone.png")));
        show("grid3", dish("Чизкейк", "320", "0", "", QString()));
    }
    // The card's ground beside its name, where nothing is drawn over it.
    static QRgb groundAt(const QImage& shot, QQuickItem* card) {
        const auto* ground = card->findChild<QQuickItem*>(QStringLiteral("recommendationGround"));
        const auto* name = card->findChild<QQuickItem*>(QStringLiteral("recommendationName"));
        // If the name starts at (20, 300) on the ground, the inset is 20 and the pixel read is at
        // (10, 290).
        const QPointF inName = name->mapToItem(ground, QPointF(0, 0));
        // Half the inset left of the name and above it, under the picture.
        const QPointF at = ground->mapToScene(QPointF(inName.x() / 2, inName.y() - inName.x() / 2));
        return shot.pixel(at.toPoint());
    }

    static inline QTemporaryDir* home = nullptr;
    static inline TinyHttpServer* pictures = nullptr;
    static inline TinyHttpServer* missing = nullptr;
    static inline QQmlEngine* engine = nullptr;
    static inline QQuickWindow* window = nullptr;
    static inline QString loadErrors;
};

TEST_F(RecommendationRender, DishImagesPictureIsDownloadedOnceThenTakenFromTheSharedCache) {
    ASSERT_TRUE(window) << loadErrors.toStdString();
    setDesign({"basic", "light"});
    // Forgets the requests of earlier tests, so that the counts below start from zero.
    pictures->received.clear();
    const QString url = pictures->url("/dishes/once.png");
    show("grid0", dish("Борщ", "300", "250", "г", url));
    settle();
    ASSERT_EQ(picture(card("grid0"))->status(), DishPictureItem::Ready);
    // A dish with its picture keeps no placeholder picture loaded beside it.
    EXPECT_EQ(
        card("grid0")->findChild<QQuickItem*>("dishPlaceholderPicture")->property("status").toInt(),
        0);
    EXPECT_EQ(pictures->received.count("GET /dishes/once.png"), 1);
    // The line breaks on both sides make the match cover the entire header line, so an added or
    // missing type fails the test.
    EXPECT_TRUE(pictures->received.contains(
        "\r\nAccept: image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp\r\n"))
        << pictures->received.toStdString();

    // Another card, the same address: the picture must appear without a second request.
    show("grid1", dish("Борщ", "300", "250", "г", url));
    settle();
    ASSERT_EQ(picture(card("grid1"))->status(), DishPictureItem::Ready);
    EXPECT_EQ(pictures->received.count("GET /dishes/once.png"), 1);
    // The server's count shows that nothing was downloaded twice. The two log lines, one per card,
    // show that the first load missed the cache and the second was answered from it.
    const QStringList lines = logLines().filter("url[" + url + "]");
    ASSERT_EQ(lines.size(), 2) << logLines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("Кеш[false]")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("Кеш[true]")) << lines[1].toStdString();
}

// Only the drawn picture is kept: a card drawn at another size decodes its picture again
// from the cache, for the new box, and shows the last drawing until then, never a shimmer.
TEST_F(RecommendationRender, AResizedCardDrawsItsPictureAgainAtItsNewSize) {
    ASSERT_TRUE(window) << loadErrors.toStdString();
    setDesign({"basic", "light"});
    pictures->received.clear();
    const QString url = pictures->url("/dishes/resized.png");
    show("grid1", dish("Борщ", "300", "250", "г", url));
    settle();
    QQuickItem* item = card("grid1");
    DishPictureItem* shown = picture(item);
    ASSERT_EQ(shown->status(), DishPictureItem::Ready);
    // Kept for comparison: a larger decoded width is the sign that the picture was decoded again
    // for the new box.
    const QSize before = shown->decodedSize();

    // Once set, it stays set, so even a short change away from Ready during the resize is noticed.
    // The watch starts after the first load, whose own changes do not count.
    bool flickered = false;
    const auto watch = QObject::connect(shown, &DishPictureItem::statusChanged, [&] {
        flickered = flickered || shown->status() != DishPictureItem::Ready;
    });
    // From 250 by 320 to 400 by 512.
    item->setSize(QSizeF(item->width() * 1.6, item->height() * 1.6));
    // Decoded larger, up to the picture's own 300 pixels.
    ASSERT_TRUE(waitUntil([&] { return shown->decodedSize().width() > before.width(); }))
        << before.width() << " → " << shown->decodedSize().width();
    // The lambda refers to locals of this test, so it is disconnected as soon as the new drawing
    // is there.
    QObject::disconnect(watch);
    const QImage shot = settle();
    GuestScreenHarness::save(shot, QStringLiteral("recommendation_resized"));
    EXPECT_FALSE(flickered);
    // Still the one request from before the resize; the second decoding took its data from the
    // cache.
    EXPECT_EQ(pictures->received.count("GET /dishes/resized.png"), 1);

    // The picture fills its new box: the plate in the middle, its light blue beside it,
    // the top corners rounded off onto the window's grey.
    const QRect box = shown->mapRectToScene(shown->boundingRect()).toAlignedRect();
    // The centre falls on the red-brown ellipse in the middle of the plate. Scaling shifts colours
    // a little, hence the tolerance of 30.
    EXPECT_TRUE(near(shot.pixel(box.center()), qRgb(200, 60, 40), 30))
        << QColor(shot.pixel(box.center())).name().toStdString();
    EXPECT_TRUE(
        near(shot.pixel(box.left() + 4, box.top() + box.height() / 4), qRgb(180, 210, 240), 30));
    // 128 in each channel is the window's #808080.
    EXPECT_TRUE(near(shot.pixel(box.topLeft()), qRgb(128, 128, 128), 12));
    // Back to the size given in the page and to a dish without a picture, because later tests use
    // the same card.
    item->setSize(QSizeF(250, 320));
    show("grid1", dish("Чизкейк", "320", "0", "", QString()));
    settle();
}

TEST_F(RecommendationRender, DishImagesMissingPictureShowsThePlaceholderAndLogsTheError) {
    ASSERT_TRUE(window) << loadErrors.toStdString();
    // The mode that takes the ground from the picture is switched on deliberately: only then does
    // a plain ground show that a failed download supplies no colour.
    setDesign({"basic", "light"}, "color_left");
    const QString url = missing->url("/dishes/missing.png");
    show("grid2", dish("Паста", "450", "280", "г", url));
    settle();
    QQuickItem* item = card("grid2");
    EXPECT_EQ(picture(item)->status(), DishPictureItem::Error);
    EXPECT_TRUE(item->findChild<QQuickItem*>("recommendationPlaceholder")->isVisible());
    // 1 here, against the 0 expected beside a dish that has its own picture: the placeholder's
    // picture is loaded only when it is needed.
    EXPECT_EQ(item->findChild<QQuickItem*>("dishPlaceholderPicture")->property("status").toInt(),
              1);
    EXPECT_FALSE(item->findChild<QQuickItem*>("recommendationShimmer")->isVisible());
    // The address appears in no other test, so exactly one error line must mention it although the
    // log covers the whole suite.
    EXPECT_EQ(logLines().filter("Ошибка при загрузке изображения: " + url).size(), 1);
    // No colour came of it: the card keeps its plain ground.
    EXPECT_TRUE(near(groundAt(settle(), item), activeColorOrBlack("plain_1").rgb()));
}

TEST_F(RecommendationRender, GroundTakesThePicturesCornerColourInDishMode) {
    ASSERT_TRUE(window) << loadErrors.toStdString();
    // Each mode is paired with the colour painted in that corner of the test picture.
    const std::pair<const char*, QColor> corners[] = {{"color_left", leftCorner},
                                                      {"color_right", rightCorner}};
    for (const auto& [mode, colour] : corners) {
        // The colours of the other corner were dropped with the mode; new loads bring them.
        setDesign({"basic", "light"}, QString::fromLatin1(mode));
        // The mode becomes part of the address, so the second round does not reuse the first
        // round's pictures.
        showMenu(QStringLiteral("?") + mode);
        const QImage shot = settle();
        GuestScreenHarness::save(shot, QStringLiteral("recommendation_%1").arg(mode));
        // Just the three cards whose pictures load; grid3 is checked separately against the plain
        // ground.
        for (const char* name : {"single", "grid0", "grid1"})
            EXPECT_TRUE(near(groundAt(shot, card(name)), colour.rgb()))
                << mode << ' ' << name << ' '
                << QColor(groundAt(shot, card(name))).name().toStdString();
        // Without a picture there is no colour to take.
        EXPECT_TRUE(near(groundAt(shot, card("grid3")), activeColorOrBlack("plain_1").rgb()))
            << mode;
    }
}

// A server that takes the request and never answers: the picture stays loading.
TEST_F(RecommendationRender, ShimmerWhileThePictureLoads) {
    ASSERT_TRUE(window) << loadErrors.toStdString();
    setDesign({"classic", "light"});
    // The connection is never taken from the queue or answered, so the download can neither finish
    // nor fail while the test looks at the card.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    show("grid3", dish("Чизкейк", "320", "120", "г",
                       QStringLiteral("http://127.0.0.1:%1/slow.png").arg(silent.serverPort())));
    QQuickItem* item = card("grid3");
    // Shows that the card has really begun its download before its state is examined.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    int frames = 0;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // settle cannot be used here, as it waits for the loading to end. No update is requested
    // either, so the two frames have to come from the scene's own repainting.
    ASSERT_TRUE(waitUntil([&] { return frames >= 2; }));
    QObject::disconnect(connection);
    EXPECT_EQ(picture(item)->status(), DishPictureItem::Loading);
    EXPECT_TRUE(item->findChild<QQuickItem*>("recommendationShimmer")->isVisible());
    EXPECT_FALSE(item->findChild<QQuickItem*>("recommendationPlaceholder")->isVisible());
    GuestScreenHarness::save(window->grabWindow(), QStringLiteral("recommendation_loading"));
    // Takes the card off the silent server before that goes out of scope. Left loading, the card
    // could hold up the next test's settle for as long as 10 seconds.
    show("grid3", dish("Чизкейк", "320", "0", "", QString()));
}

// A suite of its own as far as GoogleTest is concerned, so the inherited setup and teardown run
// again for it and fill the same static members anew.
class RecommendationRenderDesigns : public RecommendationRender,
                                    public ::testing::WithParamInterface<DesignCase> {};

TEST_P(RecommendationRenderDesigns, SingleAndGridCards) {
    const DesignCase& c = GetParam();
    ASSERT_TRUE(window) << loadErrors.toStdString();
    // No dish mode is given, so every card must stand on the plain ground, even those with a
    // picture whose corners are coloured.
    setDesign(c);
    showMenu();
    const QImage shot = settle();
    GuestScreenHarness::save(shot, QStringLiteral("recommendation_%1_%2").arg(c.preset, c.theme));
    // Looked up after the switch, as the colour differs between designs.
    const QRgb plain = activeColorOrBlack("plain_1").rgb();
    for (const char* name : {"single", "grid0", "grid1", "grid2", "grid3"}) {
        QQuickItem* item = card(name);
        EXPECT_TRUE(near(groundAt(shot, item), plain)) << name;
        const bool hasPicture = picture(item)->status() == DishPictureItem::Ready;
        // grid2's picture is missing, grid3 has none.
        EXPECT_EQ(hasPicture, QByteArray(name) != "grid2" && QByteArray(name) != "grid3") << name;
        // Exactly one of the two is on show: a loaded picture or the placeholder.
        EXPECT_NE(hasPicture,
                  item->findChild<QQuickItem*>("recommendationPlaceholder")->isVisible())
            << name;
        // The texts fit the card: the name in at most two lines, the price row inside it.
        const auto* ground = item->findChild<QQuickItem*>("recommendationGround");
        for (const char* part :
             {"recommendationName", "recommendationPrice", "recommendationCurrency"}) {
            const auto* text = item->findChild<QQuickItem*>(part);
            // Measured in the ground's own coordinates, so the same check holds for the large
            // single card and for the small ones in the grid.
            const QRectF box =
                text->mapRectToItem(ground, QRectF(0, 0, text->width(), text->height()));
            EXPECT_TRUE(QRectF(0, 0, ground->width(), ground->height()).contains(box))
                << name << part;
        }
        EXPECT_LE(item->findChild<QQuickItem*>("recommendationName")->property("lineCount").toInt(),
                  2);
        // Every text reads on the plain ground.
        const auto* look = item->findChild<RecommendationCardModel*>();
        ASSERT_TRUE(look) << name;
        // The contrast is computed from the colours in the model and not from pixels, so blended
        // letter edges do not affect it.
        for (const QColor& colour :
             {look->nameColor(), look->detailColor(), look->priceColor(), look->signColor()})
            EXPECT_GE(contrastRatio(colour.rgb(), look->ground().rgb()), minimumTextContrast)
                << name << ' ' << colour.name().toStdString();
    }
    // The weight of the grid's zero-weight dish is not shown, not even its unit.
    EXPECT_EQ(card("grid0")->findChild<QQuickItem*>("recommendationDetail")->property("text"), "");
}

// Only the layout test is repeated for each design case; the tests above choose their designs
// themselves.
INSTANTIATE_TEST_SUITE_P(Recommendation, RecommendationRenderDesigns, allDesignCases(),
                         designCaseName);

}  // namespace
