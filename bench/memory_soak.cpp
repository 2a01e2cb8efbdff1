// Flat memory over many live updates. One screen child (software renderer, full screen under
// Xvfb, paired with the local stand's terminal 7 over the real broker) takes ten rounds (two
// with few updates in brief runs) of:
//  - order updates: an order opened and grown line by line to 100 lines beside the turning
//    promo bar, the payment screen, paid, closed (the idle slides), and again; 1 000 a round;
//  - slide changes: idle contexts whose three greeting slides have new addresses, so the
//    carousel rebuilds its page and loads a new 1920x1080 picture; 200 a round;
//  - pictures: an order with a client photo, a recommended dish and a promotion at new
//    addresses; 50 a round;
//  - bad inputs: a 10 000-line order, names of 5 000 characters, broken pictures, and huge
//    ones (6000x4000, served by the benchmark itself: the stand has none).
// Each context goes out once the screen has applied the one before; pictures are waited for
// until they loaded or failed. The child's PSS is read from outside (/proc/<pid>/smaps_rollup)
// with the same 100-line order on screen after a 2 s settle: before the rounds, after each.
// The figure is its growth from the end of the first round to the end, so that every kind of
// input has been met once before the baseline. PSS shares library pages with whatever else
// runs, so its anonymous memory is given beside it. Frames: the child reports any gap over
// 100 ms between frames while contexts are being pushed, counted per kind of input.
// To profile one kind alone: GS_PERF_PHASE=<kind> (huge-order, giant-names, ...) and
// GS_PERF_CTL=<fifo> of a `perf record -D -1 --control fifo:<fifo>` attached to the child;
// the benchmark enables the recording while that kind runs.
#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include "bench_link.h"
#include "bench_mode.h"

#include "link/amqp/service_rabbit.h"
#include "link/service_app_context.h"
#include "link/service_terminals.h"
#include "shell/app.h"
#include "shell/guest_screen_application.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

using namespace std::chrono_literals;

