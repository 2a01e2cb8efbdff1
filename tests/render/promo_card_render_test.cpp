/*
 * Renders promotion cards in a real QML window, fed by small in-process servers, and compares the
 * grabbed pixels, the log, the stored failures and the requests with what the active design should
 * give. App services start once for the suite; the design, servers, engine and window are new for
 * each design case. SetUp must have the servers' ports before it fills in the page, and must
 * subscribe to context events before the page starts loading. The tests then wait for picture
 * statuses or failure events, take one shot, and measure it through item rectangles in scene
 * coordinates.
 */
#include <gtest/gtest.h>

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "common/tiny_http_server.h"
#include "guest_screen_harness.h"
#include "link/service_app_context.h"
#include "render/design_cases.h"
#include "render/pixel_probes.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log_outputs.h"
#include "ui/controls/cover_picture_item.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/remote_images.h"
#include "ui/promo/promo_card_style.h"

namespace {

// Picture cards of three sizes on the first row; on the second: no picture, a missing one,
// one of another scheme and one whose server never answers.
const char* const page = R"(
import GuestScreen.Promo
import QtQuick
import QtQuick.Window
Window {
    width: 1024
    height: 768
    visible: true
    color: "#808080"
    component Card: WidgetPromo {
        name: "Pizza @GENERAL@free@GENERAL@"
        tags: ["New", "Vegan", "Hot"]
    }
    Card { objectName: "small"; x: 0; width: 240; height: 240; imageUrl: "%1" }
    Card { objectName: "medium"; x: 248; width: 340; height: 340; imageUrl: "%1" }
    Card { objectName: "large"; x: 596; width: 420; height: 420; imageUrl: "%1"; onlyPromotion: true }
    Card { objectName: "empty"; y: 430; width: 240; height: 240; onlyPromotion: true; tags: [] }
    Card { objectName: "missing"; x: 248; y: 430; width: 240; height: 240; imageUrl: "%2" }
    Card { objectName: "otherScheme"; x: 496; y: 430; width: 240; height: 240; imageUrl: "%3" }
    Card { objectName: "pending"; x: 744; y: 430; width: 240; height: 240; imageUrl: "%4" }
})";

// 1 : 2, red over green over blue: scaled to a square card's width and set on its bottom
// edge, the card shows green in its upper half and blue in its lower half, and no red.
// Larger than any card, so it must be decoded smaller.
QByteArray tallPicture() {
    QImage picture(1000, 2000, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 1000, 1000, Qt::red);
    painter.fillRect(0, 1000, 1000, 500, Qt::green);
    painter.fillRect(0, 1500, 1000, 500, Qt::blue);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// A complete raw HTTP response. The max-age header lets the network cache store the picture, which
// the first test checks at its end.
QByteArray cacheablePicture() {
    const QByteArray body = tallPicture();
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Which of red, green and blue clearly leads in a pixel; 0 when none does.
char leadingChannel(QRgb pixel) {
    // A lead of 40 over both other channels tolerates scaling and slight tinting, while greys such
    // as (128, 128, 128) give 0. At most one branch can hold.
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > g + 40 && r > b + 40) return 'r';
    if (g > r + 40 && g > b + 40) return 'g';
    if (b > r + 40 && b > g + 40) return 'b';
    return 0;
}

bool near(QRgb a, QRgb b, int tolerance = 12) {
    return nearColour(a, b, tolerance);
}

// Depth first over the visual children, a match coming before the matches inside it. The root
// itself is not tested, and must not be null.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name) found << child;
        collect(child, name, found);
    }
}

