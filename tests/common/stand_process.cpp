/*
 * Runs the stand as a child process and talks to it over HTTP. The constructor returns only once
 * the child has printed its port, so the addresses built from it are valid from then on. The
 * control calls all go through call(), which runs an event loop until the answer is in, so other
 * events of the test are handled meanwhile.
 */
#include "stand_process.h"

#include "common/test_support.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <stdexcept>

StandProcess::StandProcess(const QStringList& extraArguments)
    : _process(std::make_unique<QProcess>()) {
    _process->setProgram(QStringLiteral(GS_STAND_EXECUTABLE));
    // Port 0 lets the system pick a free port, so stands can run side by side. The child leaves
    // when its standard input closes, which also happens if the test process dies.
    _process->setArguments(QStringList{"--port", "0", "--exit-on-stdin-eof"} + extraArguments);
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    _process->setStandardErrorFile(QProcess::nullDevice());
    _process->start();
    if (!_process->waitForStarted(5000)) throw std::runtime_error("gs-stand did not start");
    while (_process->waitForReadyRead(5000)) {
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        const auto match = listening.match(QString::fromUtf8(_process->readAll()));
        if (match.hasMatch()) {
            _port = static_cast<quint16>(match.captured(1).toUInt());
            return;
        }
    }
    throw std::runtime_error("gs-stand did not report its port");
}

StandProcess::~StandProcess() {
    // Closing standard input asks the child to exit by itself; it is killed only if it is still
    // running after three seconds.
    _process->closeWriteChannel();
    if (!_process->waitForFinished(3000)) _process->kill();
    _process->waitForFinished(1000);
}

QUrl StandProcess::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path));
}

QJsonObject StandProcess::configJson() const {
    QFile file(QStringLiteral(GS_SOURCE_DIR "/config/local-stand.json"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("local-stand.json missing");
    QString text = QString::fromUtf8(file.readAll());
    // Replaced in the raw text, so each occurrence changes wherever it stands in the JSON.
    text.replace(QStringLiteral("127.0.0.1:18080"), QStringLiteral("127.0.0.1:%1").arg(_port));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonValue StandProcess::call(const QByteArray& method, const QString& path,
                              const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    syncWait(qCoro(reply).waitForFinished());
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    // The HTTP status is not looked at. An answer that is not JSON gives an empty object, which
    // toArray() turns into an empty array.
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (document.isArray()) return document.array();
    return document.object();
}

QJsonValue StandProcess::get(const QString& path) {
    return call("GET", path, {});
}

QJsonValue StandProcess::post(const QString& path, const QJsonObject& body) {
    return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StandProcess::remove(const QString& path) {
    call("DELETE", path, {});
}

QJsonArray StandProcess::requests(const QString& pathPart) {
    QJsonArray matching;
    for (const QJsonValue& request : requests())
        if (request.toObject().value("path").toString().contains(pathPart))
            matching.append(request);
    return matching;
}