namespace {

constexpr auto screenTag = "memory_soak-screen";
constexpr double goalMiB = 5.0;
constexpr qint64 gapLimitNs = 100'000'000;
constexpr int pictureLimitMs = 15000;
constexpr int linkLimitMs = 60000;

const int rounds = benchSamples(10, 2);
const int orderUpdatesPerRound = benchSamples(1000, 103);
const int slidesPerRound = benchSamples(200, 10);
const int picturesPerRound = benchSamples(50, 5);
constexpr int hugeOrderLines = 10000;
constexpr int giantNameChars = 5000;
constexpr int settleMs = 2000;

void say(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

// ---- The screen child: the program, plus what the benchmark must hear from it.

void tell(const QString& what) {
    say(QLatin1String(screenTag) + u' ' + what);
}

// Frames, written from whichever thread swaps them.
struct Frames {
    std::mutex mutex;
    bool watching = false;
    qint64 phaseStart = 0, last = 0, worst = 0;
    int count = 0, gaps = 0;
    bool syncAsked = false;
};

Frames frames;

void onFrameSwapped() {
    const qint64 now = nowNs();
    std::lock_guard lock(frames.mutex);
    ++frames.count;
    if (frames.watching) {
        const qint64 gap = now - std::max(frames.last, frames.phaseStart);
        frames.worst = std::max(frames.worst, gap);
        if (gap > gapLimitNs) {
            ++frames.gaps;
            tell(QStringLiteral("gap %1").arg(double(gap) / 1e6, 0, 'f', 1));
        }
    }
    frames.last = now;
    if (std::exchange(frames.syncAsked, false)) tell(QStringLiteral("synced"));
}

// Answers at the next frame swapped: the ones before, however long, are over.
void sync() {
    {
        std::lock_guard lock(frames.mutex);
        frames.syncAsked = true;
    }
    if (QQuickWindow* window = App::rootWindow()) window->update();
}

// Ends the phase under way with its figures and starts the next ("none" watches nothing).
void startPhase(const QString& name) {
    std::lock_guard lock(frames.mutex);
    tell(QStringLiteral("gaps %1 %2 %3")
             .arg(frames.gaps)
             .arg(double(frames.worst) / 1e6, 0, 'f', 1)
             .arg(frames.count));
    frames.watching = name != u"none";
    frames.phaseStart = nowNs();
    frames.gaps = frames.count = 0;
    frames.worst = 0;
}

// The pictures whose address holds `tag`: (ready, failed, still loading).
struct PictureCount {
    int ready = 0, failed = 0, loading = 0;
    int total() const { return ready + failed + loading; }
};

void countPictures(QQuickItem* item, const QString& tag, PictureCount& count) {
    const QMetaObject* meta = item->metaObject();
    const int source = meta->indexOfProperty("source");
    const int status = meta->indexOfProperty("status");
    if (source >= 0 && status >= 0 && meta->property(source).read(item).toString().contains(tag)) {
        const QMetaProperty property = meta->property(status);
        const QByteArray key =
            property.isEnumType()
                ? QByteArray(property.enumerator().valueToKey(property.read(item).toInt()))
                : QByteArray();
        if (key == "Ready")
            ++count.ready;
        else if (key == "Error")
            ++count.failed;
        else
            ++count.loading;
    }
    for (QQuickItem* child : item->childItems()) countPictures(child, tag, count);
}

// Answers once at least `expected` pictures with `tag` exist and none is still loading.
// With none expected, once none loads: a picture that fails may leave the screen at once
// (its view drops the address), so it may never be seen settled.
void awaitPictures(const QString& tag, int expected, qint64 since, bool seen) {
    PictureCount count;
    if (QQuickWindow* window = App::rootWindow()) countPictures(window->contentItem(), tag, count);
    seen = seen || count.total() > 0;
    const double ms = double(nowNs() - since) / 1e6;
    const bool settled =
        count.loading == 0 && (expected > 0 ? count.total() >= expected : seen || ms > 1000);
    if (!settled && ms < pictureLimitMs) {
        QTimer::singleShot(5, qApp, [=] { awaitPictures(tag, expected, since, seen); });
        return;
    }
    tell(QStringLiteral("pictures %1 %2 %3 %4")
             .arg(tag)
             .arg(count.ready)
             .arg(count.failed)
             .arg(count.loading + std::max(0, expected - count.total())));
}

void onRequest(const QString& line) {
    const QStringList parts = line.split(u' ');
    if (parts.value(0) == u"phase")
        startPhase(parts.value(1));
    else if (parts.value(0) == u"sync")
        sync();
    else if (parts.value(0) == u"await")
        awaitPictures(parts.value(1), parts.value(2).toInt(), nowNs(), false);
}

// The stamp after '#' in the greeting text names the benchmark's context; "-" any other.
QString appliedStamp() {
    const auto& context = di.get<ServiceAppContext>()->context();
    const QString text = context ? context->greetingText.value_or(QString()) : QString();
    const qsizetype mark = text.lastIndexOf(u'#');
    return mark < 0 ? QStringLiteral("-") : text.mid(mark + 1);
}

bool watchScreen() {
    QQuickWindow* window = App::rootWindow();
    if (!window) {
        tell(QStringLiteral("failed no root window"));
        return false;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, window, onFrameSwapped,
                     Qt::DirectConnection);
    di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [](const auto&) { tell(QStringLiteral("applied ") + appliedStamp()); });
    static QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    static QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char chunk[512];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) _exit(0);
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            onRequest(QString::fromUtf8(pending.left(end)));
    });
    return true;
}

bool isLinked() {
    return di.get<ServiceTerminals>()->isOperational() && di.get<ServiceRabbit>()->isConnected();
}

void tellLinked() {
    QQuickWindow* window = App::rootWindow();
    const bool software =
        window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    tell(QStringLiteral("linked %1 %2 %3x%4")
             .arg(di.get<ServiceTerminals>()->terminalId(),
                  software ? QStringLiteral("software") : QStringLiteral("other"))
             .arg(window->width())
             .arg(window->height()));
}

