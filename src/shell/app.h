#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <memory>

#include "config.h"

class QQuickWindow;

// The start-up spine: registry, hooks, storage, services, then the root window.
class App {
public:
    static QCoro::Task<void> start(std::shared_ptr<Config> config, QStringList args);
    static QCoro::Task<void> init(std::shared_ptr<Config> config);
    static QCoro::Task<void> setupDI();

    // The root window once the application runs, else null.
    static QQuickWindow* rootWindow();

private:
    static void runApp();
};
