#pragma once

#include <QJsonArray>
#include <QList>

#include "http_exchange.h"

// Every non-control request in arrival order, kept raw (secrets included) for tests to read.
class RequestJournal {
public:
    void record(const StandRequest& request);
    void clear() { _requests.clear(); }
    const QList<StandRequest>& requests() const { return _requests; }
    // [{"method", "path" (with query), "headers", "body"}]
    QJsonArray toJson() const;

private:
    QList<StandRequest> _requests;
};
