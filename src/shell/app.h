#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <chrono>
#include <memory>

#include "backend/models/terminal_models.h"
#include "support/config.h"

class QQuickWindow;

// The start-up spine: registry, hooks, storage, services, then the root window.
class App {
public:
    // `screen`: the display asked for on the command line, or none.
    static QCoro::Task<void> start(std::shared_ptr<Config> config, QStringList args,
                                   QString screen = {});
    static QCoro::Task<void> init(std::shared_ptr<Config> config);
    static QCoro::Task<void> setupDI();
    // The pairing payload given on the command line (the program's path excluded),
    // or none; a bad one is logged and ignored.
    static std::optional<PayloadData> tryParsePayloadData(const QStringList& args);

    // The launch payload read by start ("startPayloadData" on the debug views).
    static const std::optional<PayloadData>& startPayloadData() { return _startPayloadData; }

    // The root window once the application runs, else null.
    static QQuickWindow* rootWindow();

private:
    // The views' types load on the engine's own thread while the services start.
    static void beginLoadingViews();
    static QCoro::Task<void> runApp();
    static constexpr std::chrono::seconds recheckRendererAfter{10};
    static void startCrashReporting();

    static inline std::optional<PayloadData> _startPayloadData;
    static inline QString _screen;
};
