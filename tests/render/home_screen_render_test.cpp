#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "common/test_support.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/tools/tools_progress_indicator.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/home/home_view_model.h"

namespace {

class HomeScreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("HOME", home.path().toUtf8());
        di.reset();
        syncWait(App::start(std::make_shared<ConfigProduct>(), {}));
        window = App::rootWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    }

    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    void tap(QQuickItem* target) const {
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    QTemporaryDir home;
    QQuickWindow* window = nullptr;
};

QCoro::Task<void> showAlert(AlertParams params, bool cancelable, bool* closed) {
    co_await di.get<AlertPresenter>()->show(std::move(params), cancelable);
    *closed = true;
}

TEST_F(HomeScreenRender, DoubleTapAnywhereTogglesServiceModeAndTheOverlayTakesThePresses) {
    auto* vm = window->findChild<HomeViewModel*>();
    ASSERT_NE(vm, nullptr);
    const QPoint middle(window->width() * 3 / 4, window->height() / 2);
    QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(waitUntil([&] { return vm->serviceMode(); }, 1000));

    const auto key = di.get<ToolsProgressIndicator>()->show();
    QQuickItem* overlay = item("progressOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(waitUntil([&] { return overlay->isVisible(); }, 1000));
    QTest::mouseDClick(window, Qt::LeftButton, {}, middle);
    QTest::qWait(100);
    EXPECT_TRUE(vm->serviceMode()) << "the double tap went through the overlay";
    syncWait(di.get<ToolsProgressIndicator>()->hide(key));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isVisible(); }, 2000));
}

TEST_F(HomeScreenRender, RetryAlertCountsDownAndItsButtonClosesItAndRetries) {
    int retries = 0;
    bool closed = false;
    runDetached(
        showAlert(AlertParams::errorRetry(QStringLiteral("connection refused"), [&] { ++retries; }),
                  false, &closed));
    ASSERT_TRUE(waitUntil([&] { return item("alertMainButton") != nullptr; }, 2000));
    QQuickItem* countdown = item("alertCountdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(item("alertDebugMessage")->property("text").toString(),
              QStringLiteral("DEBUG:\nconnection refused"));
    EXPECT_FALSE(item("WidgetGeneralDialog_Close")->isVisible()) << "not cancelable";

    // A tap beside the card of a dialog that cannot be cancelled does nothing.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(300);
    EXPECT_FALSE(closed);

    tap(item("alertMainButton"));
    EXPECT_TRUE(waitUntil([&] { return closed; }, 2000));
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(waitUntil([&] { return item("route_alert") == nullptr; }, 2000));
}

}  // namespace
