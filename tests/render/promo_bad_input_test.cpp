#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "guest_screens_fixture.h"
#include "ui/controls/remote_images.h"

// Promotions, dishes and pictures as no back office should send them, on the live screen:
// it keeps drawing, stays readable and keeps its memory.
namespace {

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x8d, 0xc4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves pictures that go wrong in every way: /tiny.png (1×1), /huge.png (8000×8000),
// /text.png (not a picture), /slow.png (answers after 30 s) and /never.png (never answers).
class PictureServer : public QTcpServer {
public:
    PictureServer() : _tiny(png({1, 1})), _huge(png({8000, 8000})) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name);
    }
    // How often each path was asked for.
    QMap<QByteArray, int> requests;

private:
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        if (!request.startsWith("GET ")) return;
        const QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
        ++requests[path];
        const auto reply = [socket](const QByteArray& type, const QByteArray& body) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                          "\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        };
        if (path == "/tiny.png") return reply("image/png", _tiny);
        if (path == "/huge.png") return reply("image/png", _huge);
        if (path == "/text.png") return reply("image/png", "no picture here");
        if (path == "/slow.png") {
            QPointer<QTcpSocket> later(socket);
            QTimer::singleShot(30000, this, [later, reply, this] {
                if (later) reply("image/png", _tiny);
            });
        }
        // /never.png and anything else: the connection stays open, unanswered.
    }

    QByteArray _tiny, _huge;
};

// Resident memory of this process (the screen runs in it), in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

QJsonObject promotion(const QString& name, const QString& imageUrl = {}) {
    return {{"name", name}, {"tags", QJsonArray{"акция"}}, {"imageUrl", imageUrl}};
}

QJsonObject dish(const QString& name, const QString& imageUrl = {}) {
    return {{"name", name},      {"tags", QJsonArray{}}, {"imageUrl", imageUrl},
            {"price", "199.00"}, {"weight", "250"},      {"weightType", "г"}};
}

