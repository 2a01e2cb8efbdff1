/*
 * Turns the arguments into a CommandLine value without printing or exiting; acting on the action
 * and its text is left to the caller. The program's own options are read, Qt's are accepted and
 * ignored, and the remaining words become the payload. A parse error returns at once, with payload
 * and screen left empty.
 */
#include "shell/command_line.h"

#include <QCommandLineParser>

#include "support/build_version.h"

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The guest screen: shows the guest the POS terminal's open order, live, on a second "
        "display.\nPair it with a connect code on the screen, or pass the pairing payload."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("Show on the display of this name (as `xrandr --listmonitors` lists "
                       "them); also taken from GUEST_SCREEN_DISPLAY. By default a display "
                       "that is not the primary one."),
        QStringLiteral("name"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(screen);
    // Qt's own options ("-platform offscreen") pass through to the toolkit.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Undeclared, these would be parse errors. Declaring a value makes the parser consume the next
    // word, so in "-platform offscreen" the word offscreen does not end up in the payload.
    for (const char* name : {"platform", "plugin", "qwindowgeometry", "display", "session"}) {
        QCommandLineOption passed(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        passed.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(passed);
    }
    // Takes no value, so it is declared apart from the loop; otherwise it would swallow the word
    // after it.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
    parser.addPositionalArgument(QStringLiteral("payload"),
                                 QStringLiteral("The pairing payload, a JSON object (optional)."),
                                 QStringLiteral("[payload]"));

    CommandLine result;
    // The parser wants the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("guest-screen")} + arguments)) {
        result.action = Action::error;
        result.text = parser.errorText();
        return result;
    }
    // Help wins when both help and version are given.
    if (parser.isSet(help)) {
        result.action = Action::help;
        // The parser names the running executable, or none before the application object
        // exists: the help names the program.
        result.text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // Replaces the text between "Usage: " and the next space. In "Usage: app [options]" the
        // name starts at 7 and the space is at 10, so 3 characters are replaced.
        result.text.replace(usage.size(),
                            result.text.indexOf(QLatin1Char(' '), usage.size()) - usage.size(),
                            QStringLiteral("guest-screen"));
    } else if (parser.isSet(version)) {
        result.action = Action::version;
        result.text = QStringLiteral("guest-screen ") + BuildVersion::text() + QLatin1Char('\n');
    }
    result.payload = parser.positionalArguments();
    // Empty when the option was not given, which lets DisplayPlacement::wantedName fall back to
    // the environment.
    result.screen = parser.value(screen);
    return result;
}
