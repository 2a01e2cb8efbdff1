#pragma once

#include <QJsonArray>
#include <QList>

#include "stand_service.h"

struct SinkEntry {
    HeaderList headers;
    QByteArray body;  // raw, as received
};

// A sink keeps what it receives for tests to read.
class RecordingSink : public StandService {
public:
    const QList<SinkEntry>& entries() const { return _entries; }
    void clear() { _entries.clear(); }
    // [{"headers": {...}, "body": text}]
    QJsonArray toJson() const;

protected:
    void record(const StandRequest& request) { _entries.append({request.headers, request.body}); }

private:
    QList<SinkEntry> _entries;
};

// Crash reports: POST /api/{project}/envelope/.
class CrashSink : public RecordingSink {
public:
    HttpReply handle(const StandRequest& request) override;
};

// Log pushes: POST /loki/api/v1/push and /loki/api/v1/push/mobile.
class LogSink : public RecordingSink {
public:
    HttpReply handle(const StandRequest& request) override;
};
