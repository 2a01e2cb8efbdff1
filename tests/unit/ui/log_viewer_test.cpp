/*
 * Checks how raw log lines become items, how chips and search filter them, and what the log and
 * debug views show and export. mapLog parses one line, LogFilter picks the visible rows by index,
 * and LogViewerModel joins two runs into one list with the newest line on top. The last test
 * follows text on its way out, through request details and files written under a temporary HOME,
 * and checks that secrets are masked there.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/test_support.h"
#include "diagnostics/log_items.h"
#include "support/di/registry.h"
#include "support/tools/debug_payload.h"
#include "support/tools/tools_flushbar.h"
#include "ui/debug/debug_data_model.h"
#include "ui/debug/log_viewer_model.h"

namespace {

// With six fraction digits the stamp is 26 characters long, so in "stamp [W]" the level letter
// sits at index 28.
const QString stamp = "2026-12-16 07:30:09.123456";

TEST(LogItems, LevelColourTimeAndKindOfALine) {
    struct Case {
        const char* name;
        QString line;
        QChar level;
        LogItem::Tone tone;
        QString date;
    };
    // Keeps the rows long enough for their level to be read. The "short line" row has 36
    // characters and comes out as a red 'E' although it says [I], while its time is still found.
    const QString padding(40, 'x');
    const std::vector<Case> cases = {
        {"warning with microseconds", stamp + " [W] " + padding, 'W', LogItem::Tone::yellow,
         "07:30:09"},
        {"error", stamp + " [E] " + padding, 'E', LogItem::Tone::red, "07:30:09"},
        {"info", stamp + " [I] " + padding, 'I', LogItem::Tone::white, "07:30:09"},
        // Stamped on a whole millisecond, the level sits three places earlier.
        {"warning on a whole millisecond", "2026-12-16 07:30:09.123 [W] " + padding, 'W',
         LogItem::Tone::yellow, "07:30:09"},
        {"short line", stamp + " [I] short", 'E', LogItem::Tone::red, "07:30:09"},
        {"no stamp", "plain text that is long enough to have a level at twenty-eight", QChar(u'g'),
         LogItem::Tone::white, ""},
    };
    // The line without a stamp shows that the level is taken by position: index 28 falls on the
    // 'g' of "enough". An unknown letter gets the white tone and the date stays empty.
    for (const auto& c : cases) {
        const LogItem item = mapLog(c.line, false);
        EXPECT_EQ(item.logLevel, c.level) << c.name;
        EXPECT_EQ(item.tone, c.tone) << c.name;
        EXPECT_EQ(item.dateText, c.date) << c.name;
        EXPECT_EQ(item.kind, LogItem::Kind::text) << c.name;
    }
    EXPECT_EQ(titleItem("Logs End").tone, LogItem::Tone::red);
}

TEST(LogItems, RequestLinesShowTheirAddressCodeHeadersAndBody) {
    // "<=" marks an answer and "=>" a request that was sent. The arrow stays in front of the
    // method in the url field, so both directions can be told apart in the list.
    const LogItem answer = mapLog(
        stamp +
            " [I] Request <= [GET http://stand/terminals/tasks/1] code[500] "
            "headers[content-type: application/json] data[{\"error\":\"boom\",\"list\":[1]}]",
        false);
    ASSERT_EQ(answer.kind, LogItem::Kind::request);
    EXPECT_EQ(answer.url, "<= GET http://stand/terminals/tasks/1");
    EXPECT_EQ(answer.code, "500");
    EXPECT_TRUE(answer.failed());
    EXPECT_EQ(answer.headers, "content-type: application/json");
    ASSERT_TRUE(answer.dataJson.has_value());
    EXPECT_EQ(answer.dataJson->toObject().value("error").toString(), "boom");

    const LogItem sent = mapLog(
        stamp + " [I] Request => [POST http://stand/connect] headers[] data[{id: 7, name: screen}]",
        false);
    ASSERT_EQ(sent.kind, LogItem::Kind::request);
    // A sent request has no code, and that does not count as failed.
    EXPECT_FALSE(sent.failed());
    // The log's unquoted map form is read as JSON too.
    ASSERT_TRUE(sent.dataJson.has_value());
    EXPECT_EQ(sent.dataJson->toObject().value("name").toString(), "screen");

    // Without a body it is a plain line.
    EXPECT_EQ(mapLog(stamp + " [I] Request => [GET http://stand/x] headers[]", false).kind,
              LogItem::Kind::text);
    // A broken request line leaves empty fields and no crash.
    const LogItem broken = mapLog(stamp + " [I] Request => ] data[ [", false);
    EXPECT_EQ(broken.kind, LogItem::Kind::request);
    EXPECT_TRUE(broken.url.isEmpty());
}

TEST(LogItems, ChipsIncludeAndExcludeInAnyLetterCase) {
    // Row 1 holds both words, row 2 holds both with REQUEST in capitals, and row 3 holds neither.
    const std::vector<LogItem> items = {
        mapLog(stamp + " [I] Request => [GET http://a] headers[] data[]", false),
        mapLog(stamp + " [I] ToolsStorage Request-less write of a key", false),
        mapLog(stamp + " [I] REQUEST seen by ToolsStorage", false),
        mapLog(stamp + " [I] Nothing to see here at all, really", false),
    };
    LogFilter filter;
    filter.tap("Request");
    filter.longPress("ToolsStorage");
    // Including "Request" lets rows 0, 1 and 2 through; excluding "ToolsStorage" then takes 1 and
    // 2 away, so exclusion wins where a line matches both.
    EXPECT_EQ(filter.visibleRows(items), std::vector<int>({0}));
    // A second tap on a chip takes it out of its list, whichever it is.
    filter.tap("ToolsStorage");
    EXPECT_EQ(filter.visibleRows(items), std::vector<int>({0, 1, 2}));
    // The search narrows what the chips let through and ignores letter case as they do: "SEEN"
    // finds "seen" in row 2.
    filter.setSearch("SEEN");
    EXPECT_EQ(filter.visibleRows(items), std::vector<int>({2}));
    // The empty tag matches every line: excluding it hides everything.
    LogFilter empty;
    empty.longPress("");
    EXPECT_TRUE(empty.visibleRows(items).empty());
}

TEST(LogViewer, TwoRunsNewestFirstWithTitlesFiltersAndSearch) {
    const QStringList current = {
        stamp + " [I] Request => [GET http://stand/a] headers[] data[]",
        stamp + " [W] ToolsStorage key written for the current run, long enough",
        stamp + " [I] current run line that mentions the password: hunter2 here",
    };
    const QStringList old = {
        "2026-12-15 10:00:00.000001 [I] Request <= [GET http://stand/b] code[404] data[no]",
        "2026-12-15 10:00:01.000001 [E] old run failure that is long enough to be read",
    };
    LogViewerModel model;
    // Both lists are given oldest first and shown in reverse. The two numbers come back as the Max
    // Cash Size of the titles: 500 for the old run, 1000 in the closing one.
    model.setLines(current, old, 500, 1000);
    // 3 current, the old run's title, 2 old lines and the closing title.
    ASSERT_EQ(model.rowCount(), 7);
    const auto body = [&](int row) {
        return model.data(model.index(row), LogViewerModel::Body).toString();
    };
    EXPECT_TRUE(body(0).startsWith("current run line"));
    EXPECT_FALSE(body(0).contains("hunter2"));  // shown through the secret mask
    EXPECT_EQ(body(3), "Old session logs\nLines count[2]\nMax Cash Size[500]");
    EXPECT_TRUE(body(4).startsWith("old run failure"));
    // The count of 6 covers the rows above this title, the old run's title included: 3 + 1 + 2.
    EXPECT_EQ(body(6), "Logs End\nLines count[6]\nMax Cash Size[1000]");

    model.tapTag("Request");
    // Titles do not match the tag and disappear with the other lines, leaving one request from
    // each run.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(body(0), "=> GET http://stand/a");
    EXPECT_EQ(body(1), "<= GET http://stand/b");
    EXPECT_TRUE(model.data(model.index(1), LogViewerModel::Failed).toBool());
    model.setSearchText("STAND/B");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), LogViewerModel::DateText).toString(), "10:00:00");

    // Search and inclusion are both cleared first, so the 6 rows left of 7 are due to the
    // exclusion alone. The titles are back, and the tag is kept as it was typed.
    model.setSearchText("");
    model.tapTag("Request");
    model.longPressTag("toolsstorage");
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.excluded(), QStringList({"toolsstorage"}));

    // Long lines show 200 characters, 2000 once expanded.
    LogViewerModel longLines;
    longLines.setLines({stamp + " [I] " + QString(3000, 'y')}, {}, 0, 1000);
    EXPECT_EQ(longLines.data(longLines.index(0), LogViewerModel::Body).toString().size(), 200);
    longLines.toggle(0);
    EXPECT_EQ(longLines.data(longLines.index(0), LogViewerModel::Body).toString().size(), 2000);
}

// What support staff export or copy leaves through the secret mask.
TEST(LogViewer, RequestDetailsAndExportsPassTheSecretMask) {
    QTemporaryDir home;
    // HOME belongs to the whole process. It is put back at the end, since the temporary folder is
    // deleted with this test and later tests would be pointed at a missing path.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());  // the documents folder lives under it
    // No fixture is used here, so the registry is set up by hand and reset by hand at the end.
    resetRegistryWithCapturingLogger();
    di.registerSingleton<ToolsFlushbar>(std::make_shared<ToolsFlushbar>());

    LogViewerModel model;
    model.setLines({stamp + " [I] Request => [POST http://stand/token] headers[] "
                            "data[{\"password\":\"hunter2\",\"grant_type\":\"password\"}]",
                    stamp + " [I] a line that has refresh_token=abc123def in it somewhere"},
                   {}, 0, 1000);
    // Newest first again: the plain line was given last and is row 0, so the request is row 1.
    const DebugPayload details = model.requestPayload(1).value<DebugPayload>();
    ASSERT_EQ(details.getItems().size(), 2u);  // no code: headers and body
    EXPECT_EQ(details.getItems()[1].name, "Body");
    EXPECT_FALSE(details.toFilteredText({}).contains("hunter2"));
    // The mask goes by key and not by word: the value under "password" is hidden, while the same
    // word as the value of grant_type stays readable.
    EXPECT_TRUE(details.toFilteredText({}).contains("grant_type: password"));
    EXPECT_FALSE(model.requestPayload(0).isValid()) << "a plain line has no request details";

    model.exportAll();
    // The file name has a varying part, so it is looked up by pattern, and exactly one file must
    // have been written.
    const QStringList exported = QDir(home.filePath("Documents")).entryList({"logs-*.txt"});
    ASSERT_EQ(exported.size(), 1);
    QFile file(home.filePath("Documents/" + exported.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Shows that the request line did reach the file; without this the two checks below would also
    // pass on an empty export.
    EXPECT_TRUE(text.contains("grant_type"));
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_FALSE(text.contains("abc123def"));

    DebugPayload payload("ScreenHome");
    payload.put("auth", QJsonObject{{"access_token", "tok-9"}, {"realm", "master"}});
    DebugDataModel data;
    data.setPayload(QVariant::fromValue(payload));
    // Only the matching entry is exported, under the payload's name and its section's name:
    // "REALM" finds realm, and the access_token entry is left out.
    data.setSearchText("REALM");
    data.exportMatching();
    QFile shared(home.filePath("Documents/debug.txt"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(shared.readAll()), "ScreenHome\nauth:\nrealm: master\n");
    di.reset();
    qputenv("HOME", oldHome);
}

}  // namespace
