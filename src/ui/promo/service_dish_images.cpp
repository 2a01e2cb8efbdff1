/*
 * Loads a dish picture for a given box size and, when the design mode asks for it, remembers one
 * bottom corner colour per address. A load goes from the network manager's cache, or a download
 * shared by callers of the same URL, to decoding on a worker pool, and then back to the coroutine,
 * which stores the colour and posts an event. Colour lookups and loads both compare the current
 * design mode with the remembered one first, because stored colours are valid for one mode only.
 * The cached colours, pending downloads and progress counter are members touched outside the
 * worker lambda.
 */
#include "ui/promo/service_dish_images.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "brand/design_values.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "ui/controls/remote_images.h"

const QByteArray ServiceDishImages::acceptedTypes =
    QByteArrayLiteral("image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp");

namespace {

const QString colorLeft = QStringLiteral("color_left");
const QString colorRight = QStringLiteral("color_right");

// What the worker hands back to load: both corners travel together, so the choice between left and
// right can wait until the mode is checked again.
struct Decoded {
    QImage image;
    std::optional<DishCorners> corners;
};

// Needs a non-null image. Only the last row is copied and converted, not the whole picture; at
// width 1 both corners are the same pixel.
DishCorners cornersOf(const QImage& image) {
    const QImage row =
        image.copy(0, image.height() - 1, image.width(), 1).convertToFormat(QImage::Format_ARGB32);
    return {row.pixelColor(0, 0), row.pixelColor(row.width() - 1, 0)};
}

}  // namespace

ServiceDishImages::ServiceDishImages(const std::optional<QString>& storedFetchLimit,
                                     DesignMode designMode)
    : _designMode(std::move(designMode)), _concurrentFetchLimit(fetchLimitFrom(storedFetchLimit)) {
    // An empty function is replaced by one that reads the active design on each call, so later
    // design changes are noticed.
    if (!_designMode) _designMode = [] { return currentDesignConfig().backgroundDish; };
    logD(QStringLiteral("ServiceDishImages concurrentFetches[%1]").arg(_concurrentFetchLimit));
}

// Missing, empty or non-numeric text gives 10; any number that parses is returned unchecked, so
// "4" gives 4 and "0" gives 0.
int ServiceDishImages::fetchLimitFrom(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty()) return 10;
    bool ok = false;
    const int limit = stored->toInt(&ok);
    return ok ? limit : 10;
}

void ServiceDishImages::checkDesign() {
    const std::optional<QString> mode = _designMode();
    if (mode == _mode) return;
    // A colour taken for color_left would be wrong under color_right, so any change of mode
    // empties the whole store.
    _mode = mode;
    clearCache();
}

bool ServiceDishImages::takesCornerColour(const std::optional<QString>& mode) {
    return mode == colorLeft || mode == colorRight;
}

std::optional<QColor> ServiceDishImages::getColor(const QString& address) {
    checkDesign();
    if (!_mode || _mode->isEmpty() || *_mode == QLatin1String("default")) return std::nullopt;
    if (takesCornerColour(_mode)) {
        // In a corner mode there is no colour until a load of this address has stored one;
        // EventDishImageLoaded tells when to ask again.
        if (address.isEmpty() || !_colors.contains(address)) return std::nullopt;
        return _colors.value(address);
    }
    // Any other mode text is tried as a colour itself and then applies to every address; text that
    // does not parse gives none.
    const std::optional<QRgb> colour = DesignValues::parseColor(*_mode);
    if (!colour) return std::nullopt;
    return QColor::fromRgba(*colour);
}

void ServiceDishImages::keepColour(const QString& address, const DishCorners& corners) {
    // No await between the check and the store: one event per address and mode.
    if (!takesCornerColour(_mode) || _colors.contains(address)) return;
    // Stored before the event is posted, so a handler that calls getColor at once finds the
    // colour.
    _colors.insert(address, *_mode == colorLeft ? corners.left : corners.right);
    di.get<ToolsEventBus>()->post(EventDishImageLoaded(address));
}

QNetworkRequest ServiceDishImages::request(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"), acceptedTypes);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QCoro::Task<QByteArray> ServiceDishImages::download(QUrl url, QNetworkAccessManager* network) {
    QPointer<QNetworkReply> reply = network->get(request(url));
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
    // Set before abort, as aborting finishes the reply with an error of its own.
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&tooLarge, reply](qint64 received, qint64) {
                         if (received <= maximumDownloadBytes || tooLarge) return;
                         tooLarge = true;
                         reply->abort();
                     });
    co_await reply.data();
    if (!reply) throw DishImageError(QStringLiteral("Загрузка прервана"));
    // Tested ahead of the reply's error, otherwise an oversized picture would be reported as a
    // cancelled operation.
    if (tooLarge) throw DishImageError(QStringLiteral("Picture larger than 32 MB"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) throw DishImageError(reply->errorString());
    // A reply without an HTTP status reads as 0 and is refused here too.
    if (status < 200 || status >= 300)
        throw DishImageError(QStringLiteral("Status code %1").arg(status));
    co_return reply->readAll();
}

