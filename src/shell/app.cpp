#include "app.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>

#include "app_support.h"
#include "di/registry.h"
#include "error_hooks.h"
#include "logging/log.h"

Q_IMPORT_QML_PLUGIN(GuestScreen_UiPlugin)

namespace {

// Lives until the process ends, like every service.
QQmlApplicationEngine* engine = nullptr;

}  // namespace

QCoro::Task<void> App::start(std::shared_ptr<Config> config, QStringList args) {
    Q_UNUSED(args);  // the launch payload is read from here once the pairing exists
    co_await init(std::move(config));
    runApp();
}

QCoro::Task<void> App::init(std::shared_ptr<Config> config) {
    AppSupport::color_flushbar_message = QColor(0x8F, 0xC0, 0x56);
    di.registerSingleton<Config>(std::move(config));
    co_await setupDI();
    installErrorHooks();
    // Landscape only and the system-bar style concern mobile platforms; a desktop
    // window has neither.
    co_await AppSupport::init();
}

QCoro::Task<void> App::setupDI() {
    // The log shipping output joins the list once it exists.
    co_await setupSupportDI({});
}

void App::runApp() {
    engine = new QQmlApplicationEngine;
    engine->load(QUrl(QStringLiteral("qrc:/GuestScreen/Ui/Main.qml")));
    auto* window = rootWindow();
    if (!window) {
        logE(QStringLiteral("Root window failed to load"));
        return;
    }
    if (const QScreen* screen = window->screen();
        screen && screen->size().height() > screen->size().width())
        logW(QStringLiteral("Screen is portrait, the guest screen is designed for landscape"));
    window->showFullScreen();
}

QQuickWindow* App::rootWindow() {
    if (!engine || engine->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
}
