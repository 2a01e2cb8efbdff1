#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "link/service_app_context.h"
#include "link/stale_link_guard.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "ui/controls/design_bridge.h"
#include "ui/controls/remote_images.h"

namespace {

// The order pane in the right panel of a 1024 × 768 window, the payment card over it.
const char* const kHarness = R"(
import GuestScreen.Controls
import GuestScreen.Order
import QtQuick

Window {
    width: 1024
    height: 768
    visible: true
    // The grounds the home screen draws.
    color: Design.grounds.page
    property alias payment: payment

    Rectangle {
        x: 0
        width: parent.width * 540 / 1024
        height: parent.height
        color: Design.grounds.panel
    }

    WidgetOrder {
        x: parent.width * 540 / 1024
        width: parent.width - x
        height: parent.height
        showServiceButtons: true
    }

    Item {
        anchors.fill: parent
        visible: payment.shown
        DialogPayment { id: payment }
    }
}
)";

// Parses the fixture afresh on each call, so a test may edit its copy without touching another's.
// Text that does not parse as JSON gives an empty object here, not an error; the test then fails
// later, on what is missing from the pane.
QJsonObject orderContext() {
    return QJsonDocument::fromJson(fixture("context/order.json")).object();
}

// The fixture order with these lines instead of its own.
QJsonObject orderWithItems(const QJsonArray& items) {
    QJsonObject context = orderContext();
    // Qt's JSON objects are values: `order` is a copy, and editing it leaves `context` as it was
    // until it is inserted back. Tests that change an order by hand repeat the same take, edit,
    // insert steps.
    QJsonObject order = context.value("order").toObject();
    order.insert("orderItems", items);
    context.insert("order", order);
    return context;
}

// One dish with quantity 1, so price and cost are the same figure. The cost may be a string
// ("300") or a number (590), and both forms are used below. Modifiers are not part of it: a test
// inserts them beside "primary", not inside it.
QJsonObject dishLine(const QString& name, const QJsonValue& cost) {
    return QJsonObject{
        {"primary", QJsonObject{{"name", name}, {"quantity", 1}, {"price", cost}, {"cost", cost}}}};
}

// Goes through AppContext::fromJson, so the tests cover the parsing too. It may be called before
// open(), to set what the window starts with, or after it, to change the order on a live window.
void setContext(const QJsonObject& context) {
    di.get<ServiceAppContext>()->setContext(AppContext::fromJson(context));
}

class OrderViews : public ::testing::Test {
protected:
    void SetUp() override { startAppServices(_home.path()); }

    void TearDown() override {
        // The order matters: the window's items live in the engine's context, so the window goes
        // before the engine, and both go before the services their bindings may still read.
        _window.reset();
        _engine.reset();
        di.reset();
    }

