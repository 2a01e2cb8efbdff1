/*
 * Keeps requests as received and turns them into JSON on demand, with bodies decoded as UTF-8, so
 * bytes that are not valid UTF-8 survive only in requests().
 */
#include "request_journal.h"

#include <QJsonObject>

void RequestJournal::record(const StandRequest& request) {
    _requests.append(request);
}

QJsonArray RequestJournal::toJson() const {
    QJsonArray list;
    for (const StandRequest& request : _requests) {
        list.append(QJsonObject{
            {"method", QString::fromLatin1(request.method)},
            {"path", request.target()},
            {"headers", Http::headersToJson(request.headers)},
            {"body", QString::fromUtf8(request.body)},
        });
    }
    return list;
}
