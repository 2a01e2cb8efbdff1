/*
 * Checks how dish pictures are decoded, sampled for corner colours and loaded. The decoding tests
 * paint a picture with known colours, encode it in memory and read back sizes and pixels, while
 * small static helpers are tested on plain values. The loading tests share a fixture whose network
 * cache is filled beforehand, so their loads need no server; the last one starts a local server to
 * count requests. In a corner mode a load keeps a colour and announces it on the event bus; in
 * other modes it sends no event.
 */
#include <gtest/gtest.h>

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "common/test_support.h"
#include "common/tiny_http_server.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/cover_picture_item.h"
#include "ui/controls/remote_images.h"
#include "ui/promo/service_dish_images.h"

namespace {

// PNG gives back exact colours and alpha, JPG only close ones, so checks on JPG pictures compare
// against ranges.
QByteArray encoded(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// White with its bottom-left pixel red and its bottom-right one half-transparent blue.
QByteArray cornerPicture(int width, int height) {
    // The format needs alpha for the blue corner. At a width of 1 both corners are the same pixel
    // and the blue would overwrite the red.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, height - 1, QColor(255, 0, 0));
    image.setPixelColor(width - 1, height - 1, QColor(0, 0, 255, 128));
    return encoded(image);
}

TEST(DishImages, CornerColoursOfThePicturesBottomRow) {
    const auto corners = ServiceDishImages::extractCorners(cornerPicture(5, 3));
    ASSERT_TRUE(corners);
    EXPECT_EQ(corners->left, QColor(255, 0, 0));
    EXPECT_EQ(corners->right, QColor(0, 0, 255, 128));

    // One pixel is both corners.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(QColor(10, 20, 30));
    const auto single = ServiceDishImages::extractCorners(encoded(dot));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->left, QColor(10, 20, 30));
    EXPECT_EQ(single->right, QColor(10, 20, 30));

    // No bytes, text, and a PNG cut at 40 bytes. The PNG signature and header chunk take 33, so
    // the last one still tells its size but has no complete pixel data. Bad input is answered with
    // an empty optional or a null image, not an exception.
    for (const QByteArray& notAPicture :
         {QByteArray(), QByteArray("<html>404</html>"), cornerPicture(5, 3).left(40)}) {
        EXPECT_FALSE(ServiceDishImages::extractCorners(notAPicture)) << notAPicture.size();
        EXPECT_TRUE(decodePicture(notAPicture, QSize(100, 100), PictureFit::cover).isNull());
    }
}

// A huge picture is decoded at the size it is drawn; its corners still read.
TEST(DishImages, HugePicturesDecodeAtTheirDrawnSize) {
    QImage huge(8000, 8000, QImage::Format_Grayscale8);
    huge.fill(200);
    QPainter(&huge).fillRect(0, 7000, 1000, 1000, Qt::black);
    const QByteArray jpeg = encoded(huge, "JPG");
    huge = QImage();

    const QImage drawn = decodePicture(jpeg, QSize(352, 270), PictureFit::cover);
    // Covering 352x270 with a square takes the larger ratio, 352/8000, which gives 352x352 before
    // the cut. The upper bound catches a decode left near full size.
    EXPECT_GE(drawn.width(), 352);
    EXPECT_LE(drawn.width(), 400);
    const auto corners = ServiceDishImages::extractCorners(jpeg);
    ASSERT_TRUE(corners);
    EXPECT_LT(corners->left.lightness(), 40);
    EXPECT_GT(corners->right.lightness(), 160);

    // At the box's width, never larger than the picture itself.
    const QByteArray wide = encoded(QImage(400, 200, QImage::Format_RGB32));
    EXPECT_EQ(decodePicture(wide, QSize(100, 100), PictureFit::width).size(), QSize(100, 50));
    // Covering a box, only the part it shows is kept.
    EXPECT_EQ(decodePicture(wide, QSize(100, 100), PictureFit::cover).size(), QSize(100, 100));
    // Filling this box would mean enlarging 4.5 times, so the picture keeps its own scale and is
    // only cut to 16:9: 200 * 1600 / 900 = 355.5, kept as 355.
    EXPECT_EQ(decodePicture(wide, QSize(1600, 900), PictureFit::cover).size(), QSize(355, 200));
}

// The part kept is the one the box shows, placed as asked; a picture turned by its EXIF is
// cut once it stands as shown.
TEST(DishImages, ACoverPictureKeepsThePartItsBoxShows) {
    // Left half red, right half blue; the top quarter green.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 200, 200, Qt::red);
    painter.fillRect(0, 0, 400, 50, Qt::green);
    painter.end();
    const QByteArray png = encoded(picture);
    const auto colourAt = [](const QImage& image, qreal fx, qreal fy) {
        return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
    };
    struct Case {
        const char* what;
        QSize box;
        Qt::Alignment alignment;
        QSize size;
        QColor left, right;  // at mid height
    };
    const Case cases[] = {
        {"centred square", {100, 100}, Qt::AlignCenter, {100, 100}, Qt::red, Qt::blue},
        {"left square", {100, 100}, Qt::AlignLeft | Qt::AlignVCenter, {100, 100}, Qt::red, Qt::red},
        {"right square",
         {100, 100},
         Qt::AlignRight | Qt::AlignVCenter,
         {100, 100},
         Qt::blue,
         Qt::blue},
        {"as wide", {200, 100}, Qt::AlignCenter, {200, 100}, Qt::red, Qt::blue},
    };
    for (const Case& c : cases) {
        // At half scale the picture is 200x100, so a square box drops 100 columns. Centred keeps
        // source columns 100 to 299 with the red-blue seam in the middle, left keeps 0 to 199, all
        // red, and right keeps 200 to 399, all blue. The samples at height 0.6 lie below the green
        // band.
        const QImage image = decodePicture(png, c.box, PictureFit::cover, c.alignment);
        EXPECT_EQ(image.size(), c.size) << c.what;
        EXPECT_EQ(colourAt(image, 0.05, 0.6), c.left) << c.what;
        EXPECT_EQ(colourAt(image, 0.95, 0.6), c.right) << c.what;
        EXPECT_FALSE(image.hasAlphaChannel()) << c.what << ": an opaque picture stays opaque";
    }
    // A wide box over the picture: the bottom edge kept, the green top cut away.
    const QImage bottom = decodePicture(png, {400, 100}, PictureFit::cover, Qt::AlignBottom);
    // At full scale there are 100 rows too many. The bottom cut keeps rows 100 to 199, and the
    // green ends at row 49; the sample at 0.02 is row 1 of the cut.
    EXPECT_EQ(bottom.size(), QSize(400, 100));
    EXPECT_EQ(colourAt(bottom, 0.1, 0.02), QColor(Qt::red));
    const QImage top = decodePicture(png, {400, 100}, PictureFit::cover, Qt::AlignTop);
    EXPECT_EQ(colourAt(top, 0.1, 0.02), QColor(Qt::green));

    // Stored on its side, with an EXIF turn that stands it as above.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    ASSERT_TRUE(writer.supportsOption(QImageIOHandler::ImageTransformation));
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    // The stored picture is 200x400 with blue above and red below. Cutting its bottom square
    // before applying the turn would leave only red, so the blue expected on the right shows that
    // the turn comes first. The box then drops columns, and with no horizontal side named they go
    // equally from both ends.
    ASSERT_TRUE(writer.write(picture.transformed(QTransform().rotate(-90))));
    const QImage turned =
        decodePicture(buffer.data(), {100, 100}, PictureFit::cover, Qt::AlignBottom);
    EXPECT_EQ(turned.size(), QSize(100, 100));
    EXPECT_GT(colourAt(turned, 0.05, 0.6).red(), 180);
    EXPECT_GT(colourAt(turned, 0.95, 0.6).blue(), 180);
}

// A cover picture is decoded for its box: again when the box outgrows what was decoded
// for it, or when the kept picture is far larger than the box needs; not otherwise.
TEST(CoverPicture, DecodedAgainOnlyWhenTheBoxWantsIt) {
    // decodedFor is the box the kept picture was made for; {0, 0} means it was decoded without
    // one, at its own size.
    struct Case {
        QSize kept, decodedFor, box;
        bool again;
    };
    // A bigger box calls for a new decode only if the last one was reduced or cut for a box, since
    // a picture at its own size has no more detail to give. A smaller box calls for one only when
    // the surplus is large: 200 kept for 150 is tolerated, 2048 for 96 is not. Proportions are
    // compared loosely, as 200/112 = 1.786 and 199/111 = 1.793 count as the same.
    const Case cases[] = {
        {{200, 200}, {200, 200}, {200, 200}, false},   // as decoded
        {{200, 200}, {200, 200}, {150, 150}, false},   // a little smaller
        {{200, 200}, {200, 200}, {400, 400}, true},    // grew: reduced for the smaller box
        {{300, 200}, {0, 0}, {600, 600}, false},       // at its own size: nothing more
        {{2048, 1365}, {0, 0}, {96, 96}, true},        // decoded before layout, far too big
        {{2048, 1365}, {2048, 1365}, {96, 96}, true},  // the box shrank a lot
        {{144, 96}, {96, 96}, {96, 96}, false},        // wide picture covering a circle
        {{200, 200}, {200, 200}, {400, 200}, true},    // wider: cut for a square
        {{200, 112}, {200, 112}, {199, 111}, false},   // the same proportions
        {{200, 200}, {200, 200}, {0, 0}, false},       // no box
        {{0, 0}, {200, 200}, {400, 400}, false},       // nothing kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoverPictureItem::wantsNewDecode(c.kept, c.decodedFor, c.box), c.again)
            << c.kept.width() << "x" << c.kept.height() << " for " << c.decodedFor.width() << " in "
            << c.box.width() << "x" << c.box.height();
}

// A setting that is missing or not a whole number gives 10; "2.5" is not cut down to 2.
TEST(DishImages, StoredFetchLimitIsOnlyAnInteger) {
    const std::pair<std::optional<QString>, int> cases[] = {
        {std::nullopt, 10}, {QString(), 10}, {"abc", 10}, {"4", 4}, {"2.5", 10}};
    for (const auto& [stored, limit] : cases)
        EXPECT_EQ(ServiceDishImages::fetchLimitFrom(stored), limit)
            << stored.value_or("none").toStdString();
}

TEST(DishImages, RequestsNameTheAcceptedPictureTypes) {
    const QNetworkRequest request = ServiceDishImages::request(QUrl("https://cdn.example/a.png"));
    EXPECT_EQ(request.rawHeader("Accept"),
              "image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp");
}

TEST(DishImages, LoadLineWritesTheElapsedTimeAsHoursMinutesSecondsMicroseconds) {
    // 3723000001 is 3600 + 120 + 3 seconds and one microsecond. Hours are not padded and can take
    // two digits; ten hours in microseconds no longer fit in 32 bits.
    const std::pair<qint64, const char*> times[] = {{153000, "0:00:00.153000"},
                                                    {0, "0:00:00.000000"},
                                                    {3723000001, "1:02:03.000001"},
                                                    {36000000000, "10:00:00.000000"}};
    for (const auto& [microseconds, text] : times)
        EXPECT_EQ(ServiceDishImages::elapsedText(microseconds), QString::fromUtf8(text));
    EXPECT_EQ(ServiceDishImages::loadedLine(153000, true, 2, "http://h/a.png"),
              QStringLiteral("Конец загрузки изображения. Время[0:00:00.153000] Кеш[true] "
                             "Очередь[2] url[http://h/a.png]"));
}

// Loads from a shared cache filled beforehand, in every design mode.
class DishImagesLoading : public ::testing::Test {
protected:
    // The order matters: the bus is registered after the registry is reset and before it is
    // subscribed to, and the network manager must exist before store() can write to its cache.
    void SetUp() override {
        log = resetRegistryWithCapturingLogger();
        di.registerSingleton<ToolsEventBus>(std::make_shared<ToolsEventBus>());
        subscription = di.get<ToolsEventBus>()->subscribe<EventDishImageLoaded>(
            [this](const EventDishImageLoaded& event) { loaded << event.url; });
        factory = std::make_unique<RemoteImagesFactory>(folder.path());
        network.reset(factory->create(nullptr));
        // The mode is passed as a function reading the member, so a test can change it while the
        // same service lives on.
        service = std::make_unique<ServiceDishImages>(std::nullopt, [this] { return mode; });
        for (const char* url : {first, second}) store(url, cornerPicture(4, 4));
    }

    // Follows the cache's protocol: prepare() hands out a device that the cache owns, the body is
    // written to it, and insert() commits the entry.
    void store(const QString& url, const QByteArray& bytes) {
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl(url));
        meta.setSaveToDisk(true);
        QIODevice* file = network->cache()->prepare(meta);
        file->write(bytes);
        network->cache()->insert(file);
    }

    // Runs one load to its end; a failure comes out as the exception the tests expect.
    QImage load(const QString& url) {
        return syncWait(service->load(url, network.get(), QSize(40, 40), PictureFit::cover));
    }

    static constexpr const char* first = "http://cdn.test/first.png";
    static constexpr const char* second = "http://cdn.test/second.png";
    std::shared_ptr<CapturingOutput> log;
    // Members are destroyed in reverse order, so the service goes before the network manager, and
    // the folder outlives both and the factory.
    QTemporaryDir folder;
    std::unique_ptr<RemoteImagesFactory> factory;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<ServiceDishImages> service;
    std::optional<QString> mode;
    std::shared_ptr<EventBusSubscriber> subscription;
    QStringList loaded;
};

TEST_F(DishImagesLoading, CornerModesKeepOneColourPerAddressUntilTheModeChanges) {
    mode = "color_left";
    // Having the picture in the cache is not enough: a colour exists only after a load has read
    // it, which is also why the second address has none below.
    EXPECT_FALSE(service->getColor(first));
    EXPECT_FALSE(load(first).isNull());
    EXPECT_EQ(service->getColor(first), QColor(255, 0, 0));
    EXPECT_FALSE(service->getColor(second));
    EXPECT_FALSE(service->getColor(""));
    load(first);
    EXPECT_EQ(loaded, QStringList{first}) << "one event per address";

    // The change is noticed on asking, before any new load. The next load reads the other corner
    // and announces the address a second time.
    mode = "color_right";
    EXPECT_FALSE(service->getColor(first)) << "the colours of the other corner are gone";
    load(first);
    EXPECT_EQ(service->getColor(first), QColor(0, 0, 255, 128));
    EXPECT_EQ(loaded, (QStringList{first, first}));
}

TEST_F(DishImagesLoading, OtherModesGiveNoColourOrTheirOwnForEveryDish) {
    // A colour given as the mode is read as alpha, red, green, blue, with or without the hash:
    // "80112233" is 11 22 33 at alpha 0x80. Text that is no colour acts like no mode.
    const std::pair<std::optional<QString>, std::optional<QColor>> modes[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"default", std::nullopt},
        {"#FF112233", QColor(0x11, 0x22, 0x33)},
        {"80112233", QColor(0x11, 0x22, 0x33, 0x80)},
        {"not a colour", std::nullopt}};
    for (const auto& [designMode, colour] : modes) {
        mode = designMode;
        load(first);
        // The second address is not loaded here and the third is empty, yet they get the same
        // answer, since in these modes the colour does not come from a picture.
        for (const QString& url : {QString(first), QString(second), QString()})
            EXPECT_EQ(service->getColor(url), colour) << designMode.value_or("none").toStdString();
    }
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(DishImagesLoading, EveryLoadIsLoggedAndFailuresPassOn) {
    load(first);
    const QStringList lines = log->lines.filter(QStringLiteral("Конец загрузки изображения"));
    ASSERT_EQ(lines.size(), 1) << log->lines.join('\n').toStdString();
    // The time differs from run to run, so only its shape is matched. The queue reads 1 because
    // the load being logged still counts itself.
    EXPECT_TRUE(lines[0].contains(QRegularExpression(
        R"(Время\[0:00:\d\d\.\d{6}\] Кеш\[true\] Очередь\[1\] url\[http://cdn\.test/first\.png\]$)")))
        << lines[0].toStdString();

    // A corner mode is set so that a failed load which still sent an event or kept a colour would
    // show in the last checks.
    mode = "color_left";
    // This entry is found in the cache and fails only because it is no picture; the other
    // addresses are not http at all.
    store("http://cdn.test/page.png", "<html>not a picture</html>");
    int failures = 0;
    for (const char* url :
         {"ftp://cdn.test/a.png", "file:///etc/hosts", "", "http://cdn.test/page.png"}) {
        EXPECT_THROW(load(url), DishImageError) << url;
        const QStringList errors =
            log->lines.filter(QStringLiteral("Ошибка при загрузке изображения: "));
        // Exactly one more error line per address rules out both silent failures and double
        // logging.
        ASSERT_EQ(errors.size(), ++failures) << url;
        EXPECT_TRUE(errors.last().contains(QStringLiteral("изображения: ") + url)) << url;
    }
    EXPECT_EQ(service->fetchesInProgress(), 0);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_FALSE(service->getColor("http://cdn.test/page.png"));
}

// Two cards asking for one picture at once cause one download; both get the picture, or
// both the failure.
TEST_F(DishImagesLoading, LoadsOfOneAddressAtOnceShareOneDownload) {
    const QByteArray picture = cornerPicture(8, 8);
    for (const bool answers : {true, false}) {
        TinyHttpServer server(answers ? TinyHttpServer::ok(picture, 200, "OK", "image/png")
                                      : TinyHttpServer::ok("gone", 404, "Not Found"));
        const QString url = server.url(answers ? "/shared.png" : "/missing.png");
        // Both loads are made before either is waited for, so that they can overlap. Their boxes
        // differ, so sharing has to go by address and not by size.
        auto firstLoad = service->load(url, network.get(), QSize(8, 8), PictureFit::cover);
        auto secondLoad = service->load(url, network.get(), QSize(16, 16), PictureFit::cover);
        if (answers) {
            EXPECT_FALSE(syncWait(std::move(firstLoad)).isNull());
            EXPECT_FALSE(syncWait(std::move(secondLoad)).isNull());
        } else {
            EXPECT_THROW(syncWait(std::move(firstLoad)), DishImageError);
            EXPECT_THROW(syncWait(std::move(secondLoad)), DishImageError);
        }
        EXPECT_EQ(server.received.count("GET "), 1) << server.received.toStdString();
        EXPECT_EQ(service->fetchesInProgress(), 0);
    }
}

}  // namespace