TEST_F(GuestScreens, BadPromotionsAndPicturesKeepTheScreenDrawing) {
    allowedErrors << "Error transferring"
                  << "Failed show"
                  << "Error decoding";
    PictureServer pictures;
    startLinked(fullHdSize);
    const QString longName =
        QString("Пицца @GENERAL@в подарок@GENERAL@ !code!ЛЕТО!code! ").repeated(60).left(2000);
    const QStringList oddPictures{
        pictures.url("tiny.png"),      pictures.url("huge.png"),  pictures.url("text.png"),
        pictures.url("slow.png"),      pictures.url("never.png"), "file:///etc/passwd",
        "ftp://127.0.0.1/picture.png", "javascript:alert(1)",     "http://"};

    const auto withLoyalty = [&](const QJsonArray& dishes, const QJsonArray& promotions) {
        QJsonObject context = RenderContexts::scene(*stand, "06-line-coffee");
        QJsonObject order = context.value("order").toObject();
        QJsonObject loyalty = order.value("loyalty").toObject();
        loyalty.insert("recommendations", dishes);
        loyalty.insert("promotions", promotions);
        order.insert("loyalty", loyalty);
        context.insert("order", order);
        return context;
    };
    QJsonArray tagged;
    for (const char* name :
         {"@GENERAL@@GENERAL@", "!code!!code!", "!hide!!hide!", "@GENERAL@", "/n/n/n", "",
          "Скидка !code!ЛЕТО", "Пицца @GENERAL@ в подарок", "а !hide!б", "@ERROR@@GREEN@x@ERROR@"})
        tagged.append(promotion(name));
    QJsonArray fifty, hundred, oddPromotions, oddDishes;
    for (int i = 0; i < 50; ++i) fifty.append(promotion(QString("Акция %1").arg(i + 1)));
    for (int i = 0; i < 100; ++i) hundred.append(dish(QString("Блюдо %1").arg(i + 1)));
    for (const QString& url : oddPictures) {
        oddPromotions.append(promotion("Акция с картинкой " + url, url));
        oddDishes.append(dish("Блюдо с картинкой " + url, url));
    }
    const auto reversed = [](const QJsonArray& list) {
        QJsonArray turned;
        for (const QJsonValue& each : list) turned.prepend(each);
        return turned;
    };
    QJsonObject oddSlides = RenderContexts::scene(*stand, "01-idle");
    oddSlides.insert("greetingPromoImages", QJsonArray::fromStringList(oddPictures));

    struct Case {
        const char* name;
        QJsonObject context;
    };
    const std::vector<Case> cases = {
        {"long_names", withLoyalty({dish(longName), dish(longName)},
                                   {promotion(longName), promotion(longName.toUpper())})},
        {"names_of_marks_only", withLoyalty({}, tagged)},
        {"fifty_promotions", withLoyalty({}, fifty)},
        {"hundred_dishes", withLoyalty(hundred, {})},
        {"odd_dishes", withLoyalty(oddDishes, {})},
        {"odd_dishes_reversed", withLoyalty(reversed(oddDishes), {})},
        {"odd_pictures", withLoyalty(oddDishes, oddPromotions)},
        {"odd_slides", oddSlides},
    };
    // Requests for the pictures the server answers at once.
    const auto asked = [&] {
        return pictures.requests.value("/tiny.png") + pictures.requests.value("/huge.png") +
               pictures.requests.value("/text.png");
    };
    int askedForDishes = 0;
    const double before = residentMiB();
    for (const Case& c : cases) {
        QElapsedTimer took;
        took.start();
        ASSERT_TRUE(screen->publish(c.context)) << where(c.name);
        EXPECT_LT(took.elapsed(), 5000) << c.name;
        // Frames keep coming while pictures load, fail or never answer.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(screen->waitFrames(2, 3000)) << where(QString(c.name) + ": no frames");
            QTest::qWait(300);
        }
        GuestScreenHarness::save(screen->grab(), QStringLiteral("bad_promo_%1").arg(c.name));
        const bool idle = QByteArray(c.name) == "odd_slides";
        EXPECT_EQ(screen->shownOf({"homeIdle", "homeOrderLayout"}),
                  QStringList{idle ? "homeIdle" : "homeOrderLayout"})
            << c.name;
        if (!idle) {
            const QQuickItem* bar = screen->item("homePromoBar");
            ASSERT_TRUE(bar) << c.name;
            const int pages = bar->property("count").toInt();
            if (QByteArray(c.name) == "fifty_promotions") {
                EXPECT_EQ(pages, 50);
            } else if (QByteArray(c.name) == "hundred_dishes") {
                EXPECT_EQ(pages, 25);
            }
            // The order beside the bar still shows whole.
            EXPECT_TRUE(screen->isShown("orderLines")) << c.name;
        }
        // Dish pictures already answered, good or bad, are not fetched again.
        if (QByteArray(c.name) == "odd_dishes") askedForDishes = asked();
        if (QByteArray(c.name) == "odd_dishes_reversed") {
            EXPECT_EQ(asked(), askedForDishes);
        }
        // The promotion name's texture and the pictures are drawn at the size shown.
        EXPECT_LT(residentMiB() - before, 400) << c.name;
    }
    // Slides, promotion cards and dish cards each ask for a picture a few times at most: no
    // retry storm against a server that fails.
    for (auto it = pictures.requests.cbegin(); it != pictures.requests.cend(); ++it)
        EXPECT_LE(it.value(), 8) << it.key().toStdString();

    // A server that never answers lets go of the picture after a while: the card shows its
    // placeholder.
    ASSERT_TRUE(screen->publish(withLoyalty({dish("Блюдо", pictures.url("silent.png"))}, {})));
    QQuickItem* placeholder = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
            const QList<QQuickItem*> shown = screen->items("recommendationPlaceholder");
            placeholder = shown.isEmpty() ? nullptr : shown.first();
            return placeholder && screen->isShown(placeholder);
        },
        RemoteImagesFactory::transferTimeoutMs + 5000))
        << "the silent server held the picture";
    EXPECT_EQ(pictures.requests.value("/silent.png"), 1);
}

}  // namespace

