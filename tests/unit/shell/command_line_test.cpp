/*
 * Feeds argument lists to CommandLine::parse and checks the action, payload, text and screen name
 * it answers with. The lists hold no program name, so an empty one is a plain start. A mistake
 * comes back as an action with a text, like help and version do, and the caller decides what to do
 * with it. Both tests walk a table whose rows do not depend on each other.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsPayloadAndMistakes) {
    struct Case {
        QStringList arguments;
        Action action;
        QStringList payload;
        // A fragment of the text, so the words around it may change without touching the table.
        QString textContains;
    };
    // An option that takes a value uses up the argument after it: "-platform offscreen {}" leaves
    // "{}" as payload, while "-platform" at the end of the list is an error.
    const Case cases[] = {
        {{}, Action::run, {}, ""},
        {{R"({"seconds_left":1})"}, Action::run, {R"({"seconds_left":1})"}, ""},
        // A payload the shell split at its spaces stays in order.
        {{R"({"a":)", R"(1})"}, Action::run, {R"({"a":)", R"(1})"}, ""},
        // The toolkit's own options pass through and are not part of the payload.
        {{"-platform", "offscreen", "{}"}, Action::run, {"{}"}, ""},
        {{"--help"}, Action::help, {}, "--version"},
        {{"-h"}, Action::help, {}, "Usage: guest-screen [options] [payload]"},
        {{"--version"}, Action::version, {}, "guest-screen 0.1.0"},
        {{"-v"}, Action::version, {}, "guest-screen 0.1.0"},
        {{"--fullscreen"}, Action::error, {}, "Unknown option 'fullscreen'"},
        {{"-platform"}, Action::error, {}, "Missing value after '-platform'"},
    };
    for (const Case& each : cases) {
        const CommandLine parsed = CommandLine::parse(each.arguments);
        // The joined arguments tell which row failed.
        const std::string name = each.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.action, each.action) << name;
        EXPECT_EQ(parsed.payload, each.payload) << name;
        EXPECT_TRUE(parsed.text.contains(each.textContains))
            << name << ": " << parsed.text.toStdString();
    }
    // Qt's options are not advertised.
    EXPECT_FALSE(CommandLine::parse({"--help"}).text.contains("qwindowgeometry"));
}

TEST(CommandLine, TheDisplayByName) {
    struct Case {
        QStringList arguments;
        Action action;
        QString screen;
        QStringList payload;
    };
    // The name may follow as its own argument or after "=". In both forms it must be gone from the
    // payload, which is why each row states the payload too.
    const Case cases[] = {
        {{}, Action::run, "", {}},
        {{"--screen", "HDMI-1"}, Action::run, "HDMI-1", {}},
        {{"--screen=DP-2", "{}"}, Action::run, "DP-2", {"{}"}},
        // Like the toolkit's own options, with one dash.
        {{"-screen", "HDMI-1", "-platform", "xcb"}, Action::run, "HDMI-1", {}},
        {{"--screen"}, Action::error, "", {}},
    };
    for (const Case& each : cases) {
        const CommandLine parsed = CommandLine::parse(each.arguments);
        const std::string name = each.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.action, each.action) << name;
        EXPECT_EQ(parsed.screen, each.screen) << name;
        EXPECT_EQ(parsed.payload, each.payload) << name;
    }
    const QString help = CommandLine::parse({"--help"}).text;
    // Help has to mention both ways to name the display, the option and the environment variable.
    EXPECT_TRUE(help.contains("--screen <name>")) << help.toStdString();
    EXPECT_TRUE(help.contains("GUEST_SCREEN_DISPLAY")) << help.toStdString();
}

}  // namespace
