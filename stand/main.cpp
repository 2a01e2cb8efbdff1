/*
 * Runs the stand as one process: the options are parsed, the services are built on the stack and
 * mounted on one HTTP server, and the event loop serves them until ProcessWatch asks to quit. The
 * publisher, delivery and scenario player form the path to the broker, and ControlApi is handed
 * the services, journal and faults so that tests can reach them. Bad arguments exit with 2 and a
 * failed start with 1.
 */
#include <QCoreApplication>
#include <QHostAddress>
#include <csignal>
#include <cstdio>
#include <memory>

#include "broker_delivery.h"
#include "broker_publisher.h"
#include "control_api.h"
#include "figma_service.h"
#include "images_service.h"
#include "payloads_service.h"
#include "process_watch.h"
#include "scenario_player.h"
#include "sinks.h"
#include "stand_options.h"
#include "stand_server.h"
#include "tcp_proxy.h"
#include "terminals_service.h"
#include "token_service.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gs-stand"));
    // A test that stops reading our output must not kill us with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    QString message;
    const auto options = parseStandOptions(QCoreApplication::arguments(), &message);
    if (!options) {
        // Help and errors both come back as no options plus a message. Help text begins with
        // "Usage", and that alone picks stdout and code 0 over stderr and code 2.
        const bool help = message.startsWith(QStringLiteral("Usage"));
        std::fputs(qPrintable(message + u'\n'), help ? stdout : stderr);
        return help ? 0 : 2;
    }

    TokenService tokens(options->tokenPassword);
    PayloadsService payloads;
    std::unique_ptr<TcpProxy> brokerRelay;
    // Only the screen's copy of the settings is pointed at the relay. The publisher below keeps
    // the real broker address, so cutting the relay leaves the stand's own broker link up.
    BrokerSettings screenBroker = options->broker;
    if (options->brokerRelay) {
        brokerRelay = std::make_unique<TcpProxy>(options->broker.port);
        screenBroker.host = QStringLiteral("127.0.0.1");
        screenBroker.port = brokerRelay->port();
    }
    TerminalsService terminals(screenBroker);
    CrashSink crashes;
    LogSink logs;
    // Connects on first use, so the stand starts (and its HTTP half works) without a broker.
    BrokerPublisher publisher(options->broker);
    BrokerDelivery delivery(publisher, terminals);
    ImagesService images;
    FigmaService figma;
    // The player keeps references to delivery and terminals, so both must be declared before it
    // and die after it.
    ScenarioPlayer scenario(delivery, terminals);

    StandServer server;
    const auto bearer = [&tokens](const StandRequest& request) {
        return tokens.rejectUnlessBearer(request);
    };
    server.mount(QStringLiteral("auth"), &tokens);
    server.mount(QStringLiteral("payloads"), &payloads, bearer);
    server.mount(QStringLiteral("terminals"), &terminals, bearer);
    server.mount(QStringLiteral("api"), &crashes);
    server.mount(QStringLiteral("loki"), &logs);
    server.mount(QStringLiteral("images"), &images);
    server.mount(QStringLiteral("figma"), &figma);
    ControlApi control({server.journal(), server.faults(), tokens, payloads, terminals, crashes,
                        logs, delivery, scenario, brokerRelay.get()});
    server.setControl(&control);

    ProcessWatch watch;
    QObject::connect(&watch, &ProcessWatch::quitRequested, &app, [](const QString& reason) {
        std::fputs(qPrintable(QStringLiteral("gs-stand stopping: ") + reason + u'\n'), stderr);
        QCoreApplication::quit();
    });
    if (!watch.watchSignals()) std::fputs("gs-stand: cannot watch signals\n", stderr);
    if (options->exitOnStdinEof) watch.watchStdinEof();

    const quint16 port = server.listen(QHostAddress::LocalHost, options->port);
    if (port == 0) {
        std::fprintf(stderr, "gs-stand: cannot listen on 127.0.0.1:%u\n", unsigned(options->port));
        return 1;
    }
    std::printf("gs-stand listening on 127.0.0.1:%u\n", unsigned(port));
    std::printf("gs-stand connect code: %s\n", qPrintable(PayloadsService::fixedCode));
    // Stdout is block-buffered when it is a pipe, so without the flush a test waiting for the port
    // would see nothing while exec runs.
    std::fflush(stdout);
    // start() writes this address into the scenes as it loads them, so it has to be set first,
    // with the actual port and not the requested one, which may be 0.
    scenario.setStandBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    if (options->scenario) {
        QString error;
        ScenarioPlayer::Settings settings;
        settings.loop = options->scenarioLoop;
        settings.stepMs = options->scenarioStepMs;
        if (!scenario.start(settings, &error)) {
            std::fprintf(stderr, "gs-stand: %s\n", qPrintable(error));
            return 1;
        }
    }
    return QCoreApplication::exec();
}