void tellNotLinked() {
    tell(QStringLiteral("failed the screen did not link within 60 s"));
}

// No literals in here: g++ 12 cannot keep them in a coroutine.
QCoro::Task<void> startScreen(QJsonObject config, QStringList arguments) {
    co_await App::start(std::make_shared<Config>(config), arguments);
    if (!watchScreen()) co_return;
    QElapsedTimer linking;
    linking.start();
    while (!isLinked()) {
        if (linking.elapsed() > linkLimitMs) {
            tellNotLinked();
            co_return;
        }
        co_await QCoro::sleepFor(50ms);
    }
    tellLinked();
}

int runScreen(int argc, char** argv, const QByteArray& config) {
    GuestScreenApplication::prepareEnvironment();
    GuestScreenApplication application(argc, argv);
    runDetached(
        startScreen(QJsonDocument::fromJson(config).object(), {QString::fromUtf8(launchPayload)}));
    return application.exec();
}

// ---- The benchmark.

// Serves one huge picture at any path, one request per connection.
class HugePictureServer : public QTcpServer {
public:
    HugePictureServer() {
        // Smooth: 96 MB when decoded, small as a file, so it is the decoding that is huge.
        QImage image(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), 0x80);
        }
        QBuffer buffer(&_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) serve(socket);
        });
    }
    QString url(const QString& tag) const {
        return QStringLiteral("http://127.0.0.1:%1/huge.png?v=%2").arg(serverPort()).arg(tag);
    }
    qint64 bytes() const { return _png.size(); }

private:
    void serve(QTcpSocket* socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->setProperty("head", socket->property("head").toByteArray() + socket->readAll());
            if (!socket->property("head").toByteArray().contains("\r\n\r\n")) return;
            socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                            "Connection: close\r\nContent-Length: ") +
                          QByteArray::number(_png.size()) + "\r\n\r\n" + _png);
            socket->disconnectFromHost();
        });
    }

    QByteArray _png;
};

class Screen {
public:
    Screen(const QString& standPort, const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("HOME"), home);
        _process.setProcessEnvironment(environment);
        // The screen logs every context whole; the benchmark reads only its own lines.
        _process.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        QObject::connect(&_process, &QProcess::finished, [this] { _loop.quit(); });
        _process.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--screen"),
                        QString::fromUtf8(
                            QJsonDocument(standConfig(standPort)).toJson(QJsonDocument::Compact))});
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    qint64 pid() const { return _process.processId(); }
    bool running() const { return _process.state() != QProcess::NotRunning; }

    // The first line that starts with `what`, taken with every line before it that starts
    // with the same word; none after `ms`.
    std::optional<QString> await(const QString& what, int ms) {
        QElapsedTimer since;
        since.start();
        const QString word = what.section(u' ', 0, 0) + u' ';
        for (;;) {
            for (qsizetype i = 0; i < _lines.size(); ++i) {
                if (!_lines[i].startsWith(what)) continue;
                const QString found = _lines.takeAt(i);
                for (qsizetype j = i - 1; j >= 0; --j)
                    if (_lines[j].startsWith(word)) _lines.removeAt(j);
                return found;
            }
            const qint64 left = ms - since.elapsed();
            if (left <= 0 || !running()) return std::nullopt;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &_loop, &QEventLoop::quit);
            timer.start(int(left));
            _loop.exec();
        }
    }
    void request(const QString& line) { _process.write((line + u'\n').toUtf8()); }
    // Lines of one kind said so far, taken.
    QStringList take(const QString& what) {
        QStringList found;
        for (qsizetype i = 0; i < _lines.size();)
            if (_lines[i].startsWith(what))
                found << _lines.takeAt(i);
            else
                ++i;
        return found;
    }
    void stop() {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000)) _process.kill();
        _process.waitForFinished(1000);
    }

private:
    void read() {
        bool any = false;
        while (_process.canReadLine()) {
            const QString line = QString::fromUtf8(_process.readLine()).trimmed();
            if (!line.startsWith(QLatin1String(screenTag))) continue;
            _lines << line.mid(qsizetype(qstrlen(screenTag)) + 1);
            any = true;
        }
        if (any) _loop.quit();
    }

    QProcess _process;
    QStringList _lines;
    QEventLoop _loop;
};

