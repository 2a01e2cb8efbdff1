/*
 * Lets synchronous tests set up and observe the application's asynchronous services. The setup
 * helpers share the global registry: two of them reset it before installing anything, while the
 * others add to what is there, so a reset has to come first. Asynchronous start-up runs through
 * syncWait, which means a helper returns with its services ready or throws. The remaining helpers
 * wait for conditions or measure images, fonts and property changes.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRawFont>
#include <QSettings>
#include <QTcpSocket>
#include <QThread>

#include "brand/brand_setup.h"
#include "brand/service_assets.h"
#include "brand/service_tavlen_design.h"
#include "link/service_app_context.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/logger.h"
#include "support/storage/tools_storage.h"
#include "ui/promo/service_dish_images.h"

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(GS_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(name);
    return file.readAll();
}

// The condition is tested before the clock, so one that is already true returns without handling
// events, and one that turns true in the last pass still counts.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from taking a whole core.
        QThread::msleep(1);
    }
    return true;
}

void startAppServices(const QString& home) {
    // Set before start-up so that home lookups made during it see this folder. The variable is not
    // restored, so it stays in force for the rest of the process.
    qputenv("HOME", home.toUtf8());
    di.reset();
    syncWait(App::init(std::make_shared<ConfigProduct>()));
}

std::shared_ptr<CapturingOutput> resetRegistryWithCapturingLogger() {
    di.reset();
    auto capture = std::make_shared<CapturingOutput>();
    syncWait(registerLogger(false, std::nullopt, {capture}));
    return capture;
}

namespace {

template <class T>
void provide(std::function<std::shared_ptr<T>()> make) {
    // A test that wants its own version must register it before this runs. Callers name T
    // explicitly because it cannot be deduced from a lambda.
    if (!di.isRegistered<T>()) di.registerLazySingleton<T>(std::move(make));
}

}  // namespace

void registerViewServices() {
    provide<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
    provide<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    provide<Config>([] { return std::make_shared<ConfigProduct>(); });
    provide<ServiceAssets>([] { return std::make_shared<ServiceAssets>(); });
    provide<ServiceDishImages>([] { return std::make_shared<ServiceDishImages>(std::nullopt); });
    // One brand service stands for the whole group: if a test has registered it, the entire brand
    // setup is skipped.
    if (!di.isRegistered<ServiceTavlenDesign>()) setupBrandDI();
}

// Keys and values are taken by value so the coroutine owns its copies. The exception is thrown
// inside the coroutine and therefore reaches the caller through the awaited task.
QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    if (!available) throw Unavailable("no secret service");
    // value() alone would give an empty string for an absent key, which could not be told from a
    // stored empty string.
    if (!values.contains(key)) co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString value) {
    if (!available) throw Unavailable("no secret service");
    values.insert(key, value);
    // This makes the function a coroutine; nothing else in the body does.
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    if (!available) throw Unavailable("no secret service");
    values.remove(key);
    co_return;
}

std::shared_ptr<ToolsStorage> registerMemoryStorage(const QString& folder) {
    const QString ini = QDir(folder).filePath(QStringLiteral("prefs.ini"));
    // The factory holds its own copy of the path, so it can be called after this function returns.
    // A second registration with the same folder reopens the same preferences file but starts with
    // no secrets.
    auto storage = std::make_shared<ToolsStorage>(std::make_shared<MemorySecretStore>(), [ini] {
        return std::make_unique<QSettings>(ini, QSettings::IniFormat);
    });
    // Initialising comes first: if it throws, no half-ready storage is registered.
    syncWait(storage->init());
    di.registerSingleton<ToolsStorage>(storage);
    return storage;
}

int colourfulPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
            const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
            // The comparison adds 1 or 0. A pixel of (200, 120, 100) has a spread of 100 and
            // counts; any grey has 0, and a spread of exactly 90 does not count.
            count += high - low > 90;
        }
    return count;
}

QByteArray notoFont(const char* file) {
    QFile font(QStringLiteral("/usr/share/fonts/truetype/noto/") + QLatin1String(file));
    if (!font.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << file << " missing: fonts-noto-core is not installed";
        return {};
    }
    return font.readAll();
}

qreal fontFileAdvance(const QByteArray& bytes, const QString& text, int pixelSize) {
    // Loading the bytes directly avoids a lookup by family name, which could substitute another
    // font.
    const QRawFont raw(bytes, pixelSize, QFont::PreferNoHinting);
    EXPECT_TRUE(raw.isValid());
    qreal width = 0;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
        width += advance.x();
    return width;
}

bool brokerListening() {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), 5672);
    return probe.waitForConnected(2000);
}

// The property is known only by name at run time, so signal and slot are connected as
// meta-methods. The property needs a notify signal, and its value at construction is not recorded.
PropertyRecorder::PropertyRecorder(QObject* target, const char* property) : _target(target) {
    const QMetaObject* meta = target->metaObject();
    _property = meta->property(meta->indexOfProperty(property));
    const int slot = metaObject()->indexOfSlot("record()");
    QObject::connect(target, _property.notifySignal(), this, metaObject()->method(slot));
}

void PropertyRecorder::record() {
    // The value is read back from the target, whatever arguments the signal carries. A signal
    // fired without a change adds a duplicate, and a value that cannot convert to a number is
    // stored as 0.
    values << _property.read(_target).toReal();
}
