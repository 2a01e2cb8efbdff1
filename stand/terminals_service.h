#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "stand_options.h"
#include "stand_service.h"
#include "stand_task.h"

struct ConnectRecord {
    QString terminalId;
    QString component;
    QJsonArray attributes;
    QDateTime at;
};

// The terminals service under /terminals: connect answers, tasks and their completion.
// Its signals are where delivery over the broker hooks in.
class TerminalsService : public QObject, public StandService {
    Q_OBJECT

public:
    static constexpr auto subscribeMethod = "guest_screen_subscribe";

    explicit TerminalsService(BrokerSettings broker, QObject* parent = nullptr);

    HttpReply handle(const StandRequest& request) override;

    const BrokerSettings& broker() const { return _broker; }

    // What future subscribe tasks finish with.
    QJsonObject context() const { return _context; }
    void setContext(const QJsonObject& context);
    void setSubscribeDelay(int ms) { _subscribeDelayMs = ms; }
    // The settings PIN of future connect answers.
    void setSettingsPin(const QString& pin) { _settingsPin = pin; }

    QList<StandTask> tasks() const;  // in creation order
    std::optional<StandTask> task(const QString& id) const;
    const QList<ConnectRecord>& connects() const { return _connects; }
    std::optional<ConnectRecord> lastConnect(const QString& terminalId) const;

signals:
    void connected(const QString& terminalId, const QString& component);
    void taskCreated(const StandTask& task);
    // Completed by the client or, for subscribe tasks, by the stand.
    void taskUpdated(const StandTask& task);
    void contextChanged(const QJsonObject& context);

private:
    struct Terminal {
        QString id;
        int number = 0;
    };

    HttpReply connect(const StandRequest& request, const QString& terminalId,
                      const QString& component);
    HttpReply createTask(const StandRequest& request, const QString& terminalId,
                         const QString& component);
    HttpReply getTask(const QString& id) const;
    HttpReply completeTask(const StandRequest& request, const QString& id);
    void finishSubscribe(const QString& id);

    BrokerSettings _broker;
    QJsonObject _context;
    int _subscribeDelayMs = 300;
    QString _settingsPin = QStringLiteral("4821");
    QHash<QString, Terminal> _terminals;  // by terminal id
    QList<ConnectRecord> _connects;
    QHash<QString, StandTask> _tasks;
    QList<QString> _taskOrder;
};
