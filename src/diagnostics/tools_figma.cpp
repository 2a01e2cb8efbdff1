/*
 * Fetches a design frame as a PNG and keeps it, with its loading and error state, for an overlay.
 * setFigmaUrl() stores the URL, resets the state and waits for loadFromUrl(), which first asks the
 * REST API for the picture's address and then downloads the picture. State changes are announced
 * through postUpdate(). init() has to run first, since loading fails without a token.
 */
#include "diagnostics/tools_figma.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrlQuery>

#include "support/config.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"
#include "support/http/http_client.h"
#include "support/logging/log.h"
#include "support/storage/tools_storage.h"

namespace {

// Carries a message that is already fit to show: setFigmaUrl() takes its text as it is, while
// other exceptions go through errorText().
class FigmaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& text) {
    throw FigmaError(text.toStdString());
}

}  // namespace

void ToolsFigma::init() {
    const auto config = di.get<Config>();
    _token = config->figmaToken();
    _apiUrl = config->figmaApiUrl().toString();
    // loadFromUrl() appends a path that begins with a slash, so one at the end here would be
    // doubled.
    if (_apiUrl.endsWith(u'/')) _apiUrl.chop(1);
}

QString ToolsFigma::getFigmaUrl() const {
    return di.get<ToolsStorage>()->getString(figmaUrlKey);
}

bool ToolsFigma::isFigmaEnabled() const {
    return di.get<ToolsStorage>()->getBool(figmaEnabledKey, false);
}

void ToolsFigma::setFigmaEnabled(bool value) {
    di.get<ToolsStorage>()->putBool(figmaEnabledKey, value);
    postUpdate();
}

void ToolsFigma::postUpdate() const {
    // Without a registered event bus the state still changes, but nobody is told.
    if (di.isRegistered<ToolsEventBus>()) di.get<ToolsEventBus>()->post(EventFigmaUpdate{});
}

std::shared_ptr<HttpClient> ToolsFigma::client() {
    if (!_client) {
        HttpClient::Options options;
        // The limit is 20 * 1024 * 1024 = 20971520 bytes and holds for both requests, as they
        // share this client.
        options.maxResponseBytes = maxImageBytes;
        _client = std::make_shared<HttpClient>(options);
    }
    return _client;
}

QCoro::Task<std::optional<QByteArray>> ToolsFigma::setFigmaUrl(QString url) {
    di.get<ToolsStorage>()->putString(figmaUrlKey, url);
    // Marks this URL as the latest before the wait. If A is requested and then B, A's late answer
    // finds B here and returns without touching the state, so _loading stays true until B is done.
    _currentUrl = url;
    _loading = true;
    _image.reset();
    _error.reset();
    postUpdate();
    std::optional<QString> failure;
    std::optional<QByteArray> image;
    try {
        // Failures are kept in a local first, because whether they may reach _error is known only
        // after the URL check below. FigmaError has to be caught before its base std::exception,
        // or its handler would not be reached.
        image = co_await loadFromUrl(url);
    } catch (const FigmaError& error) {
        failure = QString::fromStdString(error.what());
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure) logE(QStringLiteral("Error"), *failure);
    // An answer for a URL typed earlier is dropped.
    if (url != _currentUrl) co_return std::nullopt;
    _loading = false;
    _image = image;
    _error = failure;
    postUpdate();
    co_return image;
}

QCoro::Task<QByteArray> ToolsFigma::loadFromUrl(QString url) {
    if (_token.isEmpty())
        fail(QStringLiteral("figmaToken is Empty. Please call ToolsFigma.init with figmaToken."));
    // Strict parsing refuses a URL with stray spaces, so those around a pasted one are trimmed
    // first.
    const QUrl frame(url.trimmed(), QUrl::StrictMode);
    const QStringList segments = frame.path().split(u'/', Qt::SkipEmptyParts);
    const QString nodeId =
        QUrlQuery(frame).queryItemValue(QStringLiteral("node-id"), QUrl::FullyDecoded);
    if (!frame.isValid() || segments.size() < 2 || nodeId.isEmpty())
        fail(QStringLiteral("Error: not extracted"));
    // In a path like /file/KEY/Name the segments are file, KEY and Name, so the key is at index 1;
    // the name may be absent.
    const QString fileKey = segments.at(1);
    // Encoding keeps a "?" or "#" in the key from ending the path early.
    QUrl endpoint(_apiUrl + QStringLiteral("/v1/images/") +
                  QString::fromUtf8(QUrl::toPercentEncoding(fileKey)));
    QUrlQuery query;
    // A page URL writes the node as 12-34, the API as 12:34. The change is made on a copy, because
    // the answer is searched for the id as typed as well.
    query.addQueryItem(QStringLiteral("ids"), QString(nodeId).replace(u'-', u':'));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("png"));
    endpoint.setQuery(query);
    HttpRequest request;
    request.url = endpoint;
    request.setHeader("X-Figma-Token", _token.toUtf8());
    std::optional<HttpResponse> answer;
    try {
        answer = co_await client()->send(std::move(request));
    } catch (const HttpError&) {
    }
    // A failed send leaves answer unset, so it ends in the same message as a status other than
    // 200.
    if (!answer || answer->statusCode != 200) fail(QStringLiteral("Error: UNKNOWN"));
    // A body that is not JSON or has no images gives an empty object here, and so ends as a
    // missing imageUrl below.
    const QJsonObject images =
        QJsonDocument::fromJson(answer->body).object().value(QStringLiteral("images")).toObject();
    // The answer names the node as asked, or in the API's own "1:2" form.
    QString imageUrl = images.value(nodeId).toString();
    if (imageUrl.isEmpty()) imageUrl = images.value(QString(nodeId).replace(u'-', u':')).toString();
    if (imageUrl.isEmpty()) fail(QStringLiteral("Error: imageUrl == null"));
    HttpRequest imageRequest;
    imageRequest.url = QUrl(imageUrl);
    // The address comes from the answer, so its scheme is checked before anything is requested
    // from it. The new request does not carry the token header.
    const QString scheme = imageRequest.url.scheme();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        fail(QStringLiteral("Error: imageUrl == null"));
    HttpResponse image;
    try {
        image = co_await client()->send(std::move(imageRequest));
    } catch (const HttpError& error) {
        // With no answer at all there is no body to quote, so the error goes on to the caller
        // unchanged.
        if (!error.response()) throw;
        QStringDecoder decoder(QStringDecoder::Utf8);
        fail(QStringLiteral("Error: ") + QString(decoder.decode(error.response()->body)));
    }
    if (image.statusCode != 200) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        fail(QStringLiteral("Error: ") + QString(decoder.decode(image.body)));
    }
    // The frame was asked for as PNG; anything else would only fail to draw later.
    if (!image.body.startsWith("\x89PNG\r\n\x1a\n")) fail(QStringLiteral("Error: not a PNG"));
    co_return image.body;
}
