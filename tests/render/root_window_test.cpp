#include <gtest/gtest.h>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app.h"
#include "common/test_support.h"
#include "config_product.h"
#include "di/registry.h"
#include "logging/log_outputs.h"

namespace {

// The real start-up and the real QML in an X window (Xvfb in scripts/test).
TEST(RootWindowRender, StartsFullScreenWithTheHomeScreenAndSavesAScreenshot) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    di.reset();
    syncWait(App::start(std::make_shared<ConfigProduct>(), {}));

    QQuickWindow* window = App::rootWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(window->size(), window->screen()->size());
    EXPECT_NE(window->findChild<QQuickItem*>("screenHome"), nullptr);

    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), shot.height());
    QDir().mkpath(GS_ARTIFACTS_DIR);
    EXPECT_TRUE(shot.save(QStringLiteral(GS_ARTIFACTS_DIR "/root_window.png")));

    // Nothing in the start-up went wrong.
    QStringList lines;
    for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
    EXPECT_TRUE(lines.filter("Unhandled error").isEmpty()) << lines.join('\n').toStdString();
}

}  // namespace
