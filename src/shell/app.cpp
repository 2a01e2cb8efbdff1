/*
 * Brings the program up: services into the registry, then the terminal link, then the root window.
 * start() sets the main view loading before it awaits init(), and init() yields between its steps,
 * so both advance on one event loop. runApp() waits for the view and creates the window from it.
 * The steps share the file-level engine, mainView and root, so beginLoadingViews() has to come
 * before runApp(). An exception out of init() ends the start with a failure notice, and neither
 * the link nor the window is begun.
 */
#include "shell/app.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include "backend/api/rest_clients.h"
#include "backend/crash/crash_reporter.h"
#include "backend/crash/crash_route_observer.h"
#include "brand/app_translates.h"
#include "brand/brand_assets_setup.h"
#include "brand/brand_setup.h"
#include "brand/service_assets.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_debug.h"
#include "brand/translate.h"
#include "diagnostics/service_log_sender.h"
#include "diagnostics/tools_figma.h"
#include "link/amqp/ping_task_handler.h"
#include "link/amqp/service_rabbit.h"
#include "link/link_bootstrap.h"
#include "link/ping_validation.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "link/stale_link_guard.h"
#include "shell/display_placement.h"
#include "shell/error_hooks.h"
#include "shell/memory_give_back.h"
#include "shell/native_crash.h"
#include "shell/platform/freed_memory.h"
#include "shell/platform/screen_keep_awake.h"
#include "shell/pointer_auto_hide.h"
#include "shell/renderer_choice.h"
#include "shell/sliced_creation.h"
#include "shell/startup_failure.h"
#include "support/app_support.h"
#include "support/async/async_primitives.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/logging/logger.h"
#include "support/storage/keychain_secret_store.h"
#include "support/storage/tools_storage.h"
#include "support/tools/tools_navigator.h"
#include "ui/controls/design_bridge.h"
#include "ui/controls/remote_images.h"
#include "ui/debug/debug_routes.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/dialogs/settings_pin_dialog.h"
#include "ui/order/tools_mapper.h"
#include "ui/promo/service_dish_images.h"

// A statically linked QML plugin needs a reference from the program. Without its line here the
// linker may drop it, and an import of that module then fails at run time, not at build time.
Q_IMPORT_QML_PLUGIN(GuestScreen_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_OrderPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_GreetingPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_PromoPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_DebugPlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_HomePlugin)
Q_IMPORT_QML_PLUGIN(GuestScreen_AppPlugin)

namespace {

// Live until the process ends, like every service.
QQmlApplicationEngine* engine = nullptr;
// Owned by the engine, its parent; made by beginLoadingViews() and awaited by runApp().
QQmlComponent* mainView = nullptr;
QQuickWindow* root = nullptr;

}  // namespace

QCoro::Task<void> App::start(std::shared_ptr<Config> config, QStringList args, QString screen) {
    // Kept for runApp(), which turns it into a display name once there is a window to place.
    _screen = screen;
    // The stored pairing is read while the services start and the views load.
    KeychainSecretStore::startAhead();
    beginLoadingViews();
    // Needed by the first view; asked for before the views are made (the design bridge).
    registerFallbackFontsAhead();
    std::exception_ptr failure;
    // Only init() is guarded. An exception from a later step leaves through this task to whoever
    // awaits it.
    try {
        co_await init(std::move(config));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        fallbackFontFamily();  // the worker registering the fonts is done before the end
        // The operator must see that the screen did not start, and where to look.
        StartupFailure::show(failure);
        co_return;
    }
    // Applied after ServicePayloads::init() and before LinkBootstrap starts, so the first run
    // already sees the pairing from the command line. Without one, the data that init() left in
    // the service stays in force.
    _startPayloadData = tryParsePayloadData(args);
    if (_startPayloadData) {
        RootPayload root;
        root.seconds_left = 1;
        root.payload = *_startPayloadData;
        di.get<ServicePayloads>()->setData(root);
        di.get<ServicePayloads>()->launchData = _startPayloadData;
    }
    startCrashReporting();
    runDetached(NativeCrash::reportPrevious());
    // Debugging follows the stored switch from here on; the home screen turns it off.
    di.get<ServiceTavlenDebug>()->setDebugEnabled(true);
    di.get<ServiceTavlenDebug>()->unblock();
    // The stored pairing is read and the terminal called while the views load.
    di.get<LinkBootstrap>()->start();
    // The link's first run is not awaited: a slow or failed connection does not hold the window
    // back, and its outcome stays in LinkBootstrap for firstOutcome().
    co_await runApp();
}