struct Memory {
    double pss = 0, anonymous = 0;
};

Memory memoryOf(qint64 pid) {
    return {pssMiB(pid), smapsMiB(pid, QStringLiteral("Pss_Anon"))};
}

QString mib(const Memory& memory) {
    return QStringLiteral("%1 MiB (anonymous %2)")
        .arg(memory.pss, 0, 'f', 1)
        .arg(memory.anonymous, 0, 'f', 1);
}

// Frame gaps of one kind of input.
struct Gaps {
    int count = 0, frames = 0;
    double worstMs = 0;
};

class Soak {
public:
    Soak(Screen& screen, const QString& terminal, const QString& standPort,
         const HugePictureServer& huge)
        : _screen(screen),
          _terminal(terminal),
          _images(QStringLiteral("http://127.0.0.1:%1/images/").arg(standPort)),
          _standPort(standPort),
          _huge(huge),
          _broker(openBroker()),
          _queue((terminal + QStringLiteral("-guest-screen-app")).toUtf8()) {}

    struct Settled {
        int ready = 0, failed = 0;
    };

    int notApplied = 0, picturesMissed = 0, pictures = 0, slides = 0, orderUpdates = 0,
        badInputs = 0;
    // Huge pictures shown, and refused; the same for the new slides.
    Settled hugeShown, slidesShown;
    std::vector<double> hugeOrderMs;
    std::map<QString, Gaps> gaps;
    QStringList gapLines;

    // Shows the reference 100-line order, lets the screen settle, reads its memory.
    Memory settledMemory() {
        phase(QStringLiteral("none"));
        show(order(100, QStringLiteral("OrderEditScreen"), QStringLiteral("New"),
                   loyalty(_standPort)));
        wait(settleMs);
        return memoryOf(_screen.pid());
    }

    void round(int index) {
        _round = index;
        phase(QStringLiteral("orders"));
        for (int i = 0; i < orderUpdatesPerRound; ++i) orderStep();
        phase(QStringLiteral("slides"));
        for (int i = 0; i < slidesPerRound; ++i) slideStep();
        phase(QStringLiteral("pictures"));
        for (int i = 0; i < picturesPerRound; ++i) pictureStep();
        badInputsStep(index);
        phase(QStringLiteral("none"));
    }

    bool broken() const { return !_screen.running() || notApplied > 20; }

private:
    // The order cycle: lines 1..100, the payment screen, paid, closed.
    void orderStep() {
        constexpr int cycle = 103;
        const int step = orderUpdates++ % cycle;
        if (step < 100)
            show(order(step + 1, QStringLiteral("OrderEditScreen"), QStringLiteral("New"),
                       loyalty(_standPort)));
        else if (step == 100)
            show(order(100, QStringLiteral("OrderPayScreen"), QStringLiteral("New"),
                       loyalty(_standPort)));
        else if (step == 101)
            show(order(100, QStringLiteral("OrderPayScreen"), QStringLiteral("Closed"),
                       loyalty(_standPort)));
        else
            show(idle(standardSlides()));
    }

    void slideStep() {
        const QString tag = QStringLiteral("s%1z").arg(slides++);
        QJsonArray addresses;
        for (const char* name : {"slide-1", "slide-2", "slide-3"})
            addresses.append(_images + QLatin1String(name) + QStringLiteral(".png?v=") + tag);
        show(idle(addresses));
        // The carousel builds the page on screen: its picture is the one that must load.
        tallySlide(awaitPictures(tag, 1));
    }

    void pictureStep() {
        const QString tag = QStringLiteral("p%1z").arg(pictures++);
        const QString query = QStringLiteral(".png?v=") + tag;
        show(clientOrder(_images + QStringLiteral("client") + query,
                         _images + QStringLiteral("dish-salad") + query,
                         _images + QStringLiteral("promo-coffee") + query, QString()));
        awaitPictures(tag, 3);
    }

