/*
 * Supplies the QML engine with network managers that load pictures only over http and https. Each
 * request is checked for its address first; a bad one gets a reply that fails, and a good one is
 * answered either by the offline source, when there is one, or by the network. Managers may be
 * created on several threads, so they share one disk cache through a locking wrapper that each
 * manager owns for itself. The replies made here finish without any network traffic but signal
 * later, as real ones do.
 */
#include "ui/controls/remote_images.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstring>

bool isRemoteImageUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The host test turns away addresses that have the right scheme but name no server.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isRemoteImageUrl(const QString& url) {
    // The empty string is answered before a QUrl is built from it.
    return !url.isEmpty() && isRemoteImageUrl(QUrl(url));
}

QUrl remoteImageUrl(const QString& url) {
    return isRemoteImageUrl(url) ? QUrl(url) : QUrl();
}

// One disk cache for all managers; the engine calls them from its loader threads, so
// every call goes through one lock.
struct RemoteImagesFactory::Shared {
    // Held for every call on the cache below, whichever manager makes it.
    QMutex mutex;
    QNetworkDiskCache cache;
};

namespace {

class LockedCache : public QAbstractNetworkCache {
public:
    // The references point into the shared object, so _shared must be declared, and thereby
    // initialised, before them.
    explicit LockedCache(std::shared_ptr<RemoteImagesFactory::Shared> shared)
        : _shared(std::move(shared)), _mutex(_shared->mutex), _cache(_shared->cache) {}

    QNetworkCacheMetaData metaData(const QUrl& url) override {
        QMutexLocker lock(&_mutex);
        return _cache.metaData(url);
    }
    void updateMetaData(const QNetworkCacheMetaData& metaData) override {
        QMutexLocker lock(&_mutex);
        _cache.updateMetaData(metaData);
    }
    QIODevice* data(const QUrl& url) override {
        QMutexLocker lock(&_mutex);
        return _cache.data(url);
    }
    bool remove(const QUrl& url) override {
        QMutexLocker lock(&_mutex);
        return _cache.remove(url);
    }
    qint64 cacheSize() const override {
        QMutexLocker lock(&_mutex);
        return _cache.cacheSize();
    }
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override {
        QMutexLocker lock(&_mutex);
        return _cache.prepare(metaData);
    }
    void insert(QIODevice* device) override {
        QMutexLocker lock(&_mutex);
        _cache.insert(device);
    }
    void clear() override {
        QMutexLocker lock(&_mutex);
        _cache.clear();
    }

private:
    std::shared_ptr<RemoteImagesFactory::Shared> _shared;  // outlives the factory if need be
    QMutex& _mutex;
    QNetworkDiskCache& _cache;
};

// Finishes at once with an error, the way a refused request should look to the caller.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                 QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // A reply must be open for reading before callers can treat it as a device.
        open(QIODevice::ReadOnly);
        setError(ProtocolUnknownError, QStringLiteral("Only http and https addresses are loaded"));
        setFinished(true);
        // Sent from the event loop, because the caller receives the reply only after this
        // constructor returns and could not have connected yet. With this as context, nothing
        // fires if the reply is deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ProtocolUnknownError);
            emit finished();
        });
    }
    // There is no transfer to stop, as the reply is finished from construction.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

// A finished 200 answer with the given bytes, as a server would give the picture.
class OfflineReply : public QNetworkReply {
public:
    OfflineReply(const QNetworkRequest& request, QByteArray bytes, QObject* parent)
        : QNetworkReply(parent), _bytes(std::move(bytes)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        // Set by hand so that callers checking the HTTP status see a success.
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, _bytes.size());
        open(QIODevice::ReadOnly);
        setFinished(true);
        // Deferred for the same reason as in the refused reply, and in the order of a real
        // download: headers, progress, data, end.
        QTimer::singleShot(0, this, [this] {
            emit metaDataChanged();
            emit downloadProgress(_bytes.size(), _bytes.size());
            emit readyRead();
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override {
        // The base class counts what QIODevice has already buffered. Of 100 bytes with 40 moved to
        // the buffer and 10 of those consumed, 60 + 30 = 90 remain.
        return _bytes.size() - _read + QNetworkReply::bytesAvailable();
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, qint64(_bytes.size()) - _read);
        // Returning -1 marks the end of the data; 0 would mean that more may follow.
        if (count <= 0) return -1;
        std::memcpy(data, _bytes.constData() + _read, size_t(count));
        _read += count;
        return count;
    }

private:
    QByteArray _bytes;
    qint64 _read = 0;
};

class RemoteImagesManager : public QNetworkAccessManager {
public:
    RemoteImagesManager(OfflinePictures offline, QObject* parent)
        : QNetworkAccessManager(parent), _offline(std::move(offline)) {}

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* body) override {
        // Comes before the offline branch, so the offline source is asked only about http and
        // https addresses.
        if (!isRemoteImageUrl(request.url())) return new RefusedReply(request, operation, this);
        if (_offline) {
            std::optional<QByteArray> bytes = _offline(request.url());
            // A picture the offline source does not have fails like a refused address and never
            // falls through to the network.
            if (!bytes) return new RefusedReply(request, operation, this);
            return new OfflineReply(request, std::move(*bytes), this);
        }
        return QNetworkAccessManager::createRequest(operation, request, body);
    }

private:
    OfflinePictures _offline;
};

}  // namespace

RemoteImagesFactory::RemoteImagesFactory(QString cacheDirectory, OfflinePictures offline)
    : _cacheDirectory(std::move(cacheDirectory)),
      _shared(std::make_shared<Shared>()),
      _offline(std::move(offline)) {
    // The cache is set up here once, before any manager can use it.
    _shared->cache.setCacheDirectory(_cacheDirectory);
    _shared->cache.setMaximumCacheSize(maximumCacheSize);
}

RemoteImagesFactory::~RemoteImagesFactory() = default;

QNetworkAccessManager* RemoteImagesFactory::create(QObject* parent) {
    // Managers get a copy of the offline function, which may therefore run on several threads at
    // once. A manager takes ownership of its cache object, so each one receives its own wrapper
    // around the shared disk cache.
    auto* manager = new RemoteImagesManager(_offline, parent);
    // Offline pictures are never kept: the cache would answer before them.
    if (!_offline) manager->setCache(new LockedCache(_shared));
    // Applies to all requests of this manager, so no single request has to set it.
    manager->setTransferTimeout(transferTimeoutMs);
    return manager;
}

void installRemoteImages(QQmlEngine& engine, const QString& cacheDirectory,
                         OfflinePictures offline) {
    const QString directory =
        cacheDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                       QStringLiteral("/images")
                                 : cacheDirectory;
    // Deleted on the engine's destroyed signal, which QObject's destructor sends after the
    // engine's own destructor has run, so the engine no longer needs the factory by then.
    auto* factory = new RemoteImagesFactory(directory, std::move(offline));
    engine.setNetworkAccessManagerFactory(factory);
    // The engine does not own its factory; it goes when the engine goes.
    QObject::connect(&engine, &QObject::destroyed, [factory] { delete factory; });
}

void prepareViewEngine(QQmlEngine& engine, OfflinePictures offline) {
    // Done before any view loads, since imports are resolved against the paths known at that time.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The empty directory selects the default folder under the app cache location.
    installRemoteImages(engine, {}, std::move(offline));
}