QCoro::Task<void> App::init(std::shared_ptr<Config> config) {
    AppSupport::color_flushbar_message = QColor(0x8F, 0xC0, 0x56);
    // Has to precede setupDI(), which reads the base addresses from Config while it registers the
    // REST clients.
    di.registerSingleton<Config>(std::move(config));
    co_await setupDI();
    installErrorHooks();
    // Landscape only and the system-bar style concern mobile platforms; a desktop
    // window has neither.
    AppSupport::init();
    // The log file, when support staff switched it on, from the first lines on.
    co_await updateLogger(di.get<ServiceTavlenDebug>()->isSavedLogsInFile());
    // The views' loader waits on this loop at each module it opens: between the steps it
    // gets its turn.
    co_await YieldToEventLoop{};
    // This step and the awaited ones below are part of the start: if one throws, start() shows the
    // failure and no window is made.
    co_await di.get<Translate>()->init();
    co_await YieldToEventLoop{};
    co_await di.get<ServiceTavlenBuildConfig>()->init();
    co_await YieldToEventLoop{};
    co_await di.get<ServiceAssets>()->init();
    co_await YieldToEventLoop{};
    di.get<ToolsFigma>()->init();
    ToolsMapper::setPluralBonus([](qint64 count) { return AppTranslates::pluralBonus(count); });
    // Detached, so that a slow protected store does not delay the services after it.
    // LinkBootstrap::run() awaits restore() again before it looks at the tokens, and that call
    // completes at once when the work is done.
    runDetached(di.get<ServiceAuth>()->restore());
    di.get<ServiceDevice>()->init();
    // Runs to its end here, so the launch payload that start() sets later is not overwritten by
    // it.
    di.get<ServicePayloads>()->init();
    runDetached(di.get<ServiceTerminals>()->restore());
    // Exist before any message arrives.
    di.get<ServiceAppContext>();
    di.get<StaleLinkGuard>();
    di.get<ServiceConnectionHealth>()->init();
}

void App::startCrashReporting() {
    auto reporter = di.get<CrashReporter>();
    reporter->init(di.get<Config>()->crashReportDsn(), 1.0, 1.0);
    // The hook holds its own shared pointer, which keeps the reporter alive for as long as the
    // hook is installed.
    setUnhandledErrorReporter([reporter](const QString& error, const QString& trace) {
        reporter->captureException(QStringLiteral("UnhandledError"), error, trace);
    });
}

std::optional<PayloadData> App::tryParsePayloadData(const QStringList& args) {
    logI(QStringLiteral("tryParsePayloadData in args [") + args.join(QStringLiteral(", ")) +
         QLatin1Char(']'));
    if (args.isEmpty()) {
        logI(QStringLiteral("Args is empty skip"));
        return std::nullopt;
    }
    try {
        // The shell may have split the JSON at its spaces, so the pieces are joined again: the
        // arguments {"a": and 1} give {"a": 1}. A run of several unquoted spaces comes back as
        // one.
        const QJsonObject object = JsonReader::parseObject(args.join(QLatin1Char(' ')).toUtf8());
        // Serialised again for the log only; the payload is built from the object. Both log lines
        // carry the same text, and the second one tells that fromJson() accepted it.
        const QString json =
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        logI(QStringLiteral("step1 json ") + json);
        PayloadData payload = PayloadData::fromJson(object);
        logI(QStringLiteral("step2 payload ") + json);
        return payload;
    } catch (const std::exception& error) {
        // An unusable argument counts as no payload: the start goes on as if none had been given.
        logE(QStringLiteral("Error parse args"), error);
        return std::nullopt;
    }
}

namespace {

std::vector<std::shared_ptr<LogOutput>> shippingOutputs() {
    // The output gets a lookup, not the service itself, so building the outputs does not create
    // the sender. Null stands for a sender that is not registered.
    return {std::make_shared<LogSenderOutput>([]() -> std::shared_ptr<ServiceLogSender> {
        return di.isRegistered<ServiceLogSender>() ? di.get<ServiceLogSender>() : nullptr;
    })};
}

}  // namespace

