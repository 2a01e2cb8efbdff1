/*
 * Publishes the loaded scenes one after another to a screen's queue, one per timer tick. start()
 * loads the scenes and picks the queue: the one given, that of the last connected screen, or none
 * yet. With none, the timer stays off until onScreenConnected() supplies a queue; an empty _queue
 * while _playing is set is this waiting state. step() does the work of each tick and, unless
 * looping, ends the run after one round.
 */
#include "scenario_player.h"

#include <QDateTime>
#include <QJsonArray>
#include <cstdio>

#include "broker_delivery.h"
#include "json_text.h"
#include "stand_clock.h"
#include "terminals_service.h"

namespace {

void say(const QString& line) {
    std::fputs(qUtf8Printable(QStringLiteral("gs-stand: scenario ") + line + u'\n'), stderr);
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(BrokerDelivery& delivery, TerminalsService& terminals,
                               QObject* parent)
    : QObject(parent), _delivery(delivery), _terminals(terminals) {
    // Queued: the screen's queue is declared while its connect is answered, and the
    // first scene should find it there.
    connect(&terminals, &TerminalsService::connected, this, &ScenarioPlayer::onScreenConnected,
            Qt::QueuedConnection);
    connect(&_timer, &QTimer::timeout, this, &ScenarioPlayer::step);
}

bool ScenarioPlayer::start(const Settings& settings, QString* error) {
    // Loaded before stop(), so a failed load leaves a running scenario untouched.
    QList<ScenarioScene> scenes = ScenarioScenes::load(_standBaseUrl, error);
    if (scenes.isEmpty()) return false;
    stop();
    _scenes = std::move(scenes);
    _settings = settings;
    _settings.stepMs = qMax(settings.stepMs, minStepMs);
    _playing = true;
    _finished = false;
    _position = 0;
    _round = 1;
    _lastScene.clear();
    _published = _failed = 0;
    _queue.clear();
    _timer.setInterval(_settings.stepMs);

    if (_settings.queue) {
        target(BrokerDelivery::terminalOf(*_settings.queue,
                                          QLatin1String(BrokerDelivery::screenComponent)),
               QLatin1String(BrokerDelivery::screenComponent));
        // target() has just built a queue name from the terminal and component; the name given by
        // the caller wins over it.
        _queue = *_settings.queue;
    } else if (!_terminals.connects().isEmpty()) {
        const ConnectRecord& last = _terminals.connects().constLast();
        target(last.terminalId, last.component);
    }
    say(QStringLiteral("started: %1 scenes, a step every %2 ms, %3")
            .arg(_scenes.size())
            .arg(_settings.stepMs)
            .arg(_settings.loop ? QStringLiteral("in a loop") : QStringLiteral("one round")));
    if (_queue.isEmpty()) {
        say(QStringLiteral("waits for a screen to connect"));
        return true;
    }
    // The queue is already known, so the first scene goes out at once. It cannot end the run: a
    // single round has at least two steps, so the timer started next is not left running after a
    // finish.
    step();
    _timer.start();
    return true;
}

void ScenarioPlayer::stop() {
    _timer.stop();
    // Says nothing when the run has already finished or never began. The counters and the last
    // scene stay for status().
    if (_playing) say(QStringLiteral("stopped"));
    _playing = false;
}

QStringList ScenarioPlayer::sceneNames() const {
    QStringList names;
    for (const ScenarioScene& scene : _scenes) names << scene.name;
    return names;
}

QJsonObject ScenarioPlayer::status() const {
    return {
        {"playing", _playing},
        {"waiting", _playing && _queue.isEmpty()},
        {"finished", _finished},
        {"queue", _queue},
        {"loop", _settings.loop},
        {"stepMs", _settings.stepMs},
        {"round", _round},
        {"scene", _lastScene},
        {"published", _published},
        {"failed", _failed},
        {"scenes", QJsonArray::fromStringList(sceneNames())},
    };
}

void ScenarioPlayer::onScreenConnected(const QString& terminalId, const QString& component) {
    // A queue given to start() is fixed, and connecting screens do not change it.
    if (!_playing || _settings.queue) return;
    // Has to be read before target() fills _queue.
    const bool waiting = _queue.isEmpty();
    const QString queue = BrokerDelivery::queueName(terminalId, component);
    // The same screen connecting again changes nothing, and the timer keeps its pace. Another
    // screen takes over at the current position, not at the first scene.
    if (queue == _queue) return;
    target(terminalId, component);
    say(QStringLiteral("plays to queue[") + _queue + u']');
    // The first scene a step later: by then the screen listens.
    if (waiting) _timer.start();
}

void ScenarioPlayer::target(const QString& terminalId, const QString& component) {
    _terminalId = terminalId;
    _component = component;
    _queue = BrokerDelivery::queueName(terminalId, component);
}

qsizetype ScenarioPlayer::roundLength() const {
    // One round alone ends where the loop would begin again.
    return _scenes.size() + (_settings.loop ? 0 : 1);
}

void ScenarioPlayer::step() {
    if (!_playing || _queue.isEmpty()) return;
    // With 8 scenes and no loop roundLength() is 9, so position 8 gives 8 % 8 = 0 and the first
    // scene closes the round. In a loop the position returns to 0 before it gets that far.
    const ScenarioScene& scene = _scenes[_position % _scenes.size()];
    const QString createdAt = JsonText::timestamp(StandClock::now());
    const BrokerOutcome outcome =
        _delivery.publishContext(_queue, _terminalId, _component, scene.context, createdAt);
    _lastScene = scene.name;
    const QString where = QStringLiteral("scene[%1] %2/%3 round %4")
                              .arg(scene.name)
                              .arg(_position + 1)
                              .arg(roundLength())
                              .arg(_round);
    if (outcome.ok()) {
        ++_published;
        say(where + QStringLiteral(" published to queue[") + _queue + u']');
    } else {
        // A failed scene is not retried; the position moves on as it does after a success.
        ++_failed;
        say(where + QStringLiteral(" not published: ") + outcome.error);
    }

    if (++_position < roundLength()) return;
    if (_settings.loop) {
        _position = 0;
        ++_round;
        return;
    }
    _timer.stop();
    _playing = false;
    _finished = true;
    say(QStringLiteral("finished: %1 published, %2 failed").arg(_published).arg(_failed));
}