    void badInputsStep(int index) {
        ++badInputs;
        // A 10 000-line order.
        phase(QStringLiteral("huge-order"));
        QElapsedTimer applied;
        applied.start();
        if (show(order(hugeOrderLines, QStringLiteral("OrderEditScreen"), QStringLiteral("New"),
                       loyalty(_standPort)),
                 120000))
            hugeOrderMs.push_back(double(applied.nsecsElapsed()) / 1e6);
        drawn();
        // Names of 5 000 characters everywhere a name shows.
        phase(QStringLiteral("giant-names"));
        show(clientOrder(_images + QStringLiteral("client.png"),
                         _images + QStringLiteral("dish-mors.png"),
                         _images + QStringLiteral("promo-summer.png"), giantName(index)));
        drawn();
        // Pictures that are not pictures, in every place a picture shows.
        phase(QStringLiteral("broken-pictures"));
        const QString brokenTag = QStringLiteral("b%1z").arg(index);
        const QString query = QStringLiteral(".png?v=") + brokenTag;
        show(clientOrder(_images + QStringLiteral("broken-client") + query,
                         _images + QStringLiteral("broken-dish-juice") + query,
                         _images + QStringLiteral("broken-promo-dessert") + query, QString()));
        awaitPictures(brokenTag, 0);
        const QString brokenSlideTag = QStringLiteral("c%1z").arg(index);
        show(idle(QJsonArray{_images + QStringLiteral("broken-slide.png?v=") + brokenSlideTag,
                             _images + QStringLiteral("slide-1.png?v=") + brokenSlideTag}));
        awaitPictures(brokenSlideTag, 0);
        drawn();
        // Huge pictures, as slides and in the order's places.
        phase(QStringLiteral("huge-pictures"));
        const QString hugeSlideTag = QStringLiteral("h%1z").arg(index);
        show(idle(QJsonArray{_huge.url(hugeSlideTag), _images + QStringLiteral("slide-2.png")}));
        tally(awaitPictures(hugeSlideTag, 0));
        const QString hugeTag = QStringLiteral("g%1z").arg(index);
        show(clientOrder(_huge.url(hugeTag + QStringLiteral("c")),
                         _huge.url(hugeTag + QStringLiteral("d")),
                         _huge.url(hugeTag + QStringLiteral("p")), QString()));
        tally(awaitPictures(hugeTag, 0));
        drawn();
    }

    // Waits until the screen has drawn what it was given: its stalls count where they start.
    void drawn() {
        _screen.take(QStringLiteral("synced"));
        _screen.request(QStringLiteral("sync"));
        _screen.await(QStringLiteral("synced"), 60000);
    }

    void tallySlide(Settled settled) {
        slidesShown.ready += settled.ready;
        slidesShown.failed += settled.failed;
    }

    void tally(Settled settled) {
        hugeShown.ready += settled.ready;
        hugeShown.failed += settled.failed;
    }

    void phase(const QString& name) {
        _screen.take(QStringLiteral("gaps"));
        _screen.request(QStringLiteral("phase ") + name);
        if (const auto answer = _screen.await(QStringLiteral("gaps"), 10000)) {
            // "gaps <count> <worst ms> <frames>" of the phase that ended.
            const QStringList parts = answer->split(u' ');
            Gaps& kind = gaps[_phase];
            kind.count += parts.value(1).toInt();
            kind.worstMs = std::max(kind.worstMs, parts.value(2).toDouble());
            kind.frames += parts.value(3).toInt();
        }
        for (const QString& gap : _screen.take(QStringLiteral("gap "))) logGap(gap);
        _phase = name;
        if (const QString fifo = qEnvironmentVariable("GS_PERF_CTL"); !fifo.isEmpty()) {
            QFile control(fifo);
            if (control.open(QIODevice::WriteOnly))
                control.write(name == qEnvironmentVariable("GS_PERF_PHASE") ? "enable\n"
                                                                            : "disable\n");
        }
    }

