/*
 * Renders promotion names from an inline QML page in a real window and checks the result by
 * reading pixels from a screenshot. The window, its engine and the started services are shared by
 * the suite, and each design case restyles that same window instead of loading the page again. A
 * case switches the design, waits for fresh frames, grabs the window and then compares colours at
 * places worked out from each item's own geometry. The colours expected are looked up after the
 * switch, because they belong to the design that is active at that moment.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "guest_screen_harness.h"
#include "render/design_cases.h"
#include "render/pixel_probes.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "support/logging/log_outputs.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/remote_images.h"
#include "ui/promo/promo_name_item.h"
#include "ui/promo/promo_name_style.h"

namespace {

// Three names on a grey ground, where every preset's text and highlight colours differ
// from the ground and from each other.
const char* const page = R"(
import GuestScreen.Promo
import QtQuick
import QtQuick.Window
Window {
    width: 1024
    height: 768
    visible: true
    color: "#808080"
    WidgetPromoName { objectName: "marked"; x: 40; y: 40; width: 440; height: 200
                      name: "Pizza @GENERAL@free@GENERAL@" }
    WidgetPromoName { objectName: "repeated"; x: 540; y: 40; width: 440; height: 200
                      name: "Free\n@GENERAL@free@GENERAL@ cake" }
    WidgetPromoName { objectName: "code"; x: 40; y: 400; width: 440; height: 200
                      name: "!code!GIFT10!code! for all" }
    WidgetPromoName { objectName: "long"; x: 540; y: 400; width: 440; height: 200
                      name: "Две пиццы по цене одной каждую пятницу и субботу @GENERAL@до конца месяца@GENERAL@" }
    WidgetPromoName { objectName: "ownColour"; x: 40; y: 640; width: 440; height: 100
                      name: "Coffee @SECONDARY@20%@SECONDARY@" }
})";

// The default tolerance of 24 leaves room for blended pixels; callers that probe a flat area pass
// a smaller one.
bool near(QRgb a, QRgb b, int tolerance = 24) {
    return nearColour(a, b, tolerance);
}

// Fixes the tolerance at 24 for the counts below. Letter edges blend into what lies behind them,
// so a count covers the solid parts of the letters and less than their full area, which is why the
// tests compare with modest minimums.
int countNear(const QImage& shot, const QRect& area, QRgb colour) {
    return countNear(shot, area, colour, 24);
}

// One window serves the whole suite, so a case must set its design through showIn before it reads
// a pixel or a colour; otherwise it would see what the previous case left.
class PromoNameRender : public ::testing::TestWithParam<DesignCase> {
protected:
    // The order matters: the Controls style has to be chosen before QML that uses Controls is
    // loaded, and the services have to run before di is asked for them and before the page is
    // created.
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        startAppServices(home->path());
        // The presets' own colours, not the packaged brand's.
        di.get<ServiceTavlenDebug>()->setUseDefaultConfig(true);
        // The same size as the page's window, with a factor of 1.
        di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        engine = new QQmlEngine;
        prepareViewEngine(*engine);
        QQmlComponent component(engine);
        component.setData(page, QUrl(QStringLiteral("qrc:/test/PromoNames.qml")));
        window = qobject_cast<QQuickWindow*>(component.create());
        // A page that fails to load leaves window null. The error text is kept here so that the
        // test can report it in its first assertion.
        if (!window) loadErrors = component.errorString();
    }
    // The log is read first, while the services are still there. The window goes before the engine
    // that its QML objects depend on, and the temporary home goes last.
    static void TearDownTestSuite() {
        QStringList lines;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
        const QStringList failures = lines.filter("Unhandled error");
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        delete window;
        delete engine;
        delete home;
    }

    // Switches the live design and waits until the names have drawn in it.
    static QImage showIn(const DesignCase& c) {
        // Type and colour are set one after the other, and nothing is grabbed until both are in
        // place.
        const auto design = di.get<ServiceTavlenDesign>();
        design->setDesignConfigType(QString::fromLatin1(c.preset));
        design->setDesignConfigColor(QString::fromLatin1(c.theme));
        int frames = 0;
        const auto connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        // The first swap may finish a frame that was begun before the design changed. Another
        // update is requested only after that swap has been counted, so the second frame is drawn
        // with the new design.
        for (int wanted = 1; wanted <= 2; ++wanted) {
            window->update();
            EXPECT_TRUE(waitUntil([&] { return frames >= wanted; }));
        }
        // The lambda holds a reference to the local counter, so the connection must not outlive
        // this function.
        QObject::disconnect(connection);
        return window->grabWindow();
    }

    // Gives null when no such item exists, so the callers assert the result before they use it.
    static PromoNameItem* name(const char* objectName) {
        return window->findChild<PromoNameItem*>(QLatin1String(objectName));
    }

    // The middle of a line's box, where its letters are, in window pixels.
    static QRect lineBand(const PromoNameItem* item, int line) {
        const qreal height = item->contentHeight() / std::max(1, item->lineCount());
        const QRectF band(0, (line + 0.3) * height, item->width(), 0.4 * height);
        return item->mapRectToScene(band).toAlignedRect();
    }

    // A key that the active design lacks gives 0, which is black. The mask drops the alpha bits,
    // leaving red, green and blue.
    static QRgb color(const QString& key) { return activeDesignColor(key).value_or(0) & RGB_MASK; }
    // The style is worked out from the name's text as well as from the design, so the name itself
    // has to be passed in. Only the exact theme "dark" counts as dark.
    static QString textKey(const DesignCase& c, const QString& nameText) {
        return PromoNameStyle::of(designPresetFromName(c.preset), QLatin1String(c.theme) == "dark",
                                  nameText)
            .colorKey;
    }

    static inline QTemporaryDir* home = nullptr;
    static inline QQmlEngine* engine = nullptr;
    static inline QQuickWindow* window = nullptr;
    static inline QString loadErrors;
};

TEST_P(PromoNameRender, MarkedWordsGetTheirStrokeAndCodesTheirOwnLine) {
    const DesignCase& c = GetParam();
    ASSERT_TRUE(window) << loadErrors.toStdString();
    const QImage shot = showIn(c);
    GuestScreenHarness::save(shot, QStringLiteral("promo_name_%1_%2").arg(c.preset, c.theme));
    // Read after showIn, since the lookup uses the design that is active now.
    const QRgb general = color("general");

    // The stroke of the marked word, in "general", reaches past its letters on both sides.
    PromoNameItem* marked = name("marked");
    ASSERT_TRUE(marked);
    ASSERT_EQ(marked->strokes().size(), 1);
    // The stroke's rectangle is in the item's coordinates, while the screenshot is probed in those
    // of the window.
    const QRect stroke = marked->mapRectToScene(marked->strokes()[0].rect).toAlignedRect();
    const int middle = stroke.center().y();
    // Three pixels inside each end there should be bare stroke without letters, so the tolerance
    // is only 3.
    EXPECT_TRUE(near(shot.pixel(stroke.left() + 3, middle), general, 3));
    EXPECT_TRUE(near(shot.pixel(stroke.right() - 3, middle), general, 3));
    // "Pizza" before it is written in the text colour, with no stroke.
    const int left = int(marked->mapToScene({0, 0}).x());
    // Runs from the item's left edge to just short of the stroke, at the stroke's height, so that
    // none of the stroke's own edge pixels are counted.
    const QRect before(QPoint(left, stroke.top()), QPoint(stroke.left() - 2, stroke.bottom()));
    const QRgb text = color(textKey(c, marked->name()));
    EXPECT_GT(countNear(shot, before, text), 40);
    EXPECT_EQ(countNear(shot, before, general), 0);

    // The marked second "free" has the stroke, not the first one above it.
    PromoNameItem* repeated = name("repeated");
    ASSERT_TRUE(repeated);
    ASSERT_EQ(repeated->lineCount(), 2);
    EXPECT_EQ(countNear(shot, lineBand(repeated, 0), general), 0);
    EXPECT_GT(countNear(shot, lineBand(repeated, 1), general), 200);

    // The code, in "general", alone on the first line; the rest on the second.
    PromoNameItem* code = name("code");
    ASSERT_TRUE(code);
    ASSERT_EQ(code->lineCount(), 2);
    EXPECT_TRUE(code->strokes().isEmpty());
    // The code has no stroke, so pixels of this colour can only come from its letters. The zero
    // counts that follow show that neither line borrows the other's colour.
    EXPECT_GT(countNear(shot, lineBand(code, 0), general), 100);
    EXPECT_EQ(countNear(shot, lineBand(code, 0), text), 0);
    EXPECT_GT(countNear(shot, lineBand(code, 1), text), 100);
    EXPECT_EQ(countNear(shot, lineBand(code, 1), general), 0);

    // A long name shrinks into its box, its marked words still highlighted.
    PromoNameItem* longName = name("long");
    ASSERT_TRUE(longName);
    // The font limit shows that the name did shrink, and the height check that it shrank enough.
    EXPECT_LT(longName->fontPixelSize(), 50);
    EXPECT_LE(longName->lineCount(), 3);
    EXPECT_LE(longName->contentHeight(), longName->height());
    EXPECT_FALSE(longName->strokes().isEmpty());

    // Words marked in the name's own colour stay readable on their stroke.
    PromoNameItem* ownColour = name("ownColour");
    ASSERT_TRUE(ownColour);
    ASSERT_EQ(ownColour->strokes().size(), 1);
    const auto& mark = ownColour->strokes()[0];
    // The area is compared with the stroke's own colour, and what differs is taken for letters. A
    // stroke of 100 by 40 pixels has 4000, so more than 400 of them must stand out.
    const QRect behind = ownColour->mapRectToScene(mark.rect).toAlignedRect();
    const int letters =
        behind.width() * behind.height() - countNear(shot, behind, mark.color.rgb());
    EXPECT_GT(letters, behind.width() * behind.height() / 10)
        << "the marked words vanish into their stroke";
}

// Makes one test for each design case, all of them drawn in the shared window.
INSTANTIATE_TEST_SUITE_P(PromoName, PromoNameRender, allDesignCases(), designCaseName);

}  // namespace
