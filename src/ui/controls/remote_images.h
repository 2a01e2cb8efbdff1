#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QNetworkDiskCache;

// Pictures come only from http and https addresses; anything else (file:, qrc:, data:,
// relative paths, ftp:) counts as a missing picture.
bool isRemoteImageUrl(const QUrl& url);
bool isRemoteImageUrl(const QString& url);
// The address when it may be loaded, else an empty URL (the view shows its placeholder).
QUrl remoteImageUrl(const QString& url);

// Answers picture addresses without the network (the brand preview's sample pictures):
// the bytes for an address, or none for a picture that fails. Called on the engine's
// loader threads.
using OfflinePictures = std::function<std::optional<QByteArray>(const QUrl&)>;

// Network managers of the QML engine: every manager, on whatever loader thread the
// engine creates it, stores responses in one persistent disk cache under the app cache
// folder, and refuses requests of any scheme but http and https. With offline pictures no
// request reaches the network.
class RemoteImagesFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit RemoteImagesFactory(QString cacheDirectory, OfflinePictures offline = {});
    ~RemoteImagesFactory() override;

    QNetworkAccessManager* create(QObject* parent) override;
    QString cacheDirectory() const { return _cacheDirectory; }

    static constexpr qint64 maximumCacheSize = 256 * 1024 * 1024;
    // A picture whose server goes quiet for this long fails (and is retried later) instead
    // of holding one of the few connections to its host for good.
    static constexpr int transferTimeoutMs = 15000;

    struct Shared;

private:
    QString _cacheDirectory;
    std::shared_ptr<Shared> _shared;
    OfflinePictures _offline;
};

// Installs the factory on the engine (owned by the engine's lifetime); the cache lives in
// `cacheDirectory`, by default "<app cache folder>/images".
void installRemoteImages(QQmlEngine& engine, const QString& cacheDirectory = {},
                         OfflinePictures offline = {});

// Readies an engine for the views: their modules' qmldir files under qrc:/GuestScreen/ are
// found, and every network picture goes through the shared disk cache (or comes from
// `offline` alone when given).
void prepareViewEngine(QQmlEngine& engine, OfflinePictures offline = {});
