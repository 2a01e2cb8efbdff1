/*
 * Checks where errors that nobody caught end up. Critical Qt messages and exceptions from detached
 * coroutines become "Unhandled error" lines and reach the reporter, while plain warnings and
 * pictures that fail to load stay warnings. The reporter, the message handler and the registry are
 * shared by the whole process, so each test puts back what it changed.
 */
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QCoroTimer>

#include "common/test_support.h"
#include "shell/error_hooks.h"
#include "support/app_error.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"

namespace {

using namespace std::chrono_literals;

TEST(ErrorHooks, UncaughtErrorsBecomeUnhandledErrorLinesAndReachTheReporter) {
    auto capture = resetRegistryWithCapturingLogger();
    installErrorHooks();
    installErrorHooks();  // a second start in one process must not chain the hook to itself
    QStringList reported;
    // The reporter writes into a local list by reference, so it must be cleared before the test
    // returns.
    setUnhandledErrorReporter([&](const QString& error, const QString&) { reported << error; });

    qCritical("renderer lost");
    // This closure dies at the end of the statement while its coroutine still sleeps. That works
    // because it captures nothing.
    runDetached([]() -> QCoro::Task<void> {
        // The sleep makes the error come after runDetached has returned, when no caller is left to
        // catch it.
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("coroutine failed");
    }());
    // Runs the event loop long enough for the 1 ms sleep to end and the exception to be thrown.
    syncWait(QCoro::sleepFor(20ms));
    qWarning("just a warning");

    const QStringList errors = capture->lines.filter(" [E] Unhandled error: ");
    // Exactly two: a hook installed twice must not double a line, and the plain warning must not
    // count. The indexes below rely on this number.
    ASSERT_EQ(errors.size(), 2) << capture->lines.join('\n').toStdString();
    EXPECT_TRUE(errors[0].endsWith("Unhandled error: renderer lost"));
    // A standard error has no trace of its own; the reporter's would only mislead.
    EXPECT_TRUE(errors[1].endsWith("Unhandled error: coroutine failed"));
    EXPECT_EQ(reported, QStringList({"renderer lost", "coroutine failed"}));
    EXPECT_EQ(capture->lines.filter(" [W] ").filter("just a warning").size(), 1);

    setUnhandledErrorReporter({});
    // Brings back Qt's default handler before the registry is emptied, so later Qt messages no
    // longer go through the hook.
    qInstallMessageHandler(nullptr);
    di.reset();
}

// The program's own errors carry the stack where they were made, not the reporter's.
TEST(ErrorHooks, AnErrorsOwnTraceGoesWithItsLineAndReport) {
    // installErrorHooks is not called here: errors of detached coroutines reach the log and the
    // reporter without the Qt message hook.
    auto capture = resetRegistryWithCapturingLogger();
    QString reportedTrace;
    setUnhandledErrorReporter([&](const QString&, const QString& trace) { reportedTrace = trace; });
    QString madeAt;
    // Named: a coroutine lambda must outlive its run.
    const auto failing = [&]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        AppError error(QStringLiteral("lost the thread"));
        // Kept before the throw, as the value that the log line and the reporter must repeat
        // unchanged.
        madeAt = error.trace().text();
        throw error;
    };
    runDetached(failing());
    syncWait(QCoro::sleepFor(20ms));
    const QStringList errors = capture->lines.filter(" [E] Unhandled error: lost the thread");
    ASSERT_EQ(errors.size(), 1);
    // With an empty trace the comparisons below could pass without proving anything.
    ASSERT_FALSE(madeAt.isEmpty());
    EXPECT_TRUE(errors[0].endsWith("lost the thread\n" + madeAt)) << errors[0].toStdString();
    EXPECT_EQ(reportedTrace, madeAt);
    setUnhandledErrorReporter({});
    di.reset();
}

// A picture that does not load is its view's business: a warning line, no crash report.
TEST(ErrorHooks, PicturesThatFailToLoadAreNoUnhandledErrors) {
    auto capture = resetRegistryWithCapturingLogger();
    installErrorHooks();
    QStringList reported;
    setUnhandledErrorReporter([&](const QString& error, const QString&) { reported << error; });
    // One message for each way to fail: the address cannot be opened, the transfer fails, the data
    // cannot be decoded. They share the "QML Image: " part.
    const QStringList pictures = {
        "qrc:/GuestScreen/Home/WidgetIdle.qml:58:13: QML Image: Cannot open: "
        "http://127.0.0.1:1/slide.png",
        "qrc:/GuestScreen/Greeting/WidgetProfileImage.qml:30:9: QML Image: Error transferring "
        "http://127.0.0.1:18080/images/x.png - server replied: Not Found",
        "qrc:/GuestScreen/Home/WidgetIdle.qml:58:13: QML Image: Error decoding: "
        "http://127.0.0.1:18080/a.png: Unsupported image format",
    };
    // Passed through "%s" so that a percent sign in a message is not read as a format.
    for (const QString& warning : pictures) qWarning("%s", qUtf8Printable(warning));
    // The counterpart: another QML warning is still reported, which shows that the reporter was
    // working while the pictures were passed over.
    qWarning("qrc:/GuestScreen/Home/ScreenHome.qml:40: TypeError: Cannot read property 'x'");
    EXPECT_EQ(capture->lines.filter(" [W] ").filter("QML Image: ").size(), pictures.size());
    EXPECT_EQ(reported, QStringList({"qrc:/GuestScreen/Home/ScreenHome.qml:40: TypeError: "
                                     "Cannot read property 'x'"}));
    setUnhandledErrorReporter({});
    qInstallMessageHandler(nullptr);
    di.reset();
}

}  // namespace