    void logGap(const QString& line) {
        if (_phase == u"none") return;
        gapLines << QStringLiteral(
                        "%1 ms in round %2 at %3 (after %4 order updates, %5 slide "
                        "changes, %6 pictures)")
                        .arg(line.section(u' ', 1, 1))
                        .arg(_round + 1)
                        .arg(_phase)
                        .arg(orderUpdates)
                        .arg(slides)
                        .arg(pictures);
    }

    // Publishes a context and waits until the screen applied it; false when it did not.
    bool show(QJsonObject context, int limitMs = 10000) {
        const QString stamp = QString::number(++_stamp);
        context.insert(QStringLiteral("greetingText"),
                       QStringLiteral("Добро пожаловать! #") + stamp);
        _screen.take(QStringLiteral("applied "));
        publish(_broker, _queue, message(_terminal, context));
        const bool applied = _screen.await(QStringLiteral("applied ") + stamp, limitMs).has_value();
        if (!applied) ++notApplied;
        // Gaps are logged where they happen.
        for (const QString& gap : _screen.take(QStringLiteral("gap "))) logGap(gap);
        return applied;
    }

    // Waits until the pictures with `tag` loaded or failed; none expected: see the child.
    Settled awaitPictures(const QString& tag, int expected) {
        _screen.request(QStringLiteral("await %1 %2").arg(tag).arg(expected));
        const auto answer =
            _screen.await(QStringLiteral("pictures ") + tag + u' ', pictureLimitMs + 5000);
        // "pictures <tag> <ready> <failed> <missing>"
        const Settled settled{answer ? answer->section(u' ', 2, 2).toInt() : 0,
                              answer ? answer->section(u' ', 3, 3).toInt() : 0};
        if (!answer || answer->section(u' ', 4, 4).toInt() > 0) ++picturesMissed;
        return settled;
    }

    QJsonObject base() const {
        return QJsonObject{{"terminalId", "pos-terminal-7"},
                           {"roundingRule", "Down"},
                           {"greetingLogoImage", _images + QStringLiteral("logo.png")}};
    }

    QJsonArray standardSlides() const {
        QJsonArray slides;
        for (const char* name : {"slide-1", "broken-slide", "slide-2", "slide-3"})
            slides.append(_images + QLatin1String(name) + QStringLiteral(".png"));
        return slides;
    }

    QJsonObject idle(const QJsonArray& slides) const {
        QJsonObject context = base();
        context.insert(QStringLiteral("greetingPromoImages"), slides);
        context.insert(QStringLiteral("orderOpened"), false);
        return context;
    }

    QJsonObject order(int lines, const QString& screen, const QString& status,
                      const QJsonObject& loyalty) const {
        QJsonArray items;
        for (int i = 0; i < lines; ++i) items.append(orderLine(i));
        QJsonObject context = base();
        context.insert(QStringLiteral("greetingPromoImages"), standardSlides());
        context.insert(QStringLiteral("currentIikoScreen"), screen);
        context.insert(QStringLiteral("orderOpened"), true);
        context.insert(QStringLiteral("order"), QJsonObject{{"orderItems", items},
                                                            {"id", "soak-order"},
                                                            {"number", "7"},
                                                            {"discountAmount", "0"},
                                                            {"loyalty", loyalty},
                                                            {"status", status}});
        return context;
    }