// Results come in tree order, which the tag checks rely on when they pair the i-th item with the
// i-th expected label.
QList<QQuickItem*> itemsIn(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

// The first match in tree order, or null when there is none.
QQuickItem* itemIn(QQuickItem* root, const QString& name) {
    const QList<QQuickItem*> found = itemsIn(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// isVisible() already accounts for hidden parents, but opacity is the item's own: a transparent
// parent is not noticed. A null item counts as not shown.
bool shown(const QQuickItem* item) {
    return item && item->isVisible() && item->opacity() > 0;
}

// Rounds outwards to whole pixels, so the outermost row or column may be only partly covered by
// the item.
QRect sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// One instance per test and design case, so the servers' records and the event count start empty
// each time, while the log and the app services carry over from case to case.
class PromoCardRender : public ::testing::TestWithParam<DesignCase> {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        startAppServices(home->path());
        // The presets' own colours, not the packaged brand's.
        di.get<ServiceTavlenDebug>()->setUseDefaultConfig(true);
        // The same size as the window in the page.
        di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
    }
    static void TearDownTestSuite() {
        // Checked once for the whole suite, so a stray error fails it whichever case logged it.
        const QStringList failures = logLines().filter("Unhandled error");
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        delete home;
    }

    void SetUp() override {
        const DesignCase& c = GetParam();
        // The design is set before the engine and the subscription exist: the page is created in
        // its final look, and changes made here are not counted in contextEvents.
        const auto design = di.get<ServiceTavlenDesign>();
        design->setDesignConfigType(QString::fromLatin1(c.preset));
        design->setDesignConfigColor(QString::fromLatin1(c.theme));
        // Addresses of their own per case: the context store remembers failures for the run.
        const QString tag = QStringLiteral("/%1_%2").arg(c.preset, c.theme);
        // With preset "basic" and theme "dark" the path is /basic_dark/promo.png.
        pictureUrl = pictures.url(tag + "/promo.png");
        missingUrl = missing.url(tag + "/missing.png");
        otherSchemeUrl =
            QStringLiteral("ftp://127.0.0.1:%1%2/promo.png").arg(otherScheme.serverPort()).arg(tag);
        // Has to listen before its port goes into the address below: serverPort() is 0 until then.
        pending.listen(QHostAddress::LocalHost);
        // Subscribed before the page is created, so that a failure announced early in loading is
        // counted too.
        subscription = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const EventAppContextChanged&) { ++contextEvents; });
        engine = std::make_unique<QQmlEngine>();
        prepareViewEngine(*engine);
        QQmlComponent component(engine.get());
        const QString pendingUrl =
            QStringLiteral("http://127.0.0.1:%1%2/slow.png").arg(pending.serverPort()).arg(tag);
        // The four addresses are put in by one arg() call, so a percent sign inside an address is
        // not taken for a placeholder. The source comes from memory; the URL serves as its base
        // address and names it in errors.
        component.setData(QString::fromLatin1(page)
                              .arg(pictureUrl, missingUrl, otherSchemeUrl, pendingUrl)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/PromoCards.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        // A fatal failure here skips the test body, but TearDown still runs, with the subscription
        // already set.
        ASSERT_TRUE(window) << component.errorString().toStdString();
    }
    void TearDown() override {
        // The handler captures this fixture, so it is detached first. The window goes before the
        // engine its QML objects depend on.
        subscription->unsubscribe();
        window.reset();
        engine.reset();
    }

    // Flattens what the log output holds now, earlier cases included. Counts for one case
    // therefore have to filter by its own addresses.
    static QStringList logLines() {
        QStringList lines;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
        return lines;
    }
    QQuickItem* card(const char* name) const {
        return itemIn(window->contentItem(), QLatin1String(name));
    }
    // Gives -1 when the card has no picture item, so a wait for Ready goes on polling instead of
    // reading a null item.
    int pictureStatus(const char* name) const {
        const QQuickItem* picture = itemIn(card(name), "promoPicture");
        return picture ? picture->property("status").toInt() : -1;
    }
    // Asks for two frames in turn, since an idle window draws none by itself and the first may
    // have been under way before the latest change. A frame that never comes is reported, yet the
    // grab still happens.
    QImage drawn() {
        int frames = 0;
        const auto connection =
            QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        for (int wanted = 1; wanted <= 2; ++wanted) {
            window->update();
            EXPECT_TRUE(waitUntil([&] { return frames >= wanted; }));
        }
        // The handler writes to a local variable, so it must be gone before this method returns.
        QObject::disconnect(connection);
        return window->grabWindow();
    }
    // Built from the active design configuration, so it is meaningful only after SetUp has set the
    // preset and theme. Expected colours follow the look instead of being written out in the
    // tests.
    PromoCardLook activeLook() const {
        const DesignCase& c = GetParam();
        return PromoCardLook::of(designPresetFromName(c.preset), QLatin1String(c.theme) == "dark",
                                 currentDesignConfig(), activeColorOrBlack, {});
    }

    static inline QTemporaryDir* home = nullptr;
    TinyHttpServer pictures{cacheablePicture()};
    TinyHttpServer missing{TinyHttpServer::ok("no", 404, "Not Found", "text/plain")};
    // Speaks HTTP on the port of the ftp address: its reply matters less than its record, which
    // shows whether anyone connected.
    TinyHttpServer otherScheme{TinyHttpServer::ok("no", 500, "Error", "text/plain")};
    QTcpServer pending;  // accepts and never answers
    QString pictureUrl, missingUrl, otherSchemeUrl;
    // Declared before the window, so that it is destroyed after it even without TearDown.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::shared_ptr<EventBusSubscriber> subscription;
    // Counts every context change since SetUp, whatever caused it.
    int contextEvents = 0;
};

TEST_P(PromoCardRender, PictureSitsOnTheBottomEdgeUnderTheTagsOfThePreset) {
    const DesignCase& c = GetParam();
    const char* const sizes[] = {"small", "medium", "large"};
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(std::begin(sizes), std::end(sizes), [&](const char* name) {
                return pictureStatus(name) == CoverPictureItem::Ready;
            });
        },
        10000))
        << "pictures did not load";
    const QImage shot = drawn();
    GuestScreenHarness::save(shot, QStringLiteral("promo_card_%1_%2").arg(c.preset, c.theme));

    const PromoCardLook look = activeLook();
    // The same tags, in the same order, as the Card component in the page.
    const QList<PromoTagLabel> expected = look.labels({"New", "Vegan", "Hot"});
    for (const char* name : sizes) {
        SCOPED_TRACE(name);
        QQuickItem* promo = card(name);
        // Decoded no larger than drawn, and of the tall picture only the part shown kept.
        const QQuickItem* picture = itemIn(promo, "promoPicture");
        const QSize decoded = picture->property("decodedSize").toSize();
        // For a 240×240 picture item at ratio 1, the whole picture at that width would be 240×480;
        // the decoded size must be 240×240, give or take a pixel of rounding.
        const QSize drawnPixels = (picture->size() * window->devicePixelRatio()).toSize();
        EXPECT_LE(std::abs(decoded.width() - drawnPixels.width()), 1) << decoded.width();
        EXPECT_LE(std::abs(decoded.height() - drawnPixels.height()), 1) << decoded.height();
        // Its stub is not even loaded: no second picture kept for a card.
        const QQuickItem* stub = itemIn(promo, "promoStub");
        EXPECT_FALSE(shown(stub));
        EXPECT_EQ(stub->property("status").toInt(), 0) << "the stub is loaded";
        EXPECT_FALSE(shown(itemIn(promo, "promoShimmer")));
        // Away from the name, the labels and the frame: the picture's lower half shows.
        const QRect box = sceneRect(promo);
        // Takes fractions of the card. On the 240 px card (0.9, 0.4) is row 96, which is row 336
        // of the 480 scaled rows and row 1400 of the source: green. A picture set on the top edge
        // or centred would show red there. At 0.85, row 204 maps to source row 1850: blue.
        const auto at = [&](qreal fx, qreal fy) {
            return leadingChannel(
                shot.pixel(box.left() + int(fx * box.width()), box.top() + int(fy * box.height())));
        };
        EXPECT_EQ(at(0.9, 0.4), 'g');
        EXPECT_EQ(at(0.9, 0.85), 'b');
        EXPECT_EQ(at(0.1, 0.85), 'b');

        // Tags in order, each in its colours: the first stands out, caps only in modern.
        const QList<QQuickItem*> tags = itemsIn(promo, "promoTag");
        // Fatal, because the loop indexes the expected labels by tag number.
        ASSERT_EQ(tags.size(), expected.size());
        for (int i = 0; i < tags.size(); ++i) {
            const QRect label = sceneRect(tags[i]);
            const bool outlined = look.layout == "modern";
            // Modern tags are recognised by their outline, so the sample sits just inside the left
            // edge and is compared with the border colour; other presets are sampled one pixel
            // further in, against the fill.
            const QRgb edge = shot.pixel(label.left() + (outlined ? 1 : 2), label.center().y());
            const QColor ground = outlined ? expected[i].border : expected[i].fill;
            EXPECT_TRUE(near(edge, ground.rgb())) << "tag " << i << " edge";
            const QQuickItem* caption = tags[i]->childItems().value(0);
            ASSERT_TRUE(caption);
            EXPECT_EQ(caption->property("text").toString(), expected[i].text);
            // Smoothed glyph edges blend with the ground, so just a few pixels, at least four,
            // must come close to the pure text colour.
            EXPECT_GT(countNear(shot, sceneRect(caption), expected[i].textColor.rgb(), 24), 3)
                << "tag " << i << " text";
        }
    }
    // Pictures go through the engine's shared disk cache.
    QAbstractNetworkCache* cache = engine->networkAccessManager()->cache();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->metaData(QUrl(pictureUrl)).isValid());
}