    // Returns the window, which the fixture keeps owning, or null after recording the QML errors
    // as a failure; callers wrap it in ASSERT_TRUE so that they stop there. The engine is kept in
    // a member because the window needs it long after this method returns, while the component is
    // only needed to create it.
    QQuickWindow* open() {
        _engine = std::make_unique<QQmlEngine>();
        prepareViewEngine(*_engine);
        QQmlComponent component(_engine.get());
        component.setData(kHarness, QUrl(QStringLiteral("qrc:/test/OrderHarness.qml")));
        _window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!_window) ADD_FAILURE() << component.errorString().toStdString();
        if (!_window) return nullptr;
        di.get<ServiceDisplayScale>()->init(_window.get());
        // Until the window is exposed there may be no frame to grab and no laid out list to look
        // at. A timeout is recorded as a failure but the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(_window.get(), 5000));
        return _window.get();
    }

    // Works before open() and on an open window alike; the tests that loop over presets call it
    // repeatedly without opening the window again.
    void design(const QString& preset, const QString& theme) {
        const auto service = di.get<ServiceTavlenDesign>();
        service->setDesignConfigType(preset);
        service->setDesignConfigColor(theme);
    }

    // List delegates have no QObject parent: walk the visual tree.
    QList<QQuickItem*> findAll(const char* name) const {
        QList<QQuickItem*> found;
        if (!_window) return found;
        QList<QQuickItem*> pending{_window->contentItem()};
        while (!pending.isEmpty()) {
            // Taking from the end makes this a depth-first walk that visits the last child first:
            // children A, B, C come out as C, B, A. Hidden items are included, so callers check
            // isVisible() where it matters, and the order of the result is not the order on
            // screen.
            QQuickItem* item = pending.takeLast();
            if (item->objectName() == QLatin1String(name)) found.append(item);
            pending.append(item->childItems());
        }
        return found;
    }

    // With several matches this is the first one of findAll()'s walk, which need not be the
    // topmost row. Null means no such item exists at the moment; list rows come and go with
    // scrolling.
    QQuickItem* find(const char* name) const {
        const QList<QQuickItem*> found = findAll(name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The pane opened in the basic light look on an order of `items` (`order` and `context`
    // hold it for the next change), once settled: its line list and the list's glide.
    struct LineList {
        QQuickItem* list = nullptr;
        QObject* glide = nullptr;
    };
    LineList openOnLines(QJsonObject& context, QJsonObject& order, const QJsonArray& items) {
        design(QStringLiteral("basic"), QStringLiteral("light"));
        context = orderContext();
        order = context.value("order").toObject();
        order.insert("orderItems", items);
        context.insert("order", order);
        setContext(context);
        LineList lines;
        if (!open()) return lines;
        lines.list = find("orderLines");
        if (lines.list)
            lines.glide = lines.list->findChild<QObject*>(QStringLiteral("orderLinesGlide"));
        QTest::qWait(300);
        return lines;
    }

    // The short wait lets pending changes reach a frame before the grab. The ASSERT leaves this
    // method only: after an empty grab the calling test goes on, already marked as failed.
    void save(const QString& name) {
        QTest::qWait(50);
        const QImage shot = _window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        QDir().mkpath(GS_ARTIFACTS_DIR);
        EXPECT_TRUE(shot.save(QStringLiteral(GS_ARTIFACTS_DIR "/") + name + ".png"));
    }

    // Every shown text of the pane stays inside it and draws within its own box.
    void expectTextsInside(const QQuickItem* pane) const {
        const QRectF bounds(QPointF(0, 0), pane->size());
        QList<QQuickItem*> items{const_cast<QQuickItem*>(pane)};
        // The list grows while it is walked, so it is read by index with the size checked anew
        // each round; an iterator would not survive the appends. At the end it holds the pane and
        // all its descendants.
        for (int i = 0; i < items.size(); ++i) items.append(items.at(i)->childItems());
        for (QQuickItem* item : items) {
            // isVisible() also covers hidden parents. The class is compared by name because
            // QQuickText is a private Qt class, and inherits() also accepts QML types built on
            // Text.
            if (!item->isVisible() || !item->inherits("QQuickText")) continue;
            if (item->property("text").toString().isEmpty()) continue;
            const QRectF box = item->mapRectToItem(pane, QRectF(QPointF(0, 0), item->size()));
            // Clipped away by the line list is fine; what is drawn must fit.
            if (box.bottom() < 0 || box.top() > pane->height()) continue;
            EXPECT_GE(box.left(), bounds.left() - 0.5)
                << qPrintable(item->property("text").toString());
            EXPECT_LE(box.right(), bounds.right() + 0.5)
                << qPrintable(item->property("text").toString());
            // A box inside the pane is not enough, since text can be painted beyond its own box.
            // With a width of 100 the painted text may measure up to 101; the extra pixel allows
            // for rounding of glyph widths.
            EXPECT_LE(item->property("contentWidth").toReal(), item->width() + 1.0)
                << qPrintable(item->property("text").toString());
        }
    }

    // GoogleTest creates a new fixture object for each test, so each one gets its own empty
    // directory, removed again with the object.
    QTemporaryDir _home;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
};

// Both strings also become part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
struct Look {
    const char* preset;
    const char* theme;
};

class OrderViewsLook : public OrderViews, public ::testing::WithParamInterface<Look> {};

TEST_P(OrderViewsLook, DrawsTheFixtureOrderWithEqualPriceColumns) {
    design(QString::fromLatin1(GetParam().preset), QString::fromLatin1(GetParam().theme));
    setContext(orderContext());
    ASSERT_TRUE(open());

    QQuickItem* pane = find("widgetOrder");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(find("orderTitle")->property("text").toString().right(4), QStringLiteral(" 142"));
    EXPECT_TRUE(find("homeServiceButtons")->isVisible());
    EXPECT_EQ(find("orderLines")->property("count").toInt(), 3);
    EXPECT_GE(findAll("orderLine").size(), 2);
    EXPECT_EQ(find("summaryTotal")->property("text").toString(),
              QString::fromUtf8("1\u00A0609 ₽"));

    // Product and modifier prices share one column, wide enough for the widest.
    const QList<QQuickItem*> cells = findAll("orderPrice");
    ASSERT_GE(cells.size(), 5);
    for (QQuickItem* cell : cells) {
        if (!cell->isVisible()) continue;
        EXPECT_DOUBLE_EQ(cell->width(), cells.first()->width());
        EXPECT_LE(cell->implicitWidth(), cell->width() + 0.5);
    }
    expectTextsInside(pane);
    save(QStringLiteral("order_%1_%2").arg(GetParam().preset, GetParam().theme));

    // Paid: the card thanks the client and names the points.
    QJsonObject context = orderContext();
    QJsonObject order = context.value("order").toObject();
    order.insert("status", "Closed");
    context.insert("order", order);
    setContext(context);
    QQuickItem* card = find("dialogPayment");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(waitUntil([&] { return card->isVisible(); }));
    EXPECT_TRUE(find("paymentPoints")->isVisible());
    EXPECT_TRUE(find("paymentMessage")->property("text").toString().startsWith("Анна"));
    const QQuickItem* cardBox = find("paymentCard");
    EXPECT_GE(cardBox->x(), 0);
    EXPECT_LE(cardBox->x() + cardBox->width(), card->width());
    save(QStringLiteral("payment_%1_%2").arg(GetParam().preset, GetParam().theme));

    // The card weights its title and message in some presets; the styles every view shares
    // stay as designed.
    QQmlExpression shared(qmlContext(_window.get()), _window.get(),
                          QStringLiteral("[Design.fonts.name.weight, Design.fonts.medium.weight]"));
    const QVariantList weights = shared.evaluate().toList();
    const QVariantMap designed = DesignBridge().fonts().toMap();
    ASSERT_EQ(weights.size(), 2) << shared.error().toString().toStdString();
    EXPECT_EQ(weights.value(0).toInt(), designed.value("name").value<QFont>().weight());
    EXPECT_EQ(weights.value(1).toInt(), designed.value("medium").value<QFont>().weight());
}

// A line the cashier adds is marked with a soft fill that fades out; the total shows what
// the change added; a removed line fades out instead of vanishing.
TEST_P(OrderViewsLook, ChangesAreMarkedAndTheMarksFade) {
    design(QString::fromLatin1(GetParam().preset), QString::fromLatin1(GetParam().theme));
    QJsonArray items{dishLine("Суп", "300"), dishLine("Чай", "100")};
    setContext(orderWithItems(items));
    QQuickWindow* window = open();
    ASSERT_TRUE(window);
    // Lets the two-line order settle first, so that what is seen next comes from the change to
    // three lines.
    QTest::qWait(300);
    const QString look = QStringLiteral("%1_%2").arg(GetParam().preset, GetParam().theme);

    items.append(dishLine("Пирог", "350"));
    setContext(orderWithItems(items));
    QQuickItem* mark = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The rows have a mark item even while it is hidden, so the one that is visible is picked.
        // The pointer is used again after the fade; that works because its line stays in the order
        // until then.
        for (QQuickItem* each : findAll("orderLineMark"))
            if (each->isVisible()) mark = each;
        return mark != nullptr;
    }));
    QTest::qWait(100);
    // A blank spot of the marked row against the same spot one row up.
    const QPointF spot = mark->mapToScene(QPointF(mark->width() * 0.45, mark->height() * 0.5));
    // The step up is the height of the item two levels above the mark, so this relies on how the
    // row is nested in QML. The new line is the third one, so there is an unmarked row above it to
    // compare with.
    const QQuickItem* line = mark->parentItem()->parentItem();
    const QPointF above = spot - QPointF(0, line->height());
    // Both colours come from a single grab and so from the same moment of the fade. The image is
    // in device pixels: at a ratio of 2 the scene point (100, 50) is pixel (200, 100).
    const auto pixels = [&] {
        const QImage shot = window->grabWindow();
        const qreal ratio = window->devicePixelRatio();
        return std::pair{shot.pixelColor((spot * ratio).toPoint()),
                         shot.pixelColor((above * ratio).toPoint())};
    };
    const auto [marked, plain] = pixels();
    EXPECT_NE(marked, plain) << look.toStdString();
    QQuickItem* change = find("summaryTotalChange");
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->isVisible());
    // Two lines of 300 and 100 were there and one of 350 came, so the label shows the difference
    // of 350, not the new sum.
    EXPECT_EQ(change->property("text").toString(), QStringLiteral("+ 350 ₽"));
    save("marked_line_" + look);

    QTest::qWait(2600);
    const auto [faded, stillPlain] = pixels();
    EXPECT_EQ(faded, stillPlain) << look.toStdString();
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(change->isVisible());

    // Removed: the row is still there, fading, for a moment.
    items.removeAt(0);
    setContext(orderWithItems(items));
    QTest::qWait(120);
    const QList<QQuickItem*> rows = findAll("orderLine");
    // Strictly between the limits, so neither a row still fully shown nor one already gone counts
    // as fading. The 120 ms wait above has to land inside the fade: if its duration changes, the
    // wait must follow.
    const bool fading = std::any_of(rows.begin(), rows.end(), [](const QQuickItem* row) {
        return row->isVisible() && row->opacity() > 0.05 && row->opacity() < 0.95;
    });
    EXPECT_TRUE(fading) << look.toStdString();
    QTest::qWait(600);
    EXPECT_EQ(find("orderLines")->property("count").toInt(), 2);
}

