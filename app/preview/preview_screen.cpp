/*
 * Runs the guest screen's services and root view offscreen, with sample data in place of a live
 * terminal. The constructor fills the global registry with the services, opens the log and loads
 * preferences and texts; open() then starts the services, loads the view and, once the window is
 * exposed, hands animations and change marks to the preview's clock. After that a picture is made
 * by changing design, context or size, calling settle() and then grab(). Coroutine start-up steps
 * are turned into blocking calls by wait(), and conditions on the window or its pictures are
 * polled by untilTrue() with a time limit.
 */
#include "preview_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QThread>
#include <chrono>
#include <cstdio>

#include "brand/app_translates.h"
#include "brand/asset_bundle.h"
#include "brand/service_assets.h"
#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_debug.h"
#include "brand/service_tavlen_design.h"
#include "brand/translate.h"
#include "link/link_bootstrap.h"
#include "link/service_app_context.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "link/stale_link_guard.h"
#include "preview_clock.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "shell/error_hooks.h"
#include "support/di/registry.h"
#include "support/logging/logger.h"
#include "support/storage/secret_store.h"
#include "support/storage/tools_storage.h"
#include "support/tools/tools_navigator.h"
#include "ui/controls/picture_readiness.h"
#include "ui/controls/remote_images.h"
#include "ui/order/change_marks.h"
#include "ui/order/tools_mapper.h"

namespace {

// The only host of the sample pictures; every other address fails, as a dead server would.
const QString picturesHost = QStringLiteral("pictures.preview.invalid");

// Only the last segment of the address counts: a path of /menu/soup.png on the sample host opens
// :/preview/pictures/soup.png. Another host or a missing file gives nullopt.
std::optional<QByteArray> samplePicture(const QUrl& url) {
    if (url.host() != picturesHost) return std::nullopt;
    QFile file(QStringLiteral(":/preview/pictures/") + url.fileName());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Secrets of one run, kept nowhere: the preview must not touch the user's keyring.
class RunSecrets : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Checked apart from the value, so that a stored empty string is told from a key never
        // written.
        if (!_values.contains(key)) co_return std::nullopt;
        co_return _values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        _values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        _values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> _values;
};

// No live link to start: the contexts come from the preview.
class NoLinkBootstrap : public LinkBootstrap {
public:
    // Completes at once with a finished state, so awaiting it never waits for a connection.
    QCoro::Task<Result> run() override { co_return Result{Outcome::alreadyOperational, {}}; }
};

// Runs the event loop until the task is done. A step that fails is reported and the
// preview goes on with what it has, as the program itself would.
void wait(QCoro::Task<void> task, const char* what) {
    bool done = false;
    QString failure;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps those in
    // its own frame. The two references point at locals of wait(), which stay alive because the
    // loop below does not leave before the flag is set.
    auto runner = [](QCoro::Task<void> inner, bool& flag, QString& error) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (const std::exception& caught) {
            error = QString::fromUtf8(caught.what());
        }
        flag = true;
    };
    auto running = runner(std::move(task), done, failure);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!failure.isEmpty())
        std::fprintf(stderr, "guest-screen-preview: %s: %s\n", what, qPrintable(failure));
}

// The condition is tested before the clock, so one that already holds returns true without running
// any events. The short sleep keeps the polling from taking a whole processor core.
bool untilTrue(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Walks depth first, a parent before its children and siblings in order, so the last entry is the
// latest match in the tree. An item that does not match still has its children searched.
void collectNamed(QQuickItem* item, const QString& prefix, QList<QQuickItem*>& found) {
    if (item->isVisible() && item->objectName().startsWith(prefix)) found.append(item);
    for (QQuickItem* child : item->childItems()) collectNamed(child, prefix, found);
}

}  // namespace

PreviewScreen::PreviewScreen(const QString& home, const QString& assetsRoot,
                             std::shared_ptr<LogOutput> log)
    : _clock(std::make_unique<PreviewClock>()) {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The start-up of App::init, with nothing kept outside `home`.
    di.registerSingleton<Config>(std::make_shared<ConfigProduct>());
    wait(App::setupDI(), "services");
    wait(registerLogger(false, std::nullopt, {std::move(log)}), "log");
    const QString ini = QDir(home).filePath(QStringLiteral("prefs.ini"));
    // Both lambdas copy the path, as they may run after the constructor's local is gone.
    di.registerLazySingleton<ToolsStorage>([ini] {
        return std::make_shared<ToolsStorage>(std::make_shared<RunSecrets>(), [ini] {
            return std::make_unique<QSettings>(ini, QSettings::IniFormat);
        });
    });
    di.registerSingleton<AssetBundle>(std::make_shared<AssetBundle>(assetsRoot));
    di.registerLazySingleton<LinkBootstrap>([] { return std::make_shared<NoLinkBootstrap>(); });
    // The order never counts as out of date in a preview.
    di.registerLazySingleton<StaleLinkGuard>(
        [] { return std::make_shared<StaleLinkGuard>(std::chrono::hours(24 * 365)); });
    installErrorHooks();
    wait(di.get<ToolsStorage>()->init(), "preferences");
    wait(di.get<Translate>()->init(), "texts (assets/translate.txt)");
}

