/*
 * Checks which screen DisplayPlacement picks from a list and where the asked name comes from.
 * choose works on plain names, flags and rectangles, so the cases need no real displays.
 * wantedName also reads the process environment, which its test has to clear before and after.
 */
#include <gtest/gtest.h>

#include "shell/display_placement.h"

namespace {

using Screen = DisplayPlacement::Screen;

// The two rectangles touch at x = 1920 without overlapping. United they span 3200 by 1080 and so
// cover the left one, which makes the "span" case.
const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 1280, 1024);

TEST(DisplayPlacement, ChoosesTheDisplay) {
    struct Case {
        const char* what;
        QList<Screen> screens;
        QString wanted;
        // An index into screens, or -1 when there is none to choose.
        int chosen;
    };
    // The cases fix an order of preference: an exact name, even of the primary; then the first
    // other screen that shares no area with the primary; then one that does; last the primary
    // itself. With a clone at index 1 and a separate screen at 2 the answer is 2; without the
    // separate one it is 1.
    const Case cases[] = {
        {"no screen at all", {}, "", -1},
        {"no screen, a name asked", {}, "HDMI-1", -1},
        {"only the terminal's own", {{"eDP-1", true, left}}, "", 0},
        {"the other one", {{"eDP-1", true, left}, {"HDMI-1", false, right}}, "", 1},
        {"the other one listed first", {{"HDMI-1", false, right}, {"eDP-1", true, left}}, "", 0},
        {"the primary by name", {{"eDP-1", true, left}, {"HDMI-1", false, right}}, "eDP-1", 0},
        {"a name is matched exactly",
         {{"eDP-1", true, left}, {"HDMI-1", false, right}},
         "hdmi-1",
         1},
        {"an unknown name chooses as if none",
         {{"eDP-1", true, left}, {"HDMI-1", false, right}},
         "DP-3",
         1},
        {"a clone of the terminal's display is passed over",
         {{"eDP-1", true, left}, {"HDMI-1", false, left}, {"DP-1", false, right}},
         "",
         2},
        {"a span over both is passed over",
         {{"eDP-1", true, left}, {"span", false, left.united(right)}, {"DP-1", false, right}},
         "",
         2},
        {"a clone is better than the terminal's own",
         {{"eDP-1", true, left}, {"HDMI-1", false, left}},
         "",
         1},
        {"none marked primary: the first is the terminal's",
         {{"eDP-1", false, left}, {"HDMI-1", false, right}},
         "",
         1},
        {"of several others the first listed",
         {{"DP-1", false, QRect(-1280, 0, 1280, 1024)},
          {"eDP-1", true, left},
          {"DP-2", false, right}},
         "",
         0},
    };
    for (const Case& each : cases)
        EXPECT_EQ(DisplayPlacement::choose(each.screens, each.wanted), each.chosen) << each.what;
}

// The command line wins over the environment.
TEST(DisplayPlacement, TheNameAskedFor) {
    // The variable may be set on the machine that runs the tests.
    qunsetenv(DisplayPlacement::environmentVariable);
    EXPECT_EQ(DisplayPlacement::wantedName(""), "");
    EXPECT_EQ(DisplayPlacement::wantedName("HDMI-1"), "HDMI-1");
    // The blanks around the name must be trimmed. The change holds for the whole process, so it is
    // undone at the end.
    qputenv(DisplayPlacement::environmentVariable, " DP-2 ");
    EXPECT_EQ(DisplayPlacement::wantedName(""), "DP-2");
    EXPECT_EQ(DisplayPlacement::wantedName("HDMI-1"), "HDMI-1");
    qunsetenv(DisplayPlacement::environmentVariable);
}

}  // namespace