// With the live link down past its window the order stays, the title bar says it is being
// updated and no amount is offered as the one to pay; the next context ends it.
TEST_F(OrderViews, AnOrderThatMayBeOutOfDateSaysSo) {
    design(QStringLiteral("basic"), QStringLiteral("light"));
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The guard's clock reads the local `now` by reference, so the test moves time by changing
    // that variable: 71 seconds against a limit of 70, with no real waiting. The guard is
    // registered before open() so that it is in place when the views are created.
    auto guard = std::make_shared<StaleLinkGuard>(std::chrono::seconds(70), [&now] { return now; });
    di.registerSingleton<StaleLinkGuard>(guard);
    QJsonObject context = orderContext();
    context.insert("currentIikoScreen", "OrderPayScreen");
    setContext(context);
    guard->markContextAccepted();
    ASSERT_TRUE(open());
    QQuickItem* notice = find("orderStaleNotice");
    ASSERT_NE(notice, nullptr);
    QQuickItem* message = find("paymentMessage");
    ASSERT_NE(message, nullptr);
    // Kept to compare with after the link recovers, so the test does not depend on the wording of
    // the normal message.
    const QString askToPay = message->property("text").toString();
    EXPECT_FALSE(notice->isVisible());

    // All three steps are needed, in this order: the link is reported down, time passes the limit,
    // and evaluate() makes the guard look at the clock again.
    guard->markConsumerDown();
    now = now.addSecs(71);
    guard->evaluate();
    EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Заказ обновляется…"));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Заказ обновляется…"));
    save("order_stale_notice");

    guard->markContextAccepted();
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    EXPECT_EQ(message->property("text").toString(), askToPay);
}