// Every name the screen shows is thousands of characters long, an emoji among every few words
// (each emoji laid out is a colour picture decoded afresh): its frames come as soon as those
// of the same context with names of a few words.
TEST_F(GuestScreens, GiantNamesEverywhereKeepTheFramesQuick) {
    startLinked(fullHdSize);
    const auto named = [](int round, const QString& place, int length) {
        QString name = QStringLiteral("%1 %2: ").arg(place).arg(round);
        const QString words[] = {"очень ", "длинное ", "название ", "\U0001F355 "};
        for (int i = 0; name.size() < length; ++i) name += words[i % 4];
        name.truncate(length);
        if (name.back().isHighSurrogate()) name.chop(1);  // half an emoji is no JSON
        return name;
    };
    const auto context = [&](int round, int length) {
        const auto renamed = [&](QJsonArray list, const QString& place) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject each = list[i].toObject();
                each.insert("name", named(round, place + QString::number(i), length));
                list[i] = each;
            }
            return list;
        };
        QJsonObject scene = RenderContexts::scene(*stand, "08-promotions");
        QJsonObject order = scene.value("order").toObject();
        QJsonArray items = order.value("orderItems").toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject item = items[i].toObject();
            for (const char* part : {"primary", "secondary"}) {
                if (!item.contains(part)) continue;
                QJsonObject line = item.value(part).toObject();
                line.insert("name", named(round, QStringLiteral("line%1").arg(i), length));
                line.insert("modifiers", renamed(line.value("modifiers").toArray(), "mod"));
                item.insert(part, line);
            }
            item.insert("modifiers", renamed(item.value("modifiers").toArray(), "mod"));
            items[i] = item;
        }
        order.insert("orderItems", items);
        QJsonObject client = order.value("client").toObject();
        client.insert("name", named(round, "name", length));
        client.insert("surname", named(round, "surname", length));
        order.insert("client", client);
        QJsonObject loyalty = order.value("loyalty").toObject();
        loyalty.insert("clientGreetingMessage", named(round, "greeting", length));
        loyalty.insert("recommendations",
                       renamed(loyalty.value("recommendations").toArray(), "dish"));
        loyalty.insert("promotions", renamed(loyalty.value("promotions").toArray(), "promo"));
        order.insert("loyalty", loyalty);
        scene.insert("order", order);
        return scene;
    };
    // Milliseconds from the context to its second frame.
    const auto shownIn = [&](const QJsonObject& shown) -> qint64 {
        QElapsedTimer took;
        took.start();
        if (!screen->publish(shown) || !screen->waitFrames(2)) return -1;
        const qint64 ms = took.elapsed();
        QTest::qWait(200);
        return ms;
    };
    ASSERT_GE(shownIn(context(0, 30)), 0);  // the promotions' bar and cards made once
    std::vector<qint64> ordinary, giant;
    for (int round = 1; round <= 5; ++round) {
        ordinary.push_back(shownIn(context(round, 30)));
        giant.push_back(shownIn(context(round, 5000)));
        GuestScreenHarness::save(screen->grab(), QStringLiteral("giant_names_everywhere"));
    }
    std::sort(ordinary.begin(), ordinary.end());
    std::sort(giant.begin(), giant.end());
    ASSERT_GE(ordinary.front(), 0);
    ASSERT_GE(giant.front(), 0);
    // Some 370 ms more here while the names kept 1 600 characters for each line, and fitted
    // texts and promotions tried every size with them. What is left is mostly the colour emoji
    // decoded at each layout, which has cost from nothing to 130 ms more between runs here.
    EXPECT_LT(giant[2], ordinary[2] + 200) << "median ms, ordinary " << ordinary[2];
    const QQuickItem* name = screen->item("clientName");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->property("truncated").toBool());
}
