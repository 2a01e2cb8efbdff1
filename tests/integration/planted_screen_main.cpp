// The guest screen as shipped, with the product file a test wrote: the resource compiled
// into the program is swapped for GS_PLANTED_PRODUCT_RCC (a binary resource holding
// /product/config.json) before the program's own main runs.
#include <QCoreApplication>
#include <QResource>
#include <QTimer>
#include <cstdio>

#define main guestScreenMain
#include "../../app/main.cpp"
#undef main

#include "diagnostics/service_log_sender.h"
#include "support/di/registry.h"

namespace {

// Shipping waits minutes between pushes; a test cannot, so it asks for a period of its own
// (GS_PLANTED_LOG_PUSH_MS) and the same sender pushes on it.
void pushLogsOften() {
    const int ms = qEnvironmentVariableIntValue("GS_PLANTED_LOG_PUSH_MS");
    if (ms <= 0) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (di.isCreated<ServiceLogSender>()) runDetached(di.get<ServiceLogSender>()->sendLogs());
    });
    timer->start(ms);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(pushLogsOften)

int main(int argc, char* argv[]) {
    Q_CLEANUP_RESOURCE(product_config);
    const QString planted = qEnvironmentVariable("GS_PLANTED_PRODUCT_RCC");
    if (!QResource::registerResource(planted)) {
        std::fprintf(stderr, "planted screen: cannot load %s\n", qPrintable(planted));
        return 3;
    }
    return guestScreenMain(argc, argv);
}