// Three presets in two themes give six looks, and each TEST_P above runs once per look. The last
// argument builds readable names such as basic_light, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(PresetsAndThemes, OrderViewsLook,
                         ::testing::Values(Look{"basic", "light"}, Look{"basic", "dark"},
                                           Look{"classic", "light"}, Look{"classic", "dark"},
                                           Look{"modern", "light"}, Look{"modern", "dark"}),
                         [](const auto& info) {
                             return std::string(info.param.preset) + "_" + info.param.theme;
                         });

// The pixels of an item's box in a fresh screenshot.
QImage crop(QQuickWindow* window, const QQuickItem* item) {
    QTest::qWait(50);
    const QRectF box = item->mapRectToScene(QRectF(QPointF(0, 0), item->size()));
    // toAlignedRect() rounds outwards, so pixels partly covered at the edges are kept: a box from
    // 10.4 to 20.6 becomes 10 to 21.
    return window->grabWindow().copy(box.toAlignedRect());
}

// Hostile but valid texts: emoji draw in colour, control characters draw nothing.
TEST_F(OrderViews, EmojiDrawInColourAndControlCharactersDrawNothing) {
    design(QStringLiteral("basic"), QStringLiteral("light"));
    const auto withLine = [](const QString& name, const QString& number) {
        QJsonObject context = orderContext();
        QJsonObject order = context.value("order").toObject();
        order.insert(
            "orderItems",
            QJsonArray{QJsonObject{
                {"primary",
                 QJsonObject{{"name", name}, {"quantity", 1}, {"price", 590}, {"cost", 590}}}}});
        order.insert("number", number);
        context.insert("order", order);
        return context;
    };
    // The baseline: a plain name and an empty order number, captured in the same window that later
    // shows the odd texts, so that the two pictures differ only by the texts.
    setContext(withLine(QStringLiteral("Пицца"), QStringLiteral("")));
    ASSERT_TRUE(open());
    QQuickItem* title = find("orderTitle");
    ASSERT_NE(title, nullptr);
    const QImage plainTitle = crop(_window.get(), title);
    const int plainColour = colourfulPixels(crop(_window.get(), find("orderLine")));

    setContext(withLine(QStringLiteral("Пицца \u202E🍕🍕🍕"),
                        QString(QChar(0)) + QStringLiteral("\u0007\u0001")));
    QTest::qWait(100);
    const QImage emojiLine = crop(_window.get(), find("orderLine"));
    save(QStringLiteral("order_emoji_line"));
    // The plain row may have coloured pixels of its own, so they are subtracted: with 40 of them
    // the emoji row needs more than 190.
    EXPECT_GT(colourfulPixels(emojiLine) - plainColour, 150) << "emoji drawn without colour";
    // The number of control characters is an empty number: the title is drawn as without one.
    EXPECT_EQ(crop(_window.get(), title), plainTitle);
}

