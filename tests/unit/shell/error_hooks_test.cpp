#include <gtest/gtest.h>
#include <QCoroTask>
#include <QCoroTimer>

#include "async/unhandled.h"
#include "common/test_support.h"
#include "di/registry.h"
#include "error_hooks.h"

namespace {

using namespace std::chrono_literals;

TEST(ErrorHooks, UncaughtErrorsBecomeUnhandledErrorLinesAndReachTheReporter) {
    auto capture = resetRegistryWithCapturingLogger();
    installErrorHooks();
    installErrorHooks();  // a second start in one process must not chain the hook to itself
    QStringList reported;
    setUnhandledErrorReporter([&](const QString& error) { reported << error; });

    qCritical("renderer lost");
    runDetached([]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("coroutine failed");
    }());
    syncWait(QCoro::sleepFor(20ms));
    qWarning("just a warning");

    const QStringList errors = capture->lines.filter(" [E] Unhandled error: ");
    ASSERT_EQ(errors.size(), 2) << capture->lines.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("Unhandled error: renderer lost\n"));
    EXPECT_TRUE(errors[1].contains("Unhandled error: coroutine failed\n"));
    EXPECT_EQ(reported, QStringList({"renderer lost", "coroutine failed"}));
    EXPECT_EQ(capture->lines.filter(" [W] ").filter("just a warning").size(), 1);

    setUnhandledErrorReporter({});
    qInstallMessageHandler(nullptr);
    di.reset();
}

}  // namespace