// The mark clock is cleared first because its lambda holds a bare pointer to _clock. The engine
// goes next, taking the root window with it, while _clock still exists; members are destroyed only
// after this body.
PreviewScreen::~PreviewScreen() {
    ChangeMarks::setClock({});
    delete _engine;
    di.get<ServiceTerminals>()->onDispose();
}

void PreviewScreen::acceptBuildConfig(const BuildConfig& config) {
    di.get<ServiceTavlenBuildConfig>()->setBuildConfig(config);
}

// Call it once per object, before any method that uses the window. When it fails midway, the
// engine stays in _engine for the destructor to delete.
bool PreviewScreen::open(QSize size, QString& error) {
    wait(di.get<ServiceAssets>()->init(), "assets");
    ToolsMapper::setPluralBonus([](qint64 count) { return AppTranslates::pluralBonus(count); });
    di.get<ServiceAuth>()->init();
    di.get<ServiceDevice>()->init();
    di.get<ServicePayloads>()->init();
    di.get<ServiceTerminals>()->init();
    di.get<ServiceAppContext>();
    di.get<ServiceTavlenDebug>()->unblock();

    _engine = new QQmlApplicationEngine;
    prepareViewEngine(*_engine, samplePicture);
    _engine->load(QUrl(QStringLiteral("qrc:/GuestScreen/App/Main.qml")));
    // load() returns nothing; a view that failed to load shows only as an empty list of root
    // objects.
    if (_engine->rootObjects().isEmpty()) {
        error = QStringLiteral("the root view did not load");
        return false;
    }
    _window = qobject_cast<QQuickWindow*>(_engine->rootObjects().constFirst());
    if (!_window) {
        error = QStringLiteral("the root view is not a window");
        return false;
    }
    ServiceDisplayScale::follow(di.get<ServiceDisplayScale>(), _window);
    _window->resize(size);
    _window->show();
    if (!untilTrue([this] { return _window->isExposed(); }, 10000)) {
        error = QStringLiteral("the window was not shown");
        return false;
    }
    // From here on animations and change marks follow the preview's clock.
    _clock->install();
    PreviewClock* clock = _clock.get();
    // Uses now() and not elapsed(), which falls back to 0 whenever no animation is running.
    ChangeMarks::setClock([clock] { return clock->now(); });
    return resize(size);
}

bool PreviewScreen::resize(QSize size) {
    _window->resize(size);
    const auto scale = di.get<ServiceDisplayScale>();
    // Three sizes must agree: the window, its content item and the display scale. With a default
    // width of 1000, for example, a 1280 pixel window needs a w() of 1.28.
    const bool sized = untilTrue(
        [&] {
            return _window->size() == size && _window->contentItem()->size() == QSizeF(size) &&
                   qFuzzyCompare(scale->w() * scale->defaultSize().width(), size.width());
        },
        5000);
    // Runs even when the size was not reached in time; the caller learns of that from the result.
    settle(100);
    return sized;
}

// Neither this nor setContext() moves the clock or waits for pictures, so settle() belongs between
// them and grab().
void PreviewScreen::setDesign(const QString& preset, const QString& theme) {
    const auto design = di.get<ServiceTavlenDesign>();
    // One recomputation for both.
    design->preset = preset;
    design->setDesignConfigColor(theme);
}

void PreviewScreen::setContext(const QJsonObject& context) {
    di.get<ServiceAppContext>()->setContext(AppContext::fromJson(context));
}

// Moves on in steps of at most 500 ms: 1200 becomes 500, 500 and 200. With 0 the clock stands
// still and only the pictures are waited for.
void PreviewScreen::settle(int ms) {
    constexpr int step = 500;
    for (int done = 0; done < ms; done += step) {
        // Animations started since the last step register first.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        _clock->advanceBy(std::min(step, ms - done));
    }
    waitPictures();
}

// A picture still loading after five seconds does not stop the run, as the result is not used.
void PreviewScreen::waitPictures() {
    // Pictures decode on other threads; the carousel's hand-overs run on zero timers.
    untilTrue([this] { return PictureReadiness::settled(_window->contentItem()); }, 5000);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QImage PreviewScreen::grab() {
    return _window->grabWindow();
}

// Of several visible routes the last found wins; without one, the first visible payment dialog,
// then the whole content item.
QQuickItem* PreviewScreen::topLayer() const {
    QList<QQuickItem*> layers;
    collectNamed(_window->contentItem(), QStringLiteral("route_"), layers);
    if (!layers.isEmpty()) return layers.constLast();
    QList<QQuickItem*> payment;
    collectNamed(_window->contentItem(), QStringLiteral("dialogPayment"), payment);
    return payment.isEmpty() ? _window->contentItem() : payment.constFirst();
}