// Ten thousand lines with long names and 30-digit amounts: the list stays virtual, ends
// at the newest line, and nothing runs off the pane.
TEST_F(OrderViews, HugeOrderStaysReadableAndScrollsToItsEnd) {
    design(QStringLiteral("modern"), QStringLiteral("dark"));
    // A small order is shown first, so that the total has a figure to start counting from when the
    // huge one arrives.
    setContext(orderContext());
    ASSERT_TRUE(open());
    QQuickItem* list = find("orderLines");
    ASSERT_NE(list, nullptr);

    QJsonObject context = orderContext();
    QJsonObject order = context.value("order").toObject();
    QJsonArray items;
    const QString longName = QString("Очень длинное название блюда ").repeated(6);
    const QString huge = QStringLiteral("123456789012345678901234567890");
    for (int i = 0; i < 10000; ++i) {
        QJsonObject primary{{"name", i % 3 == 0 ? longName + QString::number(i) : QString()},
                            {"quantity", i % 2 ? "1" : huge},
                            {"price", huge},
                            {"cost", i % 5 ? QStringLiteral("10") : huge}};
        if (i % 4 == 0)
            primary.insert(
                "modifiers",
                QJsonArray{QJsonObject{
                    {"name", longName}, {"quantity", 1}, {"price", huge}, {"cost", huge}}});
        items.append(QJsonObject{{"primary", primary}});
    }
    order.insert("orderItems", items);
    order.insert("discountAmount", huge);
    context.insert("order", order);
    setContext(context);

    // The total counts towards the new figure through several steps, then settles.
    QQuickItem* total = find("summaryTotal");
    QSet<QString> shown;
    // The timer starts in the first pass, and the isValid() test keeps elapsed() from being read
    // before that. The text is sampled about every 16 ms for 2.3 seconds; the set keeps distinct
    // figures, so a total that jumped would give two at most, the old and the new.
    for (QElapsedTimer timer; !timer.isValid() || timer.elapsed() < 2300; QTest::qWait(16)) {
        if (!timer.isValid()) timer.start();
        shown.insert(total->property("text").toString());
    }
    EXPECT_GE(shown.size(), 3);
    EXPECT_EQ(list->property("count").toInt(), 10000);
    EXPECT_TRUE(waitUntil([&] { return list->property("atYEnd").toBool(); }));
    EXPECT_LT(findAll("orderLine").size(), 200);
    // 2,000 lines and 2,500 modifiers cost the huge amount, and one such amount is taken off as
    // discount: 4,499 × 1.23456789…e29 = 5.55432093…e32. The 8,000 lines at 10 add just 80,000,
    // far below the digits compared. Without the discount the figure would start with 555 555 550.
    EXPECT_TRUE(total->property("text").toString().startsWith(
        QString::fromUtf8("555\u00A0432\u00A0093\u00A0")));
    expectTextsInside(find("widgetOrder"));
    save(QStringLiteral("order_huge_modern_dark"));

    // One more line: the list shows the end again.
    QJsonArray more = order.value("orderItems").toArray();
    more.append(QJsonObject{
        {"primary",
         QJsonObject{{"name", "Лимонад"}, {"quantity", 1}, {"price", 150}, {"cost", 150}}}});
    order.insert("orderItems", more);
    context.insert("order", order);
    setContext(context);
    EXPECT_TRUE(waitUntil([&] { return list->property("atYEnd").toBool(); }));
}

}  // namespace

