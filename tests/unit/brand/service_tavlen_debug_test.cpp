/*
 * Checks the debug settings: the master switch, the slowing of chosen requests, and logging to a
 * file. Values go through a storage in a temporary folder, while their effects appear in shared
 * places, namely SlowRequestsOption::current() and the registry. The fixture therefore resets
 * those around a test.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "brand/service_tavlen_debug.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/http/compact_log_interceptor.h"
#include "support/logging/log_outputs.h"
#include "support/logging/logger.h"
#include "support/storage/tools_storage.h"

namespace {

class TavlenDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        registerMemoryStorage(folder.path());
        // This option is shared by the whole process, so it is cleared before a test and again
        // after it; a leftover delay would leak into other tests.
        SlowRequestsOption::current() = {};
    }
    void TearDown() override {
        SlowRequestsOption::current() = {};
        di.reset();
    }

    QTemporaryDir folder;
    ServiceTavlenDebug debug;
};

// The value set while blocked is remembered, and unblock() alone makes it visible.
TEST_F(TavlenDebugTest, DebuggingCountsAsOffUntilStartUpUnblocksIt) {
    debug.setDebugEnabled(true);
    EXPECT_FALSE(debug.isDebugEnabled());
    debug.unblock();
    EXPECT_TRUE(debug.isDebugEnabled());
    debug.setDebugEnabled(false);
    EXPECT_FALSE(debug.isDebugEnabled());
}

TEST_F(TavlenDebugTest, SlowRequestsNeedTheSwitchAFilterAndAPositiveDelay) {
    struct Case {
        bool on;
        const char* url;
        const char* ms;
        const char* expectedUrl;
        int expectedMs;
    };
    // One object runs through the rows, so a refused row must also clear what an earlier one set.
    // "1.5" is refused because the delay is a whole number of milliseconds.
    const Case cases[] = {
        {true, "/tasks/", "1500", "/tasks/", 1500},
        {false, "/tasks/", "1500", "", 0},
        {true, "", "1500", "", 0},
        {true, "/tasks/", "0", "", 0},
        {true, "/tasks/", "-20", "", 0},
        {true, "/tasks/", "1.5", "", 0},
        {true, "/tasks/", "много", "", 0},
        {true, "/tasks/", "", "", 0},
    };
    for (const Case& c : cases) {
        debug.setSlowRequestsUrl(QString::fromUtf8(c.url));
        debug.setSlowRequestsMs(QString::fromUtf8(c.ms));
        debug.setSlowRequests(c.on);
        const SlowRequestsOption& option = SlowRequestsOption::current();
        EXPECT_EQ(option.urlText, QString::fromUtf8(c.expectedUrl)) << c.url << " " << c.ms;
        EXPECT_EQ(option.delayMs, c.expectedMs) << c.url << " " << c.ms;
    }
    // Stored as typed, for the debug screen's fields.
    EXPECT_EQ(debug.getSlowRequestsMs(), "");
    EXPECT_EQ(debug.getSlowRequestsUrl(), "/tasks/");
}

TEST_F(TavlenDebugTest, TheLogFileSwitchIsStoredAndRebuildsTheLogger) {
    // Points the home folder at the temporary one, so files placed relative to it stay out of the
    // real home.
    qputenv("HOME", folder.path().toUtf8());
    EXPECT_FALSE(debug.isSavedLogsInFile());
    // The call flips the stored value, so the second one switches the file output off and takes it
    // out of the registry.
    syncWait(debug.switchSavedLogsInFile());
    EXPECT_TRUE(debug.isSavedLogsInFile());
    EXPECT_TRUE(di.isRegistered<LimitedFileOutput>());
    syncWait(debug.switchSavedLogsInFile());
    EXPECT_FALSE(debug.isSavedLogsInFile());
    EXPECT_FALSE(di.isRegistered<LimitedFileOutput>());
}

}  // namespace
