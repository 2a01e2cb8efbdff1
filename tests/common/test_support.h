#pragma once

#include <qcoro/qcorotask.h>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "support/logging/log_outputs.h"
#include "support/storage/secret_store.h"

// Collects the lines every logged event printed.
class CapturingOutput : public LogOutput {
public:
    void output(const OutputEvent& event) override { lines << event.lines; }
    QStringList lines;
};

// A file of tests/fixtures, whole.
QByteArray fixture(const char* name);

// Runs the event loop until the task completes; rethrows its failure (QCoro's own
// waitFor never returns when the task throws).
template <class T>
T syncWait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    [](QCoro::Task<T> running, QEventLoop& loop, bool& done, std::exception_ptr& failure,
       auto& result) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                result = true;
            } else {
                result = co_await std::move(running);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    }(std::move(task), loop, done, failure, result);
    if (!done) loop.exec();
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Pixels whose channels differ widely: colour, not greys or a missing glyph's box.
int colourfulPixels(const QImage& image);

// Resets the registry and installs a logger whose only extra output is returned.
std::shared_ptr<CapturingOutput> resetRegistryWithCapturingLogger();

// The application's services as its start sets them up, over a fresh registry, with `home`
// as the home folder (settings, caches).
void startAppServices(const QString& home);

// The services every view and view-model looks up, for tests that build them without
// starting the application: the event bus, the app context, the product configuration,
// the packaged assets and the brand services. Whatever the test registered first stays.
void registerViewServices();

// The protected store in memory; `available` false makes every call fail as with no
// Secret Service.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    bool available = true;
};

class ToolsStorage;
// Preferences in an INI file under `folder` and the protected store in memory, initialised
// and registered.
std::shared_ptr<ToolsStorage> registerMemoryStorage(const QString& folder);

// An open font of Debian's fonts-noto-core (scripts/install-deps) whose own family name
// ("Noto Serif", "Noto Sans") is not its file's name; empty (and a failure) when missing.
QByteArray notoFont(const char* file);

// The width of `text` in the glyphs of this very font file, as Qt Quick lays text out
// (design metrics, no hinting).
qreal fontFileAdvance(const QByteArray& bytes, const QString& text, int pixelSize);

// A broker listens on 127.0.0.1:5672 (scripts/broker start).
bool brokerListening();

// Every value a property takes, in order, as its change signal fires.
class PropertyRecorder : public QObject {
    Q_OBJECT
public:
    PropertyRecorder(QObject* target, const char* property);
    QList<qreal> values;

private slots:
    void record();

private:
    QObject* _target;
    QMetaProperty _property;
};
