#pragma once

#include <QJsonObject>
#include <optional>

#include "stand_service.h"

class BrokerDelivery;
class CrashSink;
class FaultRules;
class LogSink;
class PayloadsService;
class RequestJournal;
class ScenarioPlayer;
class TcpProxy;
class TerminalsService;
class TokenService;

// /_stand/...: what tests use to read what the stand saw and to steer how it answers.
class ControlApi : public StandService {
public:
    struct Parts {
        RequestJournal& journal;
        FaultRules& faults;
        TokenService& tokens;
        PayloadsService& payloads;
        TerminalsService& terminals;
        CrashSink& crashes;
        LogSink& logs;
        BrokerDelivery& broker;
        ScenarioPlayer& scenario;
        // The relay the screen's broker link runs through; none unless the stand was asked.
        TcpProxy* brokerRelay = nullptr;
    };

    explicit ControlApi(Parts parts) : _parts(parts) {}

    HttpReply handle(const StandRequest& request) override;

private:
    HttpReply post(const QString& name, const StandRequest& request);
    // The broker's routes; none when `name` is not one of them.
    std::optional<HttpReply> postBroker(const QString& name, const StandRequest& request,
                                        const QJsonObject& body);
    HttpReply postScenario(const QJsonObject& body);
    HttpReply brokerLink() const;
    HttpReply postBrokerLink(const QJsonObject& body);

    Parts _parts;
};
