/*
 * Puts the running screen through one shortage at a time and reports whether it linked, applied
 * what was published and stayed alive. run() picks a case from a table of member pointers, lets it
 * fill an Outcome, then notes a crash, stops the screen and undoes what the case changed. The
 * cases share one screen and one probe, so they cannot overlap. Index 0 needs a screen that
 * already runs, while the other two stop it and start it under their fault. Evidence that a
 * context was applied comes from picture requests at the stand or, for numbered contexts, from the
 * probe's count of missing ones.
 */
#include "resource_faults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <array>

namespace {

// Small enough that the log file and every cached picture are past it already.
constexpr qint64 fileCap = 4 * 1024;
constexpr int shownContexts = 2;
constexpr int pictureWaitMs = 10000;
// Half of them go to promotions and half to dishes, so 10000 addresses take 250 contexts, with
// 12.5 s of pauses between them at 50 ms each.
constexpr int failingPerContext = 40;
constexpr int publishEveryMs = 50;
constexpr int settleMs = 4000;

QJsonObject promotion(const QString& name, const QString& picture) {
    return QJsonObject{{"name", name}, {"imageUrl", picture}};
}

QJsonObject dish(const QString& name, const QString& picture) {
    return QJsonObject{{"name", name},
                       {"imageUrl", picture},
                       {"price", "290.00"},
                       {"weight", "150"},
                       {"weightType", "г"}};
}

QJsonObject orderWith(const QJsonArray& promotions, const QJsonArray& dishes) {
    const QJsonArray lines{orderLine(0)};
    return QJsonObject{
        {"orderItems", lines},
        {"loyalty", QJsonObject{{"promotions", promotions}, {"recommendations", dishes}}}};
}

// A loopback port nobody listens on: a picture there is refused at once.
int deadPort() {
    // Listening without a port number lets the system choose a free one. The server closes when it
    // goes out of scope, which leaves the returned number without a listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Adds up file lengths through all subfolders; a folder that does not exist gives 0.
qint64 folderBytes(const QString& path) {
    qint64 bytes = 0;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// Pairs a name for the report with the method to run. The pointers are taken inside run(), a
// member, because the methods are private.
struct Case {
    const char* name;
    void (ResourceFaultCases::*run)(ResourceFaultCases::Outcome&);
};

}  // namespace

// Without published > 0 a case that published nothing would pass as 0 == 0. A case that measured
// no memory counts as 0 growth, and growth of exactly the bound fails.
bool ResourceFaultCases::Outcome::passed() const {
    return linked && crash.isEmpty() && published > 0 && applied == published &&
           pssGrowthMiB.value_or(0) < pssBoundMiB;
}

// Keeps references to the screen and the probe, so both must outlive this object.
ResourceFaultCases::ResourceFaultCases(SoakScreen& screen, LinkProbe& probe,
                                       const QString& standPort, int linkLimitMs,
                                       int failedPictures)
    : _screen(screen),
      _probe(probe),
      _pictures(QStringLiteral("http://127.0.0.1:%1/images/").arg(standPort)),
      _linkLimitMs(linkLimitMs),
      _failedPictures(failedPictures) {}

// Must equal the size of the table in run(), whose valid indexes are 0 up to one less than this.
int ResourceFaultCases::count() {
    return 3;
}

ResourceFaultCases::Outcome ResourceFaultCases::run(int index) {
    // The first on the running screen; the others start it anew.
    static const std::array<Case, 3> cases{{
        {"failed pictures", &ResourceFaultCases::failedPictures},
        {"disk full for the picture cache and the log", &ResourceFaultCases::diskFull},
        {"documents folder not writable", &ResourceFaultCases::documentsBlocked},
    }};
    const Case& fault = cases[size_t(index)];
    Outcome outcome;
    outcome.name = QString::fromLatin1(fault.name);
    (this->*fault.run)(outcome);
    // Has to come before stop(), after which a healthy screen would look dead too.
    if (!_screen.running()) outcome.crash = _screen.exitText();
    _screen.stop();
    // Lifts the file size cap, so the next start is not bound by it.
    _screen.clearOverrides();
    // True only when a plain file stands where the folder belongs, as documentsBlocked leaves it.
    // An empty folder takes its place; the earlier contents are not brought back.
    if (QFileInfo(_screen.documentsPath()).isFile()) {
        QFile::remove(_screen.documentsPath());
        QDir().mkpath(_screen.documentsPath());
    }
    return outcome;
}

// Works one context at a time and waits for its picture before publishing the next. It ends early
// if the screen dies, with the counts as they stand.
void ResourceFaultCases::publishShownPictures(Outcome& outcome, int contexts) {
    for (int i = 0; i < contexts && _screen.running(); ++i) {
        // A large real picture under an address of its own: fetched, then refused by a full
        // cache.
        const QString address =
            _pictures +
            QStringLiteral("slide-1.png?shown=%1-%2").arg(_probe.clock().elapsed()).arg(i);
        const QJsonArray promotions{promotion(QStringLiteral("Проба %1").arg(i), address)};
        // A context that could not be published is left out of both counts, so it does not look
        // like one the screen failed to apply.
        if (!_probe.publish(orderWith(promotions, {}))) continue;
        ++outcome.published;
        const QString path = address.mid(address.indexOf(QStringLiteral("/images/")));
        if (_probe.standSaw(QStringLiteral("GET"), path, pictureWaitMs) > 0) ++outcome.applied;
    }
}

void ResourceFaultCases::diskFull(Outcome& outcome) {
    _screen.stop();
    // Both sizes are read with the screen stopped, so they are the state just before the capped
    // run and not a moving figure.
    const qint64 logBefore = QFileInfo(_screen.logPath()).size();
    const qint64 cacheBefore = folderBytes(_screen.cachePath());
    // Set while the screen is stopped, so the new process has the cap from its first write.
    _screen.limitFileSize(fileCap);
    _probe.clearJournal();
    _screen.start(true);
    outcome.linked = _probe.pingAnswered(_linkLimitMs);
    publishShownPictures(outcome, shownContexts);
    outcome.measured =
        QStringLiteral("files capped at %1 KiB, log file %2 → %3 bytes, cache %4 → %5 KiB")
            .arg(fileCap / 1024)
            .arg(logBefore)
            .arg(QFileInfo(_screen.logPath()).size())
            .arg(cacheBefore / 1024)
            .arg(folderBytes(_screen.cachePath()) / 1024);
}

void ResourceFaultCases::documentsBlocked(Outcome& outcome) {
    _screen.stop();
    // A file in its place: as root, modes alone do not stop a write.
    const QString documents = _screen.documentsPath();
    // Deletes the folder with all it holds, as a plain file cannot be created under the name of an
    // existing folder.
    QDir(documents).removeRecursively();
    QFile blocker(documents);
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    _probe.clearJournal();
    _screen.start(true);
    outcome.linked = _probe.pingAnswered(_linkLimitMs);
    publishShownPictures(outcome, shownContexts);
    outcome.measured = QStringLiteral("no log file");
}

void ResourceFaultCases::failedPictures(Outcome& outcome) {
    _probe.clearJournal();
    const QString dead = QStringLiteral("http://127.0.0.1:%1/").arg(deadPort());
    // Missing on the stand, not a picture, and on a port nobody answers, in turn.
    const std::array<QString, 3> failing{_pictures + QStringLiteral("missing-%1.png"),
                                         _pictures + QStringLiteral("broken-%1.png"),
                                         dead + QStringLiteral("gone-%1.png")};
    // Counts addresses across contexts and so does two jobs: it makes each address differ and
    // picks its kind in turn. 0 gives missing-0.png, 1 broken-1.png, 2 gone-2.png and 3
    // missing-3.png again.
    int named = 0;
    const auto publishFailing = [&] {
        QJsonArray promotions, dishes;
        for (int i = 0; i < failingPerContext; ++i, ++named) {
            const QString address = failing[size_t(named) % failing.size()].arg(named);
            if (i % 2 == 0)
                promotions.append(promotion(QStringLiteral("Акция %1").arg(named), address));
            else
                dishes.append(dish(QStringLiteral("Блюдо %1").arg(named), address));
        }
        _probe.publish(orderWith(promotions, dishes));
        wait(publishEveryMs);
    };
    // The views of such an order are built once before the memory is first read.
    publishFailing();
    wait(settleMs);
    // Numbering starts again, so the first measured context names the forty addresses of the
    // warm-up once more. The journal is not cleared here, and the request counts below include the
    // warm-up.
    named = 0;
    const double pssBefore = pssMiB(_screen.pid());
    QStringList growth;
    // Gives about four readings on the way. With 10000 addresses the step is 2500, and as named
    // grows by 40 the test below holds at 2520, 5000, 7520 and 10000. Below 160 addresses the step
    // stays at 40, which reads after every context and keeps the divisor above zero.
    const int sampleEvery = std::max(failingPerContext, _failedPictures / 4);
    // Whole contexts are published, so the total rounds up to a multiple of 40: 100 wanted
    // addresses become 120.
    while (named < _failedPictures && _screen.running()) {
        publishFailing();
        if (named % sampleEvery < failingPerContext)
            growth << QString::number(pssMiB(_screen.pid()) - pssBefore, 'f', 1);
    }
    // Lets pictures still under way finish, so their buffers are not taken for growth.
    wait(settleMs);
    outcome.pssGrowthMiB = pssMiB(_screen.pid()) - pssBefore;
    // Requests to the dead port never reach the stand, so only two of the three kinds can be
    // counted here.
    const int missing = _probe.standSaw(QStringLiteral("GET"), QStringLiteral("/images/missing-"));
    const int broken = _probe.standSaw(QStringLiteral("GET"), QStringLiteral("/images/broken-"));
    // The link still works after them: numbered contexts are applied.
    QList<int> numbers;
    for (int i = 0; i < shownContexts; ++i)
        if (const auto number = _probe.publish()) numbers << *number;
    outcome.published = int(numbers.size());
    outcome.applied = outcome.published - _probe.countMissing(numbers, _linkLimitMs);
    // This case does not restart the screen, so the link is judged by its use: one applied context
    // proves it, while passed() still asks for all of them.
    outcome.linked = outcome.applied > 0;
    outcome.measured = QStringLiteral(
                           "%1 failing addresses named, the stand asked for %2 of "
                           "its own (%3 missing, %4 not pictures), PSS on the way "
                           "+%5 MiB, cache %6 KiB")
                           .arg(named)
                           .arg(missing + broken)
                           .arg(missing)
                           .arg(broken)
                           .arg(growth.join(QStringLiteral(", +")))
                           .arg(folderBytes(_screen.cachePath()) / 1024);
}