// The factories run at the first get(), not here, so a service may be registered ahead of those
// its factory asks for. What is read directly, like Config below, must already be there.
QCoro::Task<void> App::setupDI() {
    // Registered before the logger, whose shipping output feeds it.
    di.registerLazySingleton<ServiceLogSender>([] { return std::make_shared<ServiceLogSender>(); });
    co_await setupSupportDI(shippingOutputs());
    setupBrandDI();
    setupBrandAssetsDI();
    di.registerLazySingleton<CrashReporter>([] { return std::make_shared<CrashReporter>(); });
    di.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    // An alias, not a second object: code that knows only SessionTokens reads and clears the same
    // token pair that ServiceAuth holds.
    di.registerLazySingleton<SessionTokens>([] { return di.get<ServiceAuth>(); });
    di.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    di.registerLazySingleton<ServiceAppContext>(
        [] { return std::make_shared<ServiceAppContext>(); });
    di.registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    di.registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
    di.registerLazySingleton<ServiceConnectionHealth>(
        [] { return std::make_shared<ServiceConnectionHealth>(); });
    di.registerLazySingleton<ServiceRabbit>([] { return std::make_shared<ServiceRabbit>(); });
    // The window is one validation period plus the ping's 10 s. With a period of 5 minutes the
    // order counts as stale after 5 minutes 10 seconds of a link that is down, which leaves a ping
    // sent at the end of the period time to come back.
    di.registerLazySingleton<StaleLinkGuard>([] {
        return std::make_shared<StaleLinkGuard>(di.get<Config>()->subscriptionPeriod() +
                                                PingValidation::taskTimeout);
    });
    di.registerLazySingleton<PingTaskHandler>([] { return std::make_shared<PingTaskHandler>(); });
    di.registerLazySingleton<LinkBootstrap>([] { return std::make_shared<LinkBootstrap>(); });
    di.registerLazySingleton<AlertPresenter>([] { return std::make_shared<AlertPresenter>(); });
    di.registerLazySingleton<DebugScreens>([] { return std::make_shared<DebugRoutes>(); });
    di.registerLazySingleton<ToolsFigma>([] { return std::make_shared<ToolsFigma>(); });
    di.registerLazySingleton<SettingsPinDialog>(
        [] { return std::make_shared<SettingsPinDialog>(); });
    // The same instance as AlertPresenter, under the interface that lower layers ask for.
    di.registerLazySingleton<ErrorAlertPresenter>([] { return di.get<AlertPresenter>(); });
    // The stored value is read once, when the service is first asked for.
    di.registerLazySingleton<ServiceDishImages>([] {
        return std::make_shared<ServiceDishImages>(
            di.get<ToolsStorage>()->getStringNullable(ServiceDishImages::keyConcurrentFetches));
    });
    const auto config = di.get<Config>();
    // The address is copied into the factory now, so creating the client later does not go back to
    // Config.
    di.registerLazySingleton<AuthRestClient>(
        [url = config->authBaseUrl()] { return std::make_shared<AuthRestClient>(url); });
    di.registerLazySingleton<PayloadsRestClient>(
        [url = config->payloadsBaseUrl()] { return std::make_shared<PayloadsRestClient>(url); });
    // One clock for the whole program: the terminals client below is handed this instance, and
    // others that ask the registry share it.
    di.registerLazySingleton<BackendClock>([] { return std::make_shared<BackendClock>(); });
    di.registerLazySingleton<TerminalsRestClient>([url = config->terminalsBaseUrl()] {
        return std::make_shared<TerminalsRestClient>(url, HttpClient::Options{},
                                                     di.get<BackendClock>());
    });
}

void App::beginLoadingViews() {
    engine = new QQmlApplicationEngine;
    prepareViewEngine(*engine);
    SlicedCreation::install(*engine);
    // The constructor already begins loading, so the engine must be fully prepared by the lines
    // above. Asynchronous mode needs the event loop to run before the status changes.
    mainView = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/GuestScreen/App/Main.qml")),
                                 QQmlComponent::Asynchronous, engine);
}

QCoro::Task<void> App::runApp() {
    if (const QString renderer = RendererChoice::description(); !renderer.isEmpty()) logI(renderer);
    observeRoutesForCrashReports(*di.get<ToolsNavigator>());
    // The window takes the primary display's size as it is made: made at the reference
    // scale first, every text would be matched to its fonts and laid out twice.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        di.get<ServiceDisplayScale>()->init(screen);
    DesignBridge::prepareForNextEngine();
    while (mainView->isLoading()) co_await qCoro(mainView, &QQmlComponent::statusChanged);
    // The wait above tests the state first: loading may have ended during init(), and a bare wait
    // for statusChanged would then not return. The cast leaves root null when the result is no
    // window, and the rest of the setup is skipped.
    root = qobject_cast<QQuickWindow*>(co_await SlicedCreation::create(*mainView));
    // Shipping starts with the home screen; until now events only accumulated.
    di.get<ServiceLogSender>()->init();
    auto* window = root;
    if (!window) co_return;
    // Only a warning, the start goes on: 1080 by 1920 is logged, 1920 by 1080 and a square screen
    // are not.
    if (const QScreen* screen = window->screen();
        screen && screen->size().height() > screen->size().width())
        logW(QStringLiteral("Screen is portrait, the guest screen is designed for landscape"));
    ServiceDisplayScale::follow(di.get<ServiceDisplayScale>(), window);
    new PointerAutoHide(window);
    new MemoryGiveBack(FreedMemory::giveBack, MemoryGiveBack::defaultDelay, window);
    new DisplayPlacement(window, DisplayPlacement::wantedName(_screen));
    // Guests only look: the display must not blank. Released as the program quits.
    auto keepAwake = std::make_shared<ScreenKeepAwake>(QCoreApplication::applicationName(),
                                                       QStringLiteral("Shows the open order"));
    // The connection's copy is the one that lasts once this coroutine ends, so it keeps the
    // display awake until the reset. The lambda is mutable because reset() changes its captured
    // pointer.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                     [keepAwake]() mutable { keepAwake.reset(); });
    // The device trusted for this start is checked once the screen has settled.
    QTimer::singleShot(recheckRendererAfter, window, [] {
        // The window is the timer's context: if it is destroyed earlier, this does not run.
        if (const QString change = RendererChoice::recheck(); !change.isEmpty()) logW(change);
    });
}

// Null until runApp() has created the window, and after a start that failed, so callers must
// check.
QQuickWindow* App::rootWindow() {
    return root;
}