namespace {

// A text style's height is a multiple of its font size: wrapped lines sit that far apart,
// in every preset (not a multiple of the font's own, looser line height).
TEST_F(OrderViews, WrappedNamesKeepTheDesignedLineHeight) {
    const QString name = QStringLiteral("Очень длинное название блюда ").repeated(6);
    setContext(orderWithItems({dishLine(name, 590)}));
    ASSERT_TRUE(open());
    for (const char* preset : {"basic", "classic", "modern"}) {
        design(QString::fromLatin1(preset), QStringLiteral("light"));
        QTest::qWait(50);
        QQuickItem* text = nullptr;
        for (QQuickItem* item : findAll("orderLineName"))
            if (item->isVisible()) text = item;
        ASSERT_NE(text, nullptr) << preset;
        const int lines = text->property("lineCount").toInt();
        ASSERT_GE(lines, 3) << preset;
        const QFont font = text->property("font").value<QFont>();
        double designed = 0;
        // `designed` stays 0 if the active preset has no such style or gives it no height, and the
        // assertion below then stops the test instead of comparing with nothing. The values are
        // read after design(), so they belong to the preset of this round.
        for (const auto& [key, style] : activeDesignValues().textStyles)
            if (key == QLatin1String("small_2")) designed = style.height.value_or(0);
        ASSERT_GT(designed, 0) << preset;
        // The content height divided by the number of lines is the distance from line to line. A
        // multiple of 1.2 at 16 pixels, for example, asks for 19.2, give or take 0.6.
        EXPECT_NEAR(text->property("contentHeight").toReal() / lines, designed * font.pixelSize(),
                    0.6)
            << preset;
    }
    save(QStringLiteral("order_wrapped_name"));
}

}  // namespace

