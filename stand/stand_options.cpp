/*
 * Turns the command line into StandOptions, or into a message for the caller to print. Option
 * defaults come from a default StandOptions, so value() returns them when an option is not given.
 * Parse errors, help, stray arguments, ports and the scenario step are checked in that order, and
 * the first that applies ends the call with no options.
 */
#include "stand_options.h"

#include <QCommandLineParser>

namespace {

std::optional<quint16> portValue(const QString& text) {
    bool ok = false;
    // Fails on empty or non-numeric text and on a negative number.
    const uint value = text.toUInt(&ok);
    // Checked before the cast, which keeps 16 bits: 65536 would otherwise turn into 0, the value
    // that asks for a free HTTP port.
    if (!ok || value > 65535) return std::nullopt;
    return static_cast<quint16>(value);
}

}  // namespace

// The message is written only when no options are returned, and its pointer must not be null. The
// arguments begin with the program name, as QCoreApplication::arguments() gives them.
std::optional<StandOptions> parseStandOptions(const QStringList& arguments, QString* message) {
    StandOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stands in for the guest screen's back end on 127.0.0.1."));
    const QCommandLineOption help({"h", "help"}, QStringLiteral("Show this help."));
    const QCommandLineOption port("port", QStringLiteral("HTTP port; 0 picks a free one."),
                                  QStringLiteral("N"), QString::number(options.port));
    const QCommandLineOption tokenPassword("token-password",
                                           QStringLiteral("Password of the token user."),
                                           QStringLiteral("P"), options.tokenPassword);
    const QCommandLineOption brokerHost("broker-host", QStringLiteral("Broker host."),
                                        QStringLiteral("H"), options.broker.host);
    const QCommandLineOption brokerPort("broker-port", QStringLiteral("Broker port."),
                                        QStringLiteral("N"), QString::number(options.broker.port));
    const QCommandLineOption brokerUser("broker-user", QStringLiteral("Broker user."),
                                        QStringLiteral("U"), options.broker.user);
    const QCommandLineOption brokerPassword("broker-password", QStringLiteral("Broker password."),
                                            QStringLiteral("P"), options.broker.password);
    const QCommandLineOption brokerVhost("broker-vhost", QStringLiteral("Broker virtual host."),
                                         QStringLiteral("V"), options.broker.vhost);
    const QCommandLineOption brokerRelay(
        "broker-relay",
        QStringLiteral("Hand out a relay to the broker in connect answers; POST /_stand/broker "
                       "{\"cut\": true} then cuts the screen's broker link."));
    const QCommandLineOption exitOnEof("exit-on-stdin-eof",
                                       QStringLiteral("Quit when standard input closes."));
    const QCommandLineOption scenario(
        "scenario",
        QStringLiteral("Play the order scenario in a loop to the screen that connects."));
    const QCommandLineOption scenarioOnce(
        "scenario-once", QStringLiteral("Play the order scenario once (implies --scenario)."));
    const QCommandLineOption scenarioStep(
        "scenario-step-ms", QStringLiteral("Time each scene stays on screen."),
        QStringLiteral("MS"), QString::number(options.scenarioStepMs));
    parser.addOptions({help, port, tokenPassword, brokerHost, brokerPort, brokerUser,
                       brokerPassword, brokerVhost, brokerRelay, exitOnEof, scenario, scenarioOnce,
                       scenarioStep});

    // parse() reports errors where process() would end the program, so printing and the exit code
    // stay with main.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return std::nullopt;
    }
    // The caller tells help from an error by the word the text begins with, "Usage".
    if (parser.isSet(help)) {
        *message = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }
    const auto httpPort = portValue(parser.value(port));
    const auto amqpPort = portValue(parser.value(brokerPort));
    if (!httpPort || !amqpPort) {
        *message = QStringLiteral("a port is a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = *httpPort;
    options.tokenPassword = parser.value(tokenPassword);
    // The values follow the member order of the broker settings: host, port, user, password,
    // vhost.
    options.broker = {parser.value(brokerHost), *amqpPort, parser.value(brokerUser),
                      parser.value(brokerPassword), parser.value(brokerVhost)};
    options.exitOnStdinEof = parser.isSet(exitOnEof);
    options.brokerRelay = parser.isSet(brokerRelay);
    bool stepOk = false;
    options.scenarioStepMs = parser.value(scenarioStep).toInt(&stepOk);
    // 50 is also ScenarioPlayer::minStepMs, to which the player quietly raises a smaller step.
    // Here such a step is refused, so the two numbers should stay equal.
    if (!stepOk || options.scenarioStepMs < 50) {
        *message = QStringLiteral("--scenario-step-ms is a number of at least 50");
        return std::nullopt;
    }
    options.scenario = parser.isSet(scenario) || parser.isSet(scenarioOnce);
    // --scenario-once wins when both are given. With neither, the loop flag is true, but main
    // reads it only when scenario is set.
    options.scenarioLoop = !parser.isSet(scenarioOnce);
    return options;
}
