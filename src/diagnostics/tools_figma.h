#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class HttpClient;

// The design-tool overlay: a frame of a design file fetched as a PNG through the tool's REST
// API with the product's token, laid half-transparent over the screen for comparison.
class ToolsFigma {
public:
    static inline const QString figmaUrlKey = QStringLiteral("ToolsFigma.figmaUrlKey");
    static inline const QString figmaEnabledKey = QStringLiteral("ToolsFigma.figmaEnabledKey");
    // A bigger picture is no frame of a screen; it is refused unread.
    static constexpr qint64 maxImageBytes = 20 * 1024 * 1024;

    // Takes the token and the API address from the product configuration.
    void init();

    QString getFigmaUrl() const;
    bool isFigmaEnabled() const;
    void setFigmaEnabled(bool value);
    // Stores the URL and fetches its frame; only the latest URL's answer is kept.
    QCoro::Task<std::optional<QByteArray>> setFigmaUrl(QString url);
    QCoro::Task<QByteArray> loadFromUrl(QString url);

    bool loading() const { return _loading; }
    const std::optional<QByteArray>& image() const { return _image; }
    const std::optional<QString>& error() const { return _error; }

private:
    void postUpdate() const;
    std::shared_ptr<HttpClient> client();

    QString _currentUrl;
    QString _token;  // secret: never logged
    QString _apiUrl;
    bool _loading = false;
    std::optional<QByteArray> _image;
    std::optional<QString> _error;
    std::shared_ptr<HttpClient> _client;
};
