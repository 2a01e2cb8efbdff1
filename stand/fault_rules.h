#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "http_exchange.h"

// How a matching request is misanswered.
struct FaultRule {
    enum class Mode {
        Answer,     // status and body after the delay
        Pass,       // the delay, then the normal answer
        Empty,      // 200 with an empty body
        Malformed,  // 200 with a cut JSON text
        Close,      // head promising 1000 bytes, 10 of them, then the connection closes
        Hang,       // no answer at all; the connection stays open
    };

    QString path;       // substring of the path with query
    QByteArray method;  // empty matches any
    int status = 500;
    bool statusGiven = false;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    Mode mode = Mode::Answer;
    int times = -1;  // matches left; -1 is forever

    // The control API's form; none (with a reason) when a member is of the wrong kind.
    static std::optional<FaultRule> fromJson(const QJsonObject& object, QString* error);
    QJsonObject toJson() const;
    bool matches(const StandRequest& request) const;
};

class FaultRules {
public:
    void add(const FaultRule& rule) { _rules.append(rule); }
    void clear() { _rules.clear(); }
    // The first matching rule with matches left, counted down; none when no rule applies.
    std::optional<FaultRule> take(const StandRequest& request);
    QJsonArray toJson() const;

private:
    QList<FaultRule> _rules;
};
