/*
 * Checks how the display scale service turns a logical size and a pixel ratio into width, height
 * and font factors, and how those factors and the brand design reach QML. The service comes from
 * the registry `di`, so a test that calls init() on it also changes what the bridges answer. A
 * scale change runs from init() to the service's listeners and signal, then to the bridges' own
 * changed signals and the QML bindings. Spies and listeners are attached before the call they
 * watch, since neither replays an earlier change.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QWindow>

#include "brand/brand_assets_setup.h"
#include "brand_test_fixture.h"
#include "support/events/app_events.h"
#include "ui/controls/design_bridge.h"
#include "ui/controls/scale_bridge.h"

namespace {

// One display and what the service must answer for it. The factors compare physical pixels with
// the reference, which itself grows with the ratio: 960x540 at ratio 2 is 1920x1080 against
// 2048x1536, so w = 1920 / 2048 = 0.9375 and h = 1080 / 1536 = 0.703125. f is the smaller of the
// two.
struct ScaleCase {
    QSizeF logical;
    qreal ratio;
    QSizeF reference;
    double w, h, f;
    bool wide;
};

using DisplayScaleTest = BrandServicesTest;

TEST_F(DisplayScaleTest, FactorsPerDisplay) {
    // The square displays are measured against 768x768 and are not wide; the others use 1024x768.
    // 1280x1024 and 1400x1200 are the rows where width is the tighter side, so there f follows w
    // and not h.
    const ScaleCase cases[] = {
        {{1024, 768}, 1, {1024, 768}, 1, 1, 1, true},
        {{1920, 1080}, 1, {1024, 768}, 1.875, 1.40625, 1.40625, true},
        {{768, 768}, 1, {768, 768}, 1, 1, 1, false},
        {{1080, 1080}, 1, {768, 768}, 1.40625, 1.40625, 1.40625, false},
        {{1280, 1024}, 1, {1024, 768}, 1.25, 1024.0 / 768, 1.25, true},
        {{1400, 1200}, 1, {1024, 768}, 1400.0 / 1024, 1200.0 / 768, 1400.0 / 1024, true},
        {{960, 540}, 2, {2048, 1536}, 0.9375, 0.703125, 0.703125, true},
    };
    auto scale = di.get<ServiceDisplayScale>();
    // Before the first init() the service already answers, with factor 1 and a wide screen.
    EXPECT_EQ(scale->w(), 1.0);
    EXPECT_TRUE(scale->isWideScreen());
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2@%3")
                         .arg(c.logical.width())
                         .arg(c.logical.height())
                         .arg(c.ratio)
                         .toStdString());
        // One service instance goes through all the rows, so each init() must replace everything
        // the previous row left behind.
        scale->init(c.logical, c.ratio);
        EXPECT_EQ(scale->defaultSize(), c.reference);
        EXPECT_DOUBLE_EQ(scale->w(), c.w);
        EXPECT_DOUBLE_EQ(scale->h(), c.h);
        EXPECT_DOUBLE_EQ(scale->f(), c.f);
        EXPECT_EQ(scale->isWideScreen(), c.wide);
        EXPECT_DOUBLE_EQ(scale->scaleW(20), 20 * c.w);
        // Left and right margins take the width factor, top and bottom the height factor. At
        // 1920x1080 a margin of 10 becomes 18.75 at the sides and 14.0625 above and below.
        EXPECT_EQ(scale->allDynamic(10), QMarginsF(10 * c.w, 10 * c.h, 10 * c.w, 10 * c.h));
    }
}

TEST_F(DisplayScaleTest, LogLinesListenersAndSignal) {
    auto scale = di.get<ServiceDisplayScale>();
    QStringList calls;
    // The returned id is the handle for removeListener() below; the second listener's id is
    // dropped because it stays to the end.
    const int first = scale->addListener([&] { calls << "first"; });
    scale->addListener([&] { calls << "second"; });
    QSignalSpy changed(scale.get(), &ServiceDisplayScale::changed);
    scale->init(QSizeF(1920, 1080), 1);
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    EXPECT_EQ(changed.count(), 1);
    const QString prefix = "[I] [ServiceDisplayScale.init] ";
    // The log gives the height before the width, and every number keeps at least one decimal.
    EXPECT_EQ(lines(),
              (QStringList{prefix + "Display size h[1080.0] w[1920.0]",
                           prefix + "Default size Size(1024.0, 768.0)",
                           prefix + "ScaleFactor in app w[1.875] h[1.40625] fs[1.40625]"}));
    // The same display again (the window taking the size it was made for) tells nobody.
    scale->init(QSizeF(1920, 1080), 1);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(lines().size(), 3);

    scale->removeListener(first);
    // The cast gives the null a QWindow type, so the window overload is the one called. It logs an
    // error and leaves the factors of the last good display, 1920 / 1024 = 1.875.
    scale->init(static_cast<const QWindow*>(nullptr));
    EXPECT_EQ(lines().last(),
              "[E] [ServiceDisplayScale.init] Error init context is Null or not mounted");
    EXPECT_EQ(scale->w(), 1.875);
    // An empty size is ignored in the same way: dividing by the reference would otherwise set
    // every factor to 0.
    scale->init(QSizeF(0, 0), 1);
    EXPECT_EQ(scale->w(), 1.875);
    // Only the second listener is left, so this change adds one call and not two.
    scale->init(QSizeF(768, 768), 1);
    EXPECT_EQ(calls, (QStringList{"first", "second", "second"}));
    // The same pixels at another ratio are another display.
    scale->init(QSizeF(384, 384), 2);
    // 384x384 at ratio 2 covers 768x768 pixels, as the display before it did, but the reference
    // doubles to 1536x1536, so listeners must hear of it.
    EXPECT_EQ(calls.size(), 4);
    EXPECT_EQ(scale->defaultSize(), QSizeF(1536, 1536));
}

TEST_F(DisplayScaleTest, ScaleBridgeFollowsTheService) {
    ScaleBridge bridge;
    QSignalSpy changed(&bridge, &ScaleBridge::changed);
    QWindow window;
    window.resize(1080, 1080);
    bridge.init(&window);
    EXPECT_EQ(changed.count(), 1);
    // The test machine's pixel ratio is unknown, but it multiplies both the window and the
    // reference and cancels out: 1080 / 768 = 1.40625 on any screen.
    EXPECT_DOUBLE_EQ(bridge.w(),
                     1080.0 * window.devicePixelRatio() / (768 * window.devicePixelRatio()));
    EXPECT_FALSE(bridge.isWideScreen());
    // The bridge is not touched here. It must answer from the shared service: 2048 / 1024 and 1536
    // / 768 both give 2.
    di.get<ServiceDisplayScale>()->init(QSizeF(2048, 1536), 1);
    EXPECT_EQ(bridge.f(), 2.0);
    EXPECT_TRUE(bridge.isWideScreen());
}

TEST_F(DisplayScaleTest, DesignBridgeFontsColoursAndUpdates) {
    setDesign(R"({"button_border_radius": 10, "preloader_tone": "#80102030",
                  "color_styles": {"general": "#010203"}})");
    // Factor 2 in both directions, so a size that scales is easy to tell from one that stays as
    // designed, such as the divider's 1.0 below.
    di.get<ServiceDisplayScale>()->init(QSizeF(2048, 1536), 1);
    DesignBridge bridge;
    QSignalSpy changed(&bridge, &DesignBridge::changed);

    EXPECT_EQ(bridge.preset(), "basic");
    EXPECT_TRUE(bridge.isBasic() && bridge.isLight() && bridge.upperCase());
    EXPECT_EQ(bridge.dividerSize(), 1.0);
    const QVariantMap colors = bridge.colors().toMap();
    // Every key some preset knows is answered; one the active preset lacks draws in its text
    // colour and is logged once.
    for (const DesignPreset preset :
         {DesignPreset::basic, DesignPreset::classic, DesignPreset::modern})
        for (const QString& key : designBlockSchema(preset).colorKeys)
            EXPECT_TRUE(colors.value(key).value<QColor>().isValid()) << key.toStdString();
    EXPECT_EQ(colors.value("tertiary").value<QColor>(), colors.value("basic_3").value<QColor>());
    EXPECT_EQ(colors.value("").value<QColor>(), QColor(Qt::transparent));
    EXPECT_EQ(colors.value("general").value<QColor>(), QColor(0x01, 0x02, 0x03));
    const QVariantMap fonts = bridge.fonts().toMap();
    EXPECT_EQ(fonts.value("title").value<QFont>(), fonts.value("small").value<QFont>());
    const QFont big = fonts.value("big").value<QFont>();
    // 200 at factor 2 and 100 at factor 1 further down: the designed size is 100.
    EXPECT_EQ(big.pixelSize(), 200);
    // The brand's families the machine has (here none of them), the shipped fallback, then
    // colour emoji.
    EXPECT_EQ(big.families(), (QStringList{"Inter", emojiFontFamily()}));
    EXPECT_EQ(big.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(big.letterSpacing(), -2.0);  // as designed, whatever the display
    EXPECT_EQ(big.letterSpacingType(), QFont::AbsoluteSpacing);
    // Height 0.8 at 200 px: 160 px between baselines.
    EXPECT_DOUBLE_EQ(bridge.lineHeights().toMap().value("big").toDouble(), 160.0);
    const QVariantMap options = bridge.options().toMap();
    EXPECT_EQ(options.value("button_border_radius").toDouble(), 10);
    // Qt reads an eight-digit colour with the alpha first, so "#80102030" has alpha 0x80, while
    // the QColor constructor takes alpha last.
    EXPECT_EQ(options.value("preloader_tone").value<QColor>(), QColor(0x10, 0x20, 0x30, 0x80));
    // An option the design does not set is left out of the map, not filled with a default.
    EXPECT_FALSE(options.contains("rounded_card"));

    // The same bridge now has to answer with new fonts and line heights: 0.8 of 100 px is 80.
    di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1);
    EXPECT_EQ(bridge.fonts().toMap().value("big").value<QFont>().pixelSize(), 100);
    EXPECT_DOUBLE_EQ(bridge.lineHeights().toMap().value("big").toDouble(), 80.0);
    design()->setDesignConfigType(QStringLiteral("classic"));
    EXPECT_EQ(bridge.preset(), "classic");
    EXPECT_TRUE(bridge.isDark());
    EXPECT_EQ(bridge.fonts().toMap().value("title").value<QFont>().families(),
              (QStringList{"Inter", emojiFontFamily()}));
    // A lower bound, because the scale change and the preset change must each be told but may
    // signal more than once. The event below is then counted from a fresh start and must add
    // exactly one.
    EXPECT_GE(changed.count(), 2);
    const int before = changed.count();
    di.get<ToolsEventBus>()->post(EventDesignUpdate{});
    EXPECT_EQ(changed.count(), before + 1);
}

TEST(BrandDesignFonts, WeightAndSizeRules) {
    TextStyle style;
    style.family = QStringLiteral("Brand");
    // 14 * 1.5 = 21.
    EXPECT_EQ(DesignBridge::fontFor(style, 1.5).pixelSize(), 21);  // no size counts as 14
    // Weights are held within 100 to 900, so 50 becomes 100 and 950 becomes 900; one in between,
    // such as 378, is kept and not rounded to a named weight.
    const std::pair<double, int> weights[] = {{50, 100}, {378, 378}, {700, 700}, {950, 900}};
    for (const auto& [wght, expected] : weights) {
        style.variations = {{QStringLiteral("wght"), wght}};
        EXPECT_EQ(DesignBridge::fontFor(style, 1).weight(), expected) << wght;
    }
}

}  // namespace

namespace {

// QtQuick has a Scale transform type too: the earlier import wins the name.
TEST_F(DisplayScaleTest, SingletonsReachQml) {
    // No colours are set here, so `general` below must come from the preset's own value.
    setDesign(R"({"rounded_card": 16})");
    di.get<ServiceDisplayScale>()->init(QSizeF(2048, 1536), 1);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import GuestScreen.Controls
        import QtQuick
        QtObject {
            property real width: 20 * Scale.w
            property color general: Design.colors.general
            property font big: Design.fonts.big
            property real card: Design.options.rounded_card
            property bool wide: Scale.isWideScreen
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() returns null when the QML does not compile or an import is missing; stopping here
    // keeps the lines below from reading through a null object.
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("width").toDouble(), 40);
    EXPECT_EQ(object->property("general").value<QColor>(), QColor(0xFF, 0x1E, 0x1E));
    EXPECT_EQ(object->property("big").value<QFont>().pixelSize(), 200);
    EXPECT_EQ(object->property("card").toDouble(), 16);
    // The object is not made again: its bindings must follow the service, 20 * 768 / 768 = 20.
    di.get<ServiceDisplayScale>()->init(QSizeF(768, 768), 1);
    EXPECT_EQ(object->property("width").toDouble(), 20);
    EXPECT_FALSE(object->property("wide").toBool());
}

}  // namespace
