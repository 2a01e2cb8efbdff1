#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where the screen is told to find the broker; handed out in connect answers as they are.
struct BrokerSettings {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 5672;
    QString user = QStringLiteral("guest");
    QString password = QStringLiteral("guest");
    QString vhost = QStringLiteral("/");
};

struct StandOptions {
    quint16 port = 18080;  // 0 picks any free port
    QString tokenPassword = QStringLiteral("local-stand-pass-1");
    BrokerSettings broker;
    bool exitOnStdinEof = false;
    // Connect answers name a relay of the stand's instead of the broker, so that
    // /_stand/broker can cut the screen's link while the stand keeps publishing.
    bool brokerRelay = false;
    // Play the built-in order scenario to the screen that connects.
    bool scenario = false;
    bool scenarioLoop = true;
    int scenarioStepMs = 4000;
};

// None with a message on a bad command line; the message is the help text for --help.
std::optional<StandOptions> parseStandOptions(const QStringList& arguments, QString* message);