namespace {

QJsonObject numberedLine(int i) {
    return QJsonObject{{"primary", QJsonObject{{"name", QStringLiteral("Позиция %1").arg(i)},
                                               {"quantity", 1},
                                               {"price", 100},
                                               {"cost", 100}}}};
}

// A context that adds a line glides the list to its end in about 100 ms, through frames in
// between, once per context: no second scroll runs when nothing new came. Contexts in quick
// succession jump.
TEST_F(OrderViews, NewLinesGlideIntoViewOncePerContext) {
    design(QStringLiteral("basic"), QStringLiteral("light"));
    QJsonObject context = orderContext();
    QJsonObject order = context.value("order").toObject();
    QJsonArray items;
    const auto line = numberedLine;
    // Forty lines are more than the pane can show, so the list has somewhere to scroll to.
    for (int i = 0; i < 40; ++i) items.append(line(i));
    order.insert("orderItems", items);
    context.insert("order", order);
    setContext(context);
    ASSERT_TRUE(open());
    QQuickItem* list = find("orderLines");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->property("atYEnd").toBool(); }));
    // The glide is an animation and not an item, so findAll() would not meet it; it is looked up
    // among the list's QObject children instead.
    QObject* glide = list->findChild<QObject*>(QStringLiteral("orderLinesGlide"));
    ASSERT_NE(glide, nullptr);
    QTest::qWait(300);

    items.append(line(40));
    order.insert("orderItems", items);
    context.insert("order", order);
    // Read before the context is published, so that the first recorded position is the one the
    // glide starts from.
    const qreal before = list->property("contentY").toReal();
    QList<qreal> positions{before};
    qint64 lastMove = 0;
    int starts = 0;
    bool wasRunning = false;
    QElapsedTimer clock;
    clock.start();
    setContext(context);
    while (clock.elapsed() < 700) {
        const qreal now = list->property("contentY").toReal();
        if (positions.last() != now) {
            positions << now;
            lastMove = clock.elapsed();
        }
        const bool running = glide->property("running").toBool();
        // Counts changes from stopped to running, not samples: stopped, running, running, stopped,
        // running makes two starts.
        if (running && !wasRunning) ++starts;
        wasRunning = running;
        QTest::qWait(2);
    }
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_GT(positions.last(), before);
    // Frames in between, not a jump.
    EXPECT_GE(positions.size(), 4) << "positions seen: " << positions.size() - 1;
    EXPECT_LE(lastMove, 350);
    EXPECT_EQ(starts, 1);

    // Contexts in quick succession (a replayed order) jump to the end: no glide for them.
    for (int i = 41; i <= 43; ++i) {
        items.append(line(i));
        order.insert("orderItems", items);
        context.insert("order", order);
        setContext(context);
        QTest::qWait(40);
        if (i > 41) {
            EXPECT_FALSE(glide->property("running").toBool()) << i;
            EXPECT_TRUE(list->property("atYEnd").toBool())
                << i << " y " << list->property("contentY").toReal() << " h "
                << list->property("contentHeight").toReal() << " view " << list->height()
                << " origin " << list->property("originY").toReal();
        }
    }
}

