/*
 * Runs the guest screen inside the test process against a stand: the constructor registers the
 * services, feeds them a launch payload unless the start is unpaired, loads Main.qml and shows its
 * window. Tests then publish contexts through the stand, switch design or size, send clicks and
 * keys, and look up items or grab pictures. Two counters tie this together: one grows with each
 * context change event, the other with each swapped frame, and the waiting methods watch them
 * instead of sleeping for a fixed time. The services live in the global registry, which the
 * destructor empties. RenderContexts supplies the JSON contexts to publish.
 */
#include "guest_screen_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "backend/crash/crash_reporter.h"
#include "brand/app_translates.h"
#include "brand/service_assets.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_debug.h"
#include "brand/service_tavlen_design.h"
#include "brand/translate.h"
#include "common/shown_items.h"
#include "diagnostics/tools_figma.h"
#include "link/amqp/service_rabbit.h"
#include "link/link_bootstrap.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_connection_health.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "shell/error_hooks.h"
#include "support/app_support.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/logger.h"
#include "support/storage/tools_storage.h"
#include "support/tools/tools_navigator.h"
#include "ui/controls/remote_images.h"
#include "ui/order/tools_mapper.h"

namespace {

// Picture addresses of the files point at the stand of the test.
QJsonObject onStand(const StandProcess& stand, QByteArray text) {
    // The replacement works on the raw text before parsing, so it reaches addresses at any depth
    // of the JSON. Files may use either the placeholder or the fixed local address. Text that does
    // not parse gives an empty object.
    const QByteArray base = stand.url(QString()).toString().toUtf8();
    text.replace("{stand}", base);
    text.replace("http://127.0.0.1:18080", base);
    return QJsonDocument::fromJson(text).object();
}

}  // namespace

QString GuestScreenHarness::launchPayloadArgument() {
    return QStringLiteral(
        R"({"connection":{"terminal_id":"pos-terminal-7","component_name":"iiko-front-plugin"},)"
        R"("terminal_info":{"terminal":{"id":"term-7","name":"Касса 7"},)"
        R"("terminal_group":{"id":"group-1","name":"Основной зал"},"restaurant":)"
        R"({"name":"Демо-ресторан","company_name":"ООО Демо","address":"ул. Примерная, 1"}}})");
}

GuestScreenHarness::GuestScreenHarness(StandProcess& stand, QSize size, Start start,
                                       const QJsonObject& configChanges)
    : _stand(stand), _home(std::make_unique<QTemporaryDir>()) {
    // Preferences and the picture cache start empty for every screen.
    qputenv("HOME", _home->path().toUtf8());
    QDir().mkpath(_home->filePath("cache"));
    // Set explicitly because an inherited XDG_CACHE_HOME would win over HOME and lead the cache
    // out of the temporary directory.
    qputenv("XDG_CACHE_HOME", _home->filePath("cache").toUtf8());
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // The start-up of App::init, with the protected store in memory.
    capture = resetRegistryWithCapturingLogger();
    QJsonObject config = stand.configJson();
    // Changes replace whole top-level values: a nested object given here is not merged with the
    // stand's, so it has to be complete.
    for (auto it = configChanges.begin(); it != configChanges.end(); ++it)
        config.insert(it.key(), it.value());
    di.registerSingleton<Config>(std::make_shared<Config>(config));
    syncWait(App::setupDI());
    syncWait(registerLogger(false, std::nullopt, {capture}));
    auto secrets = std::make_shared<MemorySecretStore>();
    const QString ini = _home->filePath("prefs.ini");
    // Registered before the first use of the storage below, since the factory runs on demand. It
    // holds its own share of the secret store and a copy of the path, so neither depends on this
    // constructor's locals.
    di.registerLazySingleton<ToolsStorage>([secrets, ini] {
        return std::make_shared<ToolsStorage>(
            secrets, [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); });
    });
    // The hooks chain to the previous message handler: installed twice they would call
    // themselves.
    static bool hooksInstalled = false;
    if (!hooksInstalled) installErrorHooks();
    hooksInstalled = true;
    syncWait(di.get<ToolsStorage>()->init());
    syncWait(di.get<Translate>()->init());
    syncWait(di.get<ServiceTavlenBuildConfig>()->init());
    syncWait(di.get<ServiceAssets>()->init());
    ToolsMapper::setPluralBonus([](qint64 count) { return AppTranslates::pluralBonus(count); });
    di.get<ServiceAuth>()->init();
    di.get<ServiceDevice>()->init();
    di.get<ServicePayloads>()->init();
    di.get<ServiceTerminals>()->init();
    di.get<ServiceAppContext>();
    di.get<ServiceConnectionHealth>()->init();

    // Both paired starts go through the parser for launch arguments, so the services receive a
    // payload read from text and not one built by hand.
    if (start != Start::unpaired) {
        const auto payload = App::tryParsePayloadData({launchPayloadArgument()});
        if (!payload) throw std::runtime_error("the launch payload does not read");
        RootPayload root;
        root.seconds_left = 1;
        root.payload = *payload;
        di.get<ServicePayloads>()->setData(root);
    }
    di.get<CrashReporter>()->init(di.get<Config>()->crashReportDsn(), 1.0, 1.0);
    di.get<ToolsFigma>()->init();
    di.get<ServiceTavlenDebug>()->setDebugEnabled(true);
    di.get<ServiceTavlenDebug>()->unblock();

    // Subscribed before the link can be started below, so the first context change is counted too.
    _contextSubscription = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [this](const EventAppContextChanged&) { ++_applied; });

    // Here the link is operational before the engine loads, so the views are created against an
    // already working link.
    if (start == Start::linkedBeforeViews) {
        di.get<LinkBootstrap>()->start();
        if (!waitOperational()) throw std::runtime_error("the link did not start before the views");
    }

    // The root window as App::runApp opens it, in a window of the asked size.
    _engine = new QQmlApplicationEngine;
    prepareViewEngine(*_engine);
    _engine->load(QUrl(QStringLiteral("qrc:/GuestScreen/App/Main.qml")));
    if (_engine->rootObjects().isEmpty()) throw std::runtime_error("Main.qml did not load");
    _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().constFirst());
    if (!_window) throw std::runtime_error("Main.qml is not a window");
    // With the window as context the counter grows on the window's thread even if a render thread
    // swaps the frame, so it needs no lock. The connection ends with the window.
    QObject::connect(_window, &QQuickWindow::frameSwapped, _window, [this] { ++_frames; });
    ServiceDisplayScale::follow(di.get<ServiceDisplayScale>(), _window);
    _window->resize(size);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window, 10000))
        throw std::runtime_error("the window was not exposed");
    // Unlike the plain resize above, this call also waits for the scale to follow and for two
    // frames.
    resize(size);
}

