#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "fault_rules.h"
#include "request_journal.h"
#include "stand_service.h"

class QTcpSocket;

// The stand's one HTTP server. It writes raw HTTP/1.1 itself so that fault rules can
// delay, cut, garble or withhold answers; services only compute answers.
class StandServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    // A check in front of a service: none lets the request through, else its answer.
    using Gate = std::function<std::optional<HttpReply>(const StandRequest&)>;

    explicit StandServer(QObject* parent = nullptr);

    // Requests whose first path segment is `prefix` go to `service`, through `gate` if set.
    void mount(const QString& prefix, StandService* service, Gate gate = {});
    // /_stand/...: never recorded, never faulted, no gate.
    void setControl(StandService* control) { _control = control; }

    RequestJournal& journal() { return _journal; }
    FaultRules& faults() { return _faults; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Mount {
        StandService* service = nullptr;
        Gate gate;
    };

    HttpReply dispatch(const StandRequest& request);
    void applyFault(const FaultRule& rule, const StandRequest& request, QTcpSocket* socket);
    void answer(QTcpSocket* socket, const StandRequest& request, const HttpReply& reply,
                const char* note = nullptr);
    void log(const StandRequest& request, const QString& outcome) const;

    QHash<QString, Mount> _mounts;
    StandService* _control = nullptr;
    RequestJournal _journal;
    FaultRules _faults;
};