// An order that appears on an empty list shows its end in the first frame it is drawn in,
// without a glide from its top (its top page of rows would be made for nothing).
TEST_F(OrderViews, AnAppearingOrderShowsItsEndAtOnce) {
    QJsonObject context, order;
    const LineList lines = openOnLines(context, order, QJsonArray());
    QQuickItem* list = lines.list;
    QObject* glide = lines.glide;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(glide, nullptr);

    QJsonArray items;
    for (int i = 0; i < 200; ++i) items.append(numberedLine(i));
    order.insert("orderItems", items);
    context.insert("order", order);
    PropertyRecorder positions(list, "contentY");
    setContext(context);
    QTest::qWait(50);
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_FALSE(glide->property("running").toBool());
    // Straight to the end: not from a page above it.
    for (const qreal y : positions.values)
        EXPECT_GT(y, list->property("contentY").toReal() - list->height() / 2) << y;
    bool lastShown = false;
    for (QQuickItem* name : findAll("orderLineName"))
        lastShown |= name->isVisible() &&
                     name->property("text").toString().contains("Позиция 199", Qt::CaseInsensitive);
    EXPECT_TRUE(lastShown);
}

// Thousands of new lines are not glided over (every row on the way would be built, which
// froze a loaded machine for minutes): the list jumps to its last page and glides from there.
TEST_F(OrderViews, AFarEndIsJumpedToItsLastPageBeforeTheGlide) {
    QJsonArray items;
    for (int i = 0; i < 3; ++i) items.append(numberedLine(i));
    QJsonObject context, order;
    const LineList lines = openOnLines(context, order, items);
    QQuickItem* list = lines.list;
    QObject* glide = lines.glide;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(glide, nullptr);

    for (int i = 3; i < 5000; ++i) items.append(numberedLine(i));
    order.insert("orderItems", items);
    context.insert("order", order);
    PropertyRecorder positions(list, "contentY");
    setContext(context);
    ASSERT_TRUE(waitUntil([&] { return glide->property("running").toBool(); }, 2000));
    ASSERT_TRUE(waitUntil([&] { return !glide->property("running").toBool(); }, 2000));
    const qreal end = list->property("contentY").toReal();
    EXPECT_TRUE(list->property("atYEnd").toBool());
    // Once the list has found its end, it never goes back more than a page.
    const qreal lastPage = end - list->height() - 1;
    const auto found = std::find_if(positions.values.cbegin(), positions.values.cend(),
                                    [&](qreal y) { return y >= lastPage; });
    ASSERT_NE(found, positions.values.cend());
    const qreal glideStart = *std::min_element(found, positions.values.cend());
    EXPECT_GE(glideStart, lastPage) << "glided from " << glideStart << " to " << end;
}

}  // namespace

namespace {

// Prices that are wide in drawing though short in characters keep to one line in the shared
// column, in every preset.
TEST_F(OrderViews, WidePricesStayOnOneLine) {
    QJsonObject cake = dishLine(QStringLiteral("Торт"), 5);
    cake.insert("modifiers",
                QJsonArray{QJsonObject{{"name", "Крем"}, {"quantity", 1}, {"cost", "1111.11"}}});
    setContext(orderWithItems({dishLine(QStringLiteral("Чай"), "99999.99"), cake}));
    ASSERT_TRUE(open());
    for (const char* preset : {"basic", "classic", "modern"}) {
        design(QString::fromLatin1(preset), QStringLiteral("light"));
        QTest::qWait(50);
        int checked = 0;
        for (QQuickItem* amount : findAll("priceAmount")) {
            if (!amount->isVisible() || amount->property("text").toString().isEmpty()) continue;
            EXPECT_EQ(amount->property("lineCount").toInt(), 1)
                << preset << ": " << amount->property("text").toString().toStdString();
            ++checked;
        }
        // Guards against a loop that checked nothing. Three amounts are expected: the tea, the
        // cake and the cake's modifier.
        EXPECT_GE(checked, 3) << preset;
        save(QStringLiteral("order_wide_prices_%1").arg(QLatin1String(preset)));
    }
}

}  // namespace