GuestScreenHarness::~GuestScreenHarness() {
    // The handler writes to this object, so it is detached first. The engine then takes the window
    // and the views with it while the services they read still exist; the link services are
    // disposed of before the registry is emptied.
    _contextSubscription->unsubscribe();
    delete _engine;
    if (di.isRegistered<ServiceRabbit>()) syncWait(di.get<ServiceRabbit>()->onDispose());
    if (di.isRegistered<ServiceTerminals>()) di.get<ServiceTerminals>()->onDispose();
    di.reset();
}

bool GuestScreenHarness::resize(QSize size) {
    _window->resize(size);
    const auto scale = di.get<ServiceDisplayScale>();
    // The window size alone is not enough, as the content item and the scale follow it separately.
    // The width factor times the default width must give the new width: with a default of 1024, a
    // window 2048 wide needs a factor of 2.
    const bool sized = waitUntil(
        [&] {
            return _window->size() == size && _window->contentItem()->size() == QSizeF(size) &&
                   qFuzzyCompare(scale->w() * scale->defaultSize().width(), size.width());
        },
        5000);
    return sized && waitFrames(2);
}

bool GuestScreenHarness::waitOperational(int timeoutMs) {
    return waitUntil([] { return di.get<ServiceTerminals>()->isOperational(); }, timeoutMs);
}

// Read from the terminals service at each call, so the name follows the current terminal id.
QString GuestScreenHarness::queue() const {
    return di.get<ServiceTerminals>()->terminalId() + QStringLiteral("-guest-screen-app");
}

bool GuestScreenHarness::publish(const QJsonObject& context, int timeoutMs) {
    // Taken before the post, so a change arriving while the post is under way still counts. With 3
    // applied before, the wait ends at 4. Any context change event raises the counter, whoever
    // caused it.
    const int before = _applied;
    const QJsonObject answer = _stand
                                   .post(QStringLiteral("/_stand/publish-context"),
                                         {{"queue", queue()}, {"context", context}})
                                   .toObject();
    // A refusal by the stand returns at once instead of using up the timeout.
    if (!answer.value(QStringLiteral("ok")).toBool()) return false;
    return waitUntil([&] { return _applied > before; }, timeoutMs) && waitFrames(2);
}

// Preset and theme are both set before waiting, so the frames waited for are asked for after the
// complete change.
void GuestScreenHarness::setDesign(const QString& preset, const QString& theme) {
    const auto design = di.get<ServiceTavlenDesign>();
    design->setDesignConfigType(preset);
    design->setDesignConfigColor(theme);
    waitFrames(2);
}

QList<QQuickItem*> GuestScreenHarness::items(const QString& name) const {
    return ShownItems::items(_window, name);
}

