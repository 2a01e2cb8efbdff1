#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "support/app_error.h"
#include "ui/controls/picture_decoding.h"

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

// A dish picture that could not be loaded or is not a picture.
class DishImageError : public AppError {
public:
    using AppError::AppError;
};

// The bottom corners of a picture, read where the picture is decoded.
struct DishCorners {
    QColor left, right;
};

// The pictures of recommended dishes. Files come from the disk cache of the network
// manager the caller draws with (the one every remote picture shares) and are downloaded
// into it when missing. When the design's "background_dish" asks for it, the colour of a
// picture's bottom corner is kept per address, so its card can take it as ground.
class ServiceDishImages {
public:
    static inline const QString keyConcurrentFetches =
        QStringLiteral("ServiceDishImages.keyConcurrentFetches");
    static const QByteArray acceptedTypes;
    static constexpr qint64 maximumDownloadBytes = 32 * 1024 * 1024;

    using DesignMode = std::function<std::optional<QString>()>;

    // `storedFetchLimit` is the stored text under keyConcurrentFetches; `designMode` gives
    // the current "background_dish" (by default from the active design).
    explicit ServiceDishImages(const std::optional<QString>& storedFetchLimit,
                               DesignMode designMode = {});

    // Only reported; loads are not held back by it.
    int concurrentFetchLimit() const { return _concurrentFetchLimit; }
    int fetchesInProgress() const { return _fetchesInProgress; }

    // The ground colour a dish card takes for the picture at `address`, if any.
    std::optional<QColor> getColor(const QString& address);
    void clearCache() { _colors.clear(); }

    // The picture at `address`, decoded for a box of `boxPixels` (no larger than the
    // picture itself or maximumPictureSide). Throws DishImageError when it cannot be had.
    QCoro::Task<QImage> load(QString address, QNetworkAccessManager* network, QSize boxPixels,
                             PictureFit fit);

    static int fetchLimitFrom(const std::optional<QString>& stored);
    static QNetworkRequest request(const QUrl& url);
    // The corner colours of an encoded picture (alpha included); none when it is not one.
    static std::optional<DishCorners> extractCorners(const QByteArray& bytes);
    // 153 ms → "0:00:00.153000".
    static QString elapsedText(qint64 microseconds);
    static QString loadedLine(qint64 microseconds, bool cached, int queue, const QString& address);

private:
    void checkDesign();
    static bool takesCornerColour(const std::optional<QString>& mode);
    QCoro::Task<QByteArray> download(QUrl url, QNetworkAccessManager* network);
    // One download per address at a time: a card that asks again (its size settled, the page
    // was rebuilt) waits for the one under way.
    QCoro::Task<QByteArray> sharedDownload(QUrl url, QNetworkAccessManager* network);
    void keepColour(const QString& address, const DishCorners& corners);

    DesignMode _designMode;
    std::optional<QString> _mode;
    QHash<QString, QColor> _colors;
    QHash<QString, QFuture<QByteArray>> _downloads;
    int _fetchesInProgress = 0;
    int _concurrentFetchLimit = 10;
};
