/*
 * Tests the tree that a debug payload builds from JSON and the text it prints from that tree. Each
 * put adds or replaces a named item, in which objects and lists become nested children, and
 * toFilteredText then prints the title and the parts that match a search string.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>

#include "support/tools/debug_payload.h"

namespace {

QJsonObject dish(const QString& name, double price) {
    return {{"name", name}, {"price", price}};
}

TEST(DebugPayload, ListsAndRecordsBecomeNamedTrees) {
    DebugPayload payload("ScreenHome");
    payload.put("lines", QJsonArray{dish("Борщ", 250), dish("Чай", 90.5)});
    payload.put("terminalId", "T-1");
    payload.put("context", QJsonValue());

    const auto& items = payload.getItems();
    ASSERT_EQ(items.size(), 3u);
    // The list's children are the item's values, each record named with its entry count.
    ASSERT_EQ(items[0].values.size(), 2u);
    EXPECT_EQ(items[0].values[0].name, "lines_1  { 2 }");
    EXPECT_EQ(items[0].values[1].name, "lines_2  { 2 }");
    ASSERT_TRUE(items[0].values[1].isList);
    // QJsonObject keeps its keys sorted, so name is child 0 and price is child 1.
    EXPECT_EQ(items[0].values[1].children[1].name, "price");
    EXPECT_EQ(items[0].values[1].children[1].text, "90.5");
    EXPECT_EQ(items[1].values[0].text, "T-1");
    EXPECT_EQ(items[2].values[0].text, "null");

    const QJsonArray nested{QJsonArray{1, 2}};
    // Child numbers start at 1, and square brackets mark a list where braces mark an object.
    EXPECT_EQ(DebugPayload::convert("grid", nested).children[0].name, "grid_1  [ 2 ]");

    // Putting a name again replaces the item in its place.
    payload.put("lines", "none");
    EXPECT_EQ(payload.getItems()[0].name, "lines");
    EXPECT_EQ(payload.getItems()[0].values[0].text, "none");
}

TEST(DebugPayload, SecretsAreMaskedOnTheWayIn) {
    DebugPayload payload("Config");
    payload.put("auth", QJsonObject{{"access_token", "tok-123"}, {"user", "cashier"}});
    payload.put("password", "hunter2");
    // An empty filter prints the whole payload, so a secret left unmasked would show here.
    const QString text = payload.toFilteredText({});
    EXPECT_FALSE(text.contains("tok-123")) << text.toStdString();
    EXPECT_TRUE(text.contains("cashier"));
}

TEST(DebugPayload, FilteredTextKeepsMatchesAndNamesTheirItems) {
    DebugPayload payload("ScreenHome");
    payload.put("terminalId", "T-1");
    payload.put("context", QJsonObject{{"order", QJsonObject{{"total", "540"}, {"guest", "Анна"}}},
                                       {"screen", "order"}});
    payload.put("startPayloadData", QJsonValue());

    const QString all = payload.toFilteredText({});
    EXPECT_TRUE(all.startsWith("ScreenHome\nterminalId:\nterminalId: T-1")) << all.toStdString();

    // "анна" matches one value deep in the context: only its branch is shared.
    const QString matched = payload.toFilteredText(QString("Анна").toLower());
    // The filter is in lower case while the stored value has a capital, so the match must ignore
    // the case of the data. The parents context and order are kept to show where guest stands, but
    // its sibling total is dropped.
    EXPECT_TRUE(matched.contains("context:")) << matched.toStdString();
    EXPECT_TRUE(matched.contains("guest: Анна"));
    EXPECT_FALSE(matched.contains("total"));
    EXPECT_FALSE(matched.contains("terminalId"));
    EXPECT_FALSE(matched.contains("screen: order"));

    // An item whose name matches keeps all its values.
    const QString byName = payload.toFilteredText("context");
    EXPECT_TRUE(byName.contains("screen: order"));
    EXPECT_TRUE(byName.contains("total: 540"));
    // With no match the title is still printed, without a line break after it.
    EXPECT_EQ(payload.toFilteredText("nothing-like-this"), "ScreenHome");
}

}  // namespace