QQuickItem* GuestScreenHarness::item(const QString& name) const {
    return ShownItems::item(_window, name);
}

QRectF GuestScreenHarness::windowRect(const QQuickItem* item) const {
    return ShownItems::windowRect(item);
}

bool GuestScreenHarness::isShown(const QQuickItem* item) const {
    return ShownItems::isShown(_window, item);
}

// Several items may share a name; one visible among them is enough, and an unknown name gives
// false.
bool GuestScreenHarness::isShown(const QString& name) const {
    for (const QQuickItem* candidate : items(name))
        if (isShown(candidate)) return true;
    return false;
}

QStringList GuestScreenHarness::shownOf(const QStringList& names) const {
    QStringList shown;
    for (const QString& name : names)
        if (isShown(name)) shown << name;
    return shown;
}

// True means that the click was sent to the middle of the item, not that anything reacted. A
// missing or hidden item gets no click.
bool GuestScreenHarness::tap(const QString& name) {
    const QQuickItem* target = item(name);
    if (!target || !isShown(target)) return false;
    QTest::mouseClick(_window, Qt::LeftButton, {}, windowRect(target).center().toPoint());
    return true;
}

void GuestScreenHarness::typeKeys(const QString& keys) {
    // Keys go to the active window; nothing activates it under a bare X server.
    if (!_window->isActive()) {
        _window->requestActivate();
        (void)QTest::qWaitForWindowActive(_window, 3000);
    }
    // Keys must be Latin-1, since toLatin1 turns other characters into 0. A line feed is sent as
    // Return, so "12\n" presses 1, 2 and Return.
    for (const QChar key : keys) {
        if (key == QLatin1Char('\n'))
            QTest::keyClick(_window, Qt::Key_Return);
        else
            QTest::keyClick(_window, key.toLatin1());
    }
}

QStringList GuestScreenHarness::routes() {
    return di.get<ToolsNavigator>()->routeNames();
}

// Counts from the frames swapped so far: at 10 with a count of 2 it waits for 12. An idle window
// draws nothing and several update calls may merge into one frame, so the condition asks for
// another until the target is reached.
bool GuestScreenHarness::waitFrames(int count, int timeoutMs) {
    const int target = _frames + count;
    _window->update();
    return waitUntil(
        [&] {
            if (_frames < target) _window->update();
            return _frames >= target;
        },
        timeoutMs);
}

QImage GuestScreenHarness::grab() {
    // A fresh frame first, so that changes made just before are in the picture.
    waitFrames(1);
    return _window->grabWindow();
}

QString GuestScreenHarness::save(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(GS_ARTIFACTS_DIR));
    const QString path = QStringLiteral(GS_ARTIFACTS_DIR "/") + name + QStringLiteral(".png");
    // Light compression: a few hundred full HD pictures per run.
    image.save(path, "PNG", 80);
    return path;
}

// Matches the text within captured log lines; an empty list means that no such line was logged
// since this screen was built.
QStringList GuestScreenHarness::unhandledErrors() const {
    return capture->lines.filter(QStringLiteral("Unhandled error"));
}

QJsonObject RenderContexts::scene(const StandProcess& stand, const QString& name) {
    QFile file(QStringLiteral(GS_SOURCE_DIR "/stand/scenario/") + name + QStringLiteral(".json"));
    // An unreadable scene throws with its name, so a mistyped one does not pass as an empty
    // context.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(name.toStdString());
    return onStand(stand, file.readAll());
}

QJsonObject RenderContexts::order(const StandProcess& stand) {
    // The stand serves the client's photo under its own name.
    QByteArray text = fixture("context/order.json");
    text.replace("/images/anna.png", "/images/client.png");
    return onStand(stand, text);
}

// Takes a ready scene and swaps only its order lines, so the other values of the order are not
// recomputed from them. A count of 0 gives an order without lines.
QJsonObject RenderContexts::withLines(const StandProcess& stand, int count) {
    QJsonObject context = scene(stand, QStringLiteral("06-line-coffee"));
    QJsonObject order = context.value("order").toObject();
    QJsonArray lines;
    for (int i = 1; i <= count; ++i) {
        const QString price = QString::number(100 + i % 50) + QStringLiteral(".00");
        lines.append(
            QJsonObject{{"itemType", 1},
                        {"primary", QJsonObject{{"name", QStringLiteral("Позиция %1").arg(i)},
                                                {"quantity", "1"},
                                                {"price", price},
                                                {"cost", price},
                                                {"modifiers", QJsonArray()}}},
                        {"modifiers", QJsonArray()}});
    }
    order.insert("orderItems", lines);
    // The order was taken out as a copy, so without putting it back the context would keep the
    // scene's own lines.
    context.insert("order", order);
    return context;
}
