/*
 * Checks how App::tryParsePayloadData turns the program's arguments into the launch payload. It
 * answers with no value both for an empty list and for bad input, and the log tells these apart:
 * an [I] line for the first, an [E] line for the second.
 */
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "shell/app.h"
#include "support/di/registry.h"

namespace {

TEST(LaunchPayload, ArgumentsAreJoinedWithBlanksAndBadOnesIgnored) {
    auto capture = resetRegistryWithCapturingLogger();
    // The cuts lie where a shell would split at blanks. The one inside the terminal's name shows
    // the joining: "Касса" and "1" must give "Касса 1", while blanks between JSON members do not
    // matter.
    const QStringList split = {
        R"({"connection":{"terminal_id":"t-1","component_name":"pos"},)",
        R"("terminal_info":{"terminal":{"id":"1","name":"Касса)",
        R"(1"},"terminal_group":{"id":"g","name":"Зал"},"restaurant":{"name":"R",)",
        R"("company_name":"C","address":"A"}}})"};
    const auto payload = App::tryParsePayloadData(split);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->terminal_info.terminal.name, "Касса 1");
    EXPECT_EQ(
        capture->lines.filter("[App.tryParsePayloadData] tryParsePayloadData in args [").size(), 1);
    EXPECT_EQ(capture->lines.filter("[App.tryParsePayloadData] step1 json {").size(), 1);
    EXPECT_EQ(capture->lines.filter("[App.tryParsePayloadData] step2 payload {").size(), 1);

    // Cleared so that last() below belongs to the next call.
    capture->lines.clear();
    EXPECT_EQ(App::tryParsePayloadData({}), std::nullopt);
    EXPECT_TRUE(capture->lines.last().endsWith("[I] [App.tryParsePayloadData] Args is empty skip"));

    // Not JSON, an array instead of an object, and an object with parts missing. The last pair
    // joins to "{ }", which is valid JSON but lacks the required parts.
    for (const QStringList& bad : {QStringList{"--fullscreen"}, QStringList{"[1,2]"},
                                   QStringList{"{\"connection\":{}}"}, QStringList{"{", "}"}}) {
        capture->lines.clear();
        EXPECT_EQ(App::tryParsePayloadData(bad), std::nullopt) << bad.join(' ').toStdString();
        // last() needs at least one line.
        ASSERT_FALSE(capture->lines.isEmpty());
        EXPECT_TRUE(capture->lines.last().contains(
            "[E] [App.tryParsePayloadData] Error parse args  ERROR: "))
            << capture->lines.last().toStdString();
    }
    di.reset();
}

}  // namespace