QCoro::Task<QByteArray> ServiceDishImages::sharedDownload(QUrl url,
                                                          QNetworkAccessManager* network) {
    const QString key = url.toString();
    if (const auto pending = _downloads.constFind(key); pending != _downloads.constEnd()) {
        // The future is copied out because the first caller removes the hash entry before
        // finishing the promise. The joining caller's own network manager is not used.
        const QFuture<QByteArray> first = *pending;
        co_return co_await first;
    }
    QPromise<QByteArray> promise;
    promise.start();
    _downloads.insert(key, promise.future());
    QByteArray bytes;
    // The failure is held rather than thrown straight away, so that the entry is removed and the
    // waiting callers get the same exception.
    std::exception_ptr failure;
    try {
        bytes = co_await download(url, network);
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed on success and failure alike, so a failed address can be tried again by the next
    // load.
    _downloads.remove(key);
    if (failure)
        promise.setException(failure);
    else
        promise.addResult(bytes);
    promise.finish();
    if (failure) std::rethrow_exception(failure);
    co_return bytes;
}

QCoro::Task<QImage> ServiceDishImages::load(QString address, QNetworkAccessManager* network,
                                            QSize boxPixels, PictureFit fit) {
    checkDesign();
    // Counts loads from here through decoding, cache hits included; both the success path and the
    // handler below take it back.
    ++_fetchesInProgress;
    QElapsedTimer clock;
    clock.start();
    try {
        const QUrl url = remoteImageUrl(address);
        if (url.isEmpty())
            throw DishImageError(QStringLiteral("Only http and https addresses are loaded"));
        if (!network) throw DishImageError(QStringLiteral("No network"));
        QByteArray bytes;
        bool cached = false;
        if (QAbstractNetworkCache* cache = network->cache()) {
            // The cache passes ownership of the device to the caller; null means the address is
            // not cached.
            const std::unique_ptr<QIODevice> file(cache->data(url));
            if (file) {
                bytes = file->readAll();
                cached = true;
            }
        }
        if (!cached) bytes = co_await sharedDownload(url, network);

        // Decided after the download, since the mode or the stored colours may have changed during
        // that wait.
        const bool wantsCorners = takesCornerColour(_mode) && !_colors.contains(address);
        // Made before awaiting: g++ 12 destroys a capturing lambda twice when it is a
        // temporary inside a co_await expression.
        auto decoding =
            QtConcurrent::run(pictureDecodingPool(), [bytes, boxPixels, fit, wantsCorners] {
                // Runs on a pool thread with copies of its inputs and touches no member of the
                // service.
                Decoded decoded{decodePicture(bytes, boxPixels, fit), std::nullopt};
                if (wantsCorners && !decoded.image.isNull())
                    decoded.corners = extractCorners(bytes);
                return decoded;
            });
        const Decoded decoded = co_await decoding;
        if (decoded.image.isNull()) throw DishImageError(QStringLiteral("Not a picture"));
        // The design may have changed during decoding: keepColour then picks the corner by the new
        // mode, or stores nothing.
        checkDesign();
        if (decoded.corners) keepColour(address, *decoded.corners);
        // Logged before the counter drops, so a lone load reports a queue of 1.
        logI(loadedLine(clock.nsecsElapsed() / 1000, cached, _fetchesInProgress, address));
        --_fetchesInProgress;
        co_return decoded.image;
    } catch (const std::exception& error) {
        logE(QStringLiteral("Ошибка при загрузке изображения: ") + address, error);
        --_fetchesInProgress;
        throw;
    }
}

std::optional<DishCorners> ServiceDishImages::extractCorners(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    // The short way needs a known size, no rotation or mirroring (the file's last row would not be
    // the bottom one shown) and a picture small enough not to be reduced.
    if (natural.isValid() && !natural.isEmpty() && !turned &&
        natural == cappedPictureSize(natural)) {
        // Only the bottom row, at the picture's own size: its corner pixels exactly.
        reader.setClipRect(QRect(0, natural.height() - 1, natural.width(), 1));
        // For a 600 × 400 picture the clip is row 399, 600 pixels wide.
        const QImage row = reader.read();
        if (row.isNull()) return std::nullopt;
        return cornersOf(row);
    }
    // Too large to read whole: the corners of the picture reduced to the largest side kept.
    const QImage image = decodePicture(bytes, {}, PictureFit::cover);
    if (image.isNull()) return std::nullopt;
    return cornersOf(image.convertToFormat(QImage::Format_ARGB32));
}

// Hours are neither padded nor wrapped: 3725000042 µs is 3725 s and 42 µs, giving
// "1:02:05.000042".
QString ServiceDishImages::elapsedText(qint64 microseconds) {
    const qint64 seconds = microseconds / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(microseconds % 1000000, 6, 10, QLatin1Char('0'));
}

QString ServiceDishImages::loadedLine(qint64 microseconds, bool cached, int queue,
                                      const QString& address) {
    return QStringLiteral("Конец загрузки изображения. Время[") + elapsedText(microseconds) +
           QStringLiteral("] Кеш[") + (cached ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral("] Очередь[") + QString::number(queue) + QStringLiteral("] url[") +
           address + QLatin1Char(']');
}
