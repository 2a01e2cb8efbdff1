#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "scenario_scenes.h"

class BrokerDelivery;
class TerminalsService;

// Plays a POS order to a screen over the broker, one scene per step: idle, an order
// growing line by line, a recognised client, promotions and points, the payment
// screen, paid, and idle again. Every scene goes out as a fresh live context, so a
// listener that judges creation times takes each one.
class ScenarioPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultStepMs = 4000;
    static constexpr int minStepMs = 50;

    struct Settings {
        // None follows the screen that connected last, waiting for one if none has.
        std::optional<QString> queue;
        // Without a loop one round is played and closed with the first scene (idle).
        bool loop = true;
        int stepMs = defaultStepMs;
    };

    ScenarioPlayer(BrokerDelivery& delivery, TerminalsService& terminals,
                   QObject* parent = nullptr);

    // Where the scenes' pictures are served; set once the stand listens.
    void setStandBaseUrl(const QString& url) { _standBaseUrl = url; }

    // Replaces a running scenario. False with a message when the scenes cannot be read.
    bool start(const Settings& settings, QString* error);
    void stop();

    QStringList sceneNames() const;
    // {"playing", "waiting", "finished", "queue", "loop", "stepMs", "round", "scene",
    //  "published", "failed", "scenes"}
    QJsonObject status() const;

private:
    void onScreenConnected(const QString& terminalId, const QString& component);
    void target(const QString& terminalId, const QString& component);
    void step();
    qsizetype roundLength() const;

    BrokerDelivery& _delivery;
    TerminalsService& _terminals;
    QString _standBaseUrl;
    QTimer _timer;

    QList<ScenarioScene> _scenes;
    Settings _settings;
    bool _playing = false;
    bool _finished = false;
    QString _queue;
    QString _terminalId;
    QString _component;
    qsizetype _position = 0;  // next scene of the round
    int _round = 1;
    QString _lastScene;
    int _published = 0;
    int _failed = 0;
};