    // A recognised client with a photo beside one dish and one promotion; with `name`, every
    // name is that.
    QJsonObject clientOrder(const QString& photo, const QString& dish, const QString& promotion,
                            const QString& name) const {
        const auto named = [&](const QString& usual) { return name.isEmpty() ? usual : name; };
        QJsonArray items;
        for (int i = 0; i < 5; ++i) {
            QJsonObject line = orderLine(i);
            QJsonObject primary = line.value(QLatin1String("primary")).toObject();
            primary.insert(QStringLiteral("name"),
                           named(primary.value(QLatin1String("name")).toString()));
            line.insert(QStringLiteral("primary"), primary);
            items.append(line);
        }
        const QJsonObject loyalty{
            {"recommendations",
             QJsonArray{QJsonObject{{"name", named(QStringLiteral("Салат с баклажанами"))},
                                    {"imageUrl", dish},
                                    {"price", "390.00"},
                                    {"weight", "180"},
                                    {"weightType", "г"}}}},
            {"promotions",
             QJsonArray{QJsonObject{
                 {"name", named(QStringLiteral("Кофе дня со скидкой @SECONDARY@20%@SECONDARY@"))},
                 {"imageUrl", promotion}}}},
            {"anonymousGreetingText", "Здравствуйте!"},
            {"clientGreetingMessage", named(QStringLiteral("Анна, рады видеть вас снова!"))},
            {"clientPointsTotal", 1250},
            {"clientPointsAvailable", 1250},
            {"orderPointsSpent", 0},
            {"orderPointsEarned", 0},
            {"promotionsApplied", 0},
            {"bonusEarnEnabled", true},
            {"loyaltyEnabled", true}};
        QJsonObject context =
            order(0, QStringLiteral("OrderEditScreen"), QStringLiteral("New"), loyalty);
        QJsonObject theOrder = context.value(QLatin1String("order")).toObject();
        theOrder.insert(QStringLiteral("orderItems"), items);
        theOrder.insert(QStringLiteral("client"),
                        QJsonObject{{"name", named(QStringLiteral("Анна"))},
                                    {"surname", named(QStringLiteral("Смирнова"))},
                                    {"phoneNumber", "+79991234567"},
                                    {"cardNumber", "7700123456"},
                                    {"imageUrl", photo}});
        context.insert(QStringLiteral("order"), theOrder);
        return context;
    }

    // Words of Cyrillic with an emoji now and then, `giantNameChars` long; each round its own.
    static QString giantName(int index) {
        QString name = QStringLiteral("Раунд %1: ").arg(index);
        const QString words[] = {QStringLiteral("очень "), QStringLiteral("длинное "),
                                 QStringLiteral("название "), QStringLiteral("\U0001F355 ")};
        for (int i = 0; name.size() < giantNameChars; ++i) name += words[i % 4];
        name.truncate(giantNameChars);
        if (name.back().isHighSurrogate()) name.chop(1);  // never half an emoji
        return name;
    }

    Screen& _screen;
    QString _terminal, _images, _standPort;
    const HugePictureServer& _huge;
    amqp_connection_state_t _broker;
    QByteArray _queue;
    qint64 _stamp = 0;
    int _round = 0;
    QString _phase = QStringLiteral("none");
};

