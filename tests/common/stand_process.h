#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <memory>

// The local stand as a subprocess on a free loopback port; it exits with the test.
class StandProcess {
public:
    // Extra command-line options, e.g. the broker account its connect answers hand out.
    explicit StandProcess(const QStringList& extraArguments = {});
    ~StandProcess();

    quint16 port() const { return _port; }
    QUrl url(const QString& path) const;

    // The product configuration with every stand address on this stand's port.
    QJsonObject configJson() const;

    // Control API, synchronous.
    QJsonValue get(const QString& path);
    QJsonValue post(const QString& path, const QJsonObject& body);
    void remove(const QString& path);

    QJsonArray requests() { return get("/_stand/requests").toArray(); }
    // Recorded requests whose path contains the text.
    QJsonArray requests(const QString& pathPart);
    void addFault(const QJsonObject& rule) { post("/_stand/faults", rule); }

private:
    QJsonValue call(const QByteArray& method, const QString& path, const QByteArray& body);

    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
};
