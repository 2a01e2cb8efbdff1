/*
 * Exercises the design through QML: each test compiles a small QtObject whose properties are
 * bindings on `Design`, then reads those properties back from C++. The fixture starts the app
 * services in a temporary home, fixes the display scale at 1024x768 and only then prepares a QML
 * engine. The checks cover sharing of looked-up values, bindings following a scale change, and a
 * font with another weight leaving the shared one as it was.
 */
#include <gtest/gtest.h>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <memory>

#include "brand/service_display_scale.h"
#include "common/test_support.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "ui/controls/remote_images.h"

namespace {

// What the views read of the design, through the engine as they read it.
class DesignLookups : public ::testing::Test {
protected:
    void SetUp() override {
        startAppServices(home.path());
        di.get<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        engine = std::make_unique<QQmlEngine>();
        prepareViewEngine(*engine);
    }
    void TearDown() override {
        // Views go before the engine that made them, and both before the registry is emptied,
        // because live bindings still read from the services.
        views.reset();
        engine.reset();
        di.reset();
    }

    // The fixture owns the returned object, and the next load deletes it, so values needed later
    // have to be copied out first.
    QObject* load(const char* qml) {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/DesignLookups.qml")));
        views.reset(component.create());
        EXPECT_NE(views, nullptr) << component.errorString().toStdString();
        return views.get();
    }

    QTemporaryDir home;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> views;
};

TEST_F(DesignLookups, ViewsShareOneLookUpPerChangeAndFollowTheDisplay) {
    QObject* views = load(R"(
import GuestScreen.Controls
import QtQuick
QtObject {
    readonly property bool shared: Design.fonts === Design.fonts && Design.colors === Design.colors
    readonly property int bigSize: Design.fonts.big.pixelSize
    readonly property real bigLine: Design.lineHeights.big
    readonly property color general: Design.colors.general
    readonly property color page: Design.grounds.page
}
)");
    ASSERT_NE(views, nullptr);
    EXPECT_TRUE(views->property("shared").toBool());
    const int referenceSize = views->property("bigSize").toInt();
    // Zero would satisfy the doubling check below without anything having followed the display.
    ASSERT_GT(referenceSize, 0);
    EXPECT_TRUE(views->property("general").value<QColor>().isValid());
    EXPECT_TRUE(views->property("page").value<QColor>().isValid());

    // A display twice as large: every binding reads the new sizes.
    di.get<ServiceDisplayScale>()->init(QSizeF(2048, 1536), 1.0);
    // Both sides double, 1024 to 2048 and 768 to 1536, so the factor is 2 whichever side governs.
    EXPECT_EQ(views->property("bigSize").toInt(), 2 * referenceSize);
    EXPECT_GT(views->property("bigLine").toDouble(), 0);
}

TEST_F(DesignLookups, AViewTakingAnotherWeightLeavesTheSharedStyleAsDesigned) {
    QObject* views = load(R"(
import GuestScreen.Controls
import QtQuick
QtObject {
    readonly property font light: Design.withWeight(Design.fonts.big, Font.Light)
    readonly property font unchanged: Design.withWeight(Design.fonts.big, 0)
    readonly property font designed: Design.fonts.big
}
)");
    ASSERT_NE(views, nullptr);
    const QFont designed = views->property("designed").value<QFont>();
    // Were the style already light, the next check would prove nothing.
    ASSERT_NE(designed.weight(), QFont::Light);
    EXPECT_EQ(views->property("light").value<QFont>().weight(), QFont::Light);
    EXPECT_EQ(views->property("light").value<QFont>().pixelSize(), designed.pixelSize());
    EXPECT_EQ(views->property("unchanged").value<QFont>(), designed);

    // A view made after it reads the style as designed.
    QObject* later = load(R"(
import GuestScreen.Controls
import QtQuick
QtObject { readonly property font big: Design.fonts.big }
)");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->property("big").value<QFont>(), designed);
}

}  // namespace