QString gapText(const std::map<QString, Gaps>& gaps) {
    const std::pair<const char*, QString> kinds[] = {
        {"orders", QStringLiteral("order updates")},
        {"slides", QStringLiteral("slide changes")},
        {"pictures", QStringLiteral("pictures")},
        {"huge-order", QStringLiteral("the %1-line orders").arg(hugeOrderLines)},
        {"giant-names", QStringLiteral("%1-character names").arg(giantNameChars)},
        {"broken-pictures", QStringLiteral("broken pictures")},
        {"huge-pictures", QStringLiteral("huge pictures")}};
    QStringList parts;
    for (const auto& [kind, label] : kinds) {
        const auto found = gaps.find(QLatin1String(kind));
        const Gaps value = found == gaps.end() ? Gaps{} : found->second;
        parts << QStringLiteral("%1 %2 of %3 frames (worst %4 ms)")
                     .arg(label)
                     .arg(value.count)
                     .arg(value.frames)
                     .arg(value.worstMs, 0, 'f', 1);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--screen") return runScreen(argc, argv, argv[2]);

    QCoreApplication application(argc, argv);
    BenchStand stand;
    HugePictureServer huge;
    QTemporaryDir home;
    Screen screen(stand.port(), home.path());
    // Nothing may print after the figure.
    const auto end = [&](int status) {
        screen.stop();
        stand.stop();
        _exit(status);
    };
    const auto fail = [&](const QString& why) {
        say(QStringLiteral("memory_soak: ") + why);
        say(QStringLiteral("memory_soak: growth_mib nan (goal <= %1)").arg(goalMiB));
        end(1);
    };

    const auto linked = screen.await(QStringLiteral("linked"), 90000);
    if (!linked) {
        const auto failed = screen.await(QStringLiteral("failed"), 0);
        fail(failed ? failed->mid(7) : QStringLiteral("the screen did not start"));
    }
    // "linked <terminal> <renderer> <width>x<height>"
    const QStringList parts = linked->split(u' ');
    if (parts.value(2) != u"software")
        fail(QStringLiteral("the screen does not render in software"));
    std::optional<Soak> soak;
    try {
        soak.emplace(screen, parts.value(1), stand.port(), huge);
    } catch (const std::exception&) {
        fail(QStringLiteral("no broker on 127.0.0.1:%1").arg(brokerPort()));
    }

    const Memory withOrder = soak->settledMemory();
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<Memory> afterRound;
    for (int round = 0; round < rounds && !soak->broken(); ++round) {
        soak->round(round);
        afterRound.push_back(soak->settledMemory());
    }
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    if (soak->broken() || int(afterRound.size()) < rounds || withOrder.pss <= 0)
        fail(QStringLiteral("the screen stopped taking contexts (%1 not applied)")
                 .arg(soak->notApplied));

    QStringList trend;
    for (const Memory& memory : afterRound) trend << QString::number(memory.pss, 'f', 1);
    std::sort(soak->hugeOrderMs.begin(), soak->hugeOrderMs.end());
    say(QStringLiteral("memory_soak: %1 at %2 in %3 s: %4 order updates (opened, grown to 100 "
                       "lines, paid, closed), %5 slide changes, %6 pictures, %7 rounds of bad "
                       "inputs (a %8-line order, %9-character names, broken and %10 KiB huge "
                       "pictures)")
            .arg(parts.value(2), parts.value(3))
            .arg(seconds, 0, 'f', 0)
            .arg(soak->orderUpdates)
            .arg(soak->slides)
            .arg(soak->pictures)
            .arg(soak->badInputs)
            .arg(hugeOrderLines)
            .arg(giantNameChars)
            .arg(huge.bytes() / 1024));
    say(QStringLiteral("memory_soak: PSS with a 100-line order on screen %1; after the first "
                       "round (%2 order updates) %3; at the end %4")
            .arg(mib(withOrder))
            .arg(orderUpdatesPerRound)
            .arg(mib(afterRound.front()), mib(afterRound.back())));
    say(QStringLiteral("memory_soak: PSS in MiB after each round: ") + trend.join(u' '));
    say(QStringLiteral("memory_soak: frame gaps over 100 ms: ") + gapText(soak->gaps));
    for (qsizetype i = 0; i < std::min<qsizetype>(10, soak->gapLines.size()); ++i)
        say(QStringLiteral("memory_soak: frame gap ") + soak->gapLines[i]);
    if (soak->gapLines.size() > 10)
        say(QStringLiteral("memory_soak: ... and %1 more gaps").arg(soak->gapLines.size() - 10));
    say(QStringLiteral("memory_soak: the %1-line order applied in %2 ms (median of %3); new "
                       "slide pictures %8 loaded, %9 failed; huge pictures %6 shown, %7 failed; %4 "
                       "contexts not applied; %5 picture waits not settled")
            .arg(hugeOrderLines)
            .arg(soak->hugeOrderMs.empty() ? 0.0 : soak->hugeOrderMs[soak->hugeOrderMs.size() / 2],
                 0, 'f', 0)
            .arg(soak->hugeOrderMs.size())
            .arg(soak->notApplied)
            .arg(soak->picturesMissed)
            .arg(soak->hugeShown.ready)
            .arg(soak->hugeShown.failed)
            .arg(soak->slidesShown.ready)
            .arg(soak->slidesShown.failed));
    say(QStringLiteral("memory_soak: growth_mib %1 (goal <= %2)")
            .arg(afterRound.back().pss - afterRound.front().pss, 0, 'f', 2)
            .arg(goalMiB));
    end(0);
}