TEST_P(PromoCardRender, CardsWithoutAPictureShowTheStubAndOnlyFailuresAreRecorded) {
    const DesignCase& c = GetParam();
    const auto store = di.get<ServiceAppContext>();
    // Both failing cards must have reported before the log, the store and the requests are read
    // below.
    ASSERT_TRUE(waitUntil([&] { return contextEvents >= 2; }, 10000))
        << "failures were not announced";
    for (const char* name : {"empty", "missing", "otherScheme"}) {
        const QQuickItem* stub = itemIn(card(name), "promoStub");
        EXPECT_TRUE(shown(stub)) << name;
        EXPECT_TRUE(waitUntil([&] { return stub->property("status").toInt() == 1; })) << name;
    }
    // A request still open is no failure: the shimmer runs and the stub stays unloaded.
    EXPECT_TRUE(shown(itemIn(card("pending"), "promoShimmer")));
    EXPECT_FALSE(shown(itemIn(card("pending"), "promoStub")));
    EXPECT_EQ(itemIn(card("pending"), "promoStub")->property("status").toInt(), 0);
    const QImage shot = drawn();
    GuestScreenHarness::save(shot, QStringLiteral("promo_card_stub_%1_%2").arg(c.preset, c.theme));
    // The stub covers its box down to the bottom edge: nothing of the grey window shows.
    const QRect stubBox = sceneRect(itemIn(card("empty"), "promoStub"));
    // One row above the last, as the rectangle is rounded outwards and its last row may be partly
    // window. The grey is the window's own colour.
    EXPECT_FALSE(
        near(shot.pixel(stubBox.center().x(), stubBox.bottom() - 1), qRgb(0x80, 0x80, 0x80), 4));

    // Each failure logged once, recorded once, announced once; the empty card says nothing.
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter("Failed show " + missingUrl).size(), 1);
    EXPECT_EQ(lines.filter("Failed show " + otherSchemeUrl).size(), 1);
    // A failure logged for the card with no address would end right after these words.
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().endsWith("Failed show")) << line.toStdString();
    EXPECT_EQ(store->failedImageUrls().count(missingUrl), 1);
    EXPECT_EQ(store->failedImageUrls().count(otherSchemeUrl), 1);
    // The wait above accepts two or more; this also catches a third event that arrived since.
    EXPECT_EQ(contextEvents, 2);
    // The missing picture was asked for once; the other scheme never.
    EXPECT_EQ(missing.received.count("GET "), 1);
    EXPECT_TRUE(otherScheme.received.isEmpty());

    // Basic keeps room for the page indicator unless the card is alone in the bar.
    const auto nameGap = [&](const char* name) {
        QQuickItem* promo = card(name);
        const QQuickItem* promoName = itemIn(promo, "widgetPromoName");
        return sceneRect(promo).bottom() - sceneRect(promoName).bottom();
    };
    // Both cards are 240×240 with the same name, and "empty" is the one with onlyPromotion set. In
    // basic, a gap of 16 for it would require 56 for "missing"; in the other presets the two are
    // equal.
    const int alone = nameGap("empty"), shared = nameGap("missing");
    EXPECT_EQ(shared - alone, QLatin1String(c.preset) == "basic" ? 40 : 0);
}

INSTANTIATE_TEST_SUITE_P(PromoCard, PromoCardRender, allDesignCases(), designCaseName);

}  // namespace
