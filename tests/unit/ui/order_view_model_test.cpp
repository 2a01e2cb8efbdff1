/*
 * Checks how an order context, pushed in as JSON, becomes the lines, totals and promotion boxes of
 * the order pane. Most tests send bytes through the shared ServiceAppContext; a view model takes
 * the current context when it is built, follows later ones, and passes the data to its lines and
 * summary models, where the results are read. The OrderLineRows, OrderLineMarks and OrderLineName
 * tests need no services and call OrderLinesModel directly. Two things are shared beyond a single
 * model: the di registry, filled before each fixture test and reset after it, and the ChangeMarks
 * clock, which a test that replaces it has to put back.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "backend/json/display_text.h"
#include "brand/brand_assets_setup.h"
#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/order/change_marks.h"
#include "ui/order/order_lines_model.h"
#include "ui/order/order_summary_model.h"
#include "ui/order/order_view_model.h"

namespace {

// Lets expected texts show where a no-break space belongs: nb("1␣234.50 ₽") has U+00A0 between 1
// and 234, while the space before the currency sign stays an ordinary one. Comparing with a plain
// space in both places would fail, though the two look the same on screen.
QString nb(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("␣"), QString(QChar(0x00A0)));
}

// Services have to be registered before setContext() or a view model is used, so both wait until
// SetUp() has run.
class OrderViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        registerViewServices();
    }
    // Runs before owner is destroyed, so view models still parented to it are deleted after the
    // registry is reset. Their clean-up must not depend on looking a service up in di.
    void TearDown() override { di.reset(); }

    // Tests read the models right after this call without running an event loop, so a context has
    // to reach them before it returns.
    static void setContext(const QByteArray& json) {
        di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(json));
    }
    static QJsonObject fixtureContext() {
        return QJsonDocument::fromJson(fixture("context/order.json")).object();
    }
    // Line i costs 100 + i and has quantity 1, except changedLine, which gets 3. The default of -1
    // matches no line. Two calls with the same count thus differ in one quantity at most, and a
    // call with one more only appends a line.
    static QByteArray withLines(int count, int changedLine = -1) {
        QJsonArray lines;
        for (int i = 0; i < count; ++i) {
            lines.append(
                QJsonObject{{"primary", QJsonObject{{"name", QStringLiteral("Dish %1").arg(i)},
                                                    {"quantity", i == changedLine ? 3 : 1},
                                                    {"cost", QString::number(100 + i)}}}});
        }
        return QJsonDocument(QJsonObject{{"order", QJsonObject{{"orderItems", lines}}}}).toJson();
    }
    // The parent owns the model, so tests don't delete it unless the deletion itself is what they
    // check.
    static OrderViewModel* makeModel(QObject* parent, const QString& preset = "basic") {
        auto* model = new OrderViewModel(parent);
        // The sign is part of the texts the price column is measured by (priceTexts(),
        // widestPriceText()), but not of a row's own priceText: "590" in the row.
        model->setCurrencySign(QStringLiteral("₽"));
        model->setPreset(preset);
        return model;
    }

    QObject owner;
};

// A closed bracket pair goes together with the spaces around it and leaves one space between the
// words, even where there was none: "Pizza[30 cm]Margherita" must not become "PizzaMargherita". At
// either end no space is left. A bracket without its partner, or a pair in the wrong order, is
// ordinary text and stays.
TEST(OrderLineName, DropsBracketedPartsKeepingTheWordsApart) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Pizza [30 cm] Margherita", "Pizza Margherita"},
        {"Pizza[30 cm]Margherita", "Pizza Margherita"},
        {"Pizza [30 cm] [thin]  Margherita", "Pizza Margherita"},
        {"Пицца Маргарита [30 см]", "Пицца Маргарита"},
        {"[promo] Tea", "Tea"},
        {"[30 cm]", ""},
        {"  Soup  ", "Soup"},
        {"Soup [unclosed", "Soup [unclosed"},
        {"Tea ]x[", "Tea ]x["},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(OrderLinesModel::productName(QString::fromUtf8(name)), QString::fromUtf8(shown))
            << name;
}

TEST_F(OrderViewModelTest, FixtureOrderLinesAreReadyToDraw) {
    setContext(fixture("context/order.json"));
    OrderViewModel* model = makeModel(&owner);
    const OrderLinesModel& lines = *model->lines();
    // Watches the model's signals and checks that they agree with its rows and indexes. In Warning
    // mode a breach is logged and does not fail the test.
    QAbstractItemModelTester tester(model->lines(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(lines.rowCount(), 3);
    // The suffix brings its own leading space, so it can be put straight after the title.
    EXPECT_EQ(model->titleSuffix(), QStringLiteral(" 142"));

    const auto& pizza = lines.row(0);
    EXPECT_EQ(pizza.name, QStringLiteral("ПИЦЦА МАРГАРИТА"));
    EXPECT_EQ(pizza.quantityText, QString());  // quantity 1 shows nothing for a product
    EXPECT_EQ(pizza.priceText, QStringLiteral("590"));
    ASSERT_EQ(pizza.modifiers.size(), 1);  // the product's own modifier joins a simple line
    const QVariantMap cheese = pizza.modifiers.at(0).toMap();
    EXPECT_EQ(cheese["name"], QStringLiteral("ДВОЙНОЙ СЫР"));
    EXPECT_EQ(cheese["quantityText"], QStringLiteral("1"));  // ... but 1 for a modifier
    EXPECT_EQ(cheese["priceText"], QStringLiteral("+ 80"));
    EXPECT_TRUE(pizza.isFirst);
    // A divider belongs between two lines, so the last row has none; the same role is checked as
    // false on row 2 below.
    EXPECT_TRUE(lines.data(lines.index(0), OrderLinesModel::DividerAfterRole).toBool());

    // A line of two halves has no price or quantity of its own to draw: each half carries its own
    // figures, while the modifier is listed on the line.
    const auto& halves = lines.row(1);
    EXPECT_TRUE(halves.twoProducts);
    EXPECT_EQ(halves.priceText, QString());
    ASSERT_EQ(halves.products.size(), 2);
    // A fractional quantity is shown with two decimals, a whole one with none, as in "2" for the
    // lemonade.
    EXPECT_EQ(halves.products[0].toMap()["quantityText"], QStringLiteral("0.50"));
    EXPECT_EQ(halves.products[1].toMap()["priceText"], QStringLiteral("350.25"));
    ASSERT_EQ(halves.modifiers.size(), 1);
    EXPECT_EQ(halves.modifiers[0].toMap()["priceText"], QStringLiteral("+ 20.20"));

    const auto& lemonade = lines.row(2);
    EXPECT_EQ(lemonade.quantityText, QStringLiteral("2"));
    EXPECT_TRUE(lemonade.isLast);
    EXPECT_FALSE(lines.data(lines.index(2), OrderLinesModel::DividerAfterRole).toBool());

    // One price column for products, halves and modifiers alike.
    EXPECT_EQ(lines.widestPriceText(), QStringLiteral("+ 20.20 ₽"));
    EXPECT_EQ(lines.priceTexts().size(), 6);
    EXPECT_TRUE(lines.priceTexts().contains(QStringLiteral("350.25 ₽")));

    model->setUpperCase(false);
    // The row is asked for again instead of reusing pizza: a change of letter case makes the rows
    // anew, and a reference taken earlier may no longer point at a live one.
    EXPECT_EQ(lines.row(0).name, QStringLiteral("Пицца Маргарита"));
}

// Three outcomes for a modifier's price: a cost of 0 shows a bare "0" in its own colour, a
// quantity of 0 shows no price at all, and a positive cost gets "+ " in front.
TEST_F(OrderViewModelTest, ModifierPricesFollowQuantityAndCost) {
    setContext(R"({"order":{"orderItems":[{"primary":{"name":"Tea","quantity":1,"cost":5},
        "modifiers":[{"name":"Free","quantity":1,"cost":0},{"name":"None","quantity":0,"cost":9},
                     {"name":"Big","quantity":1500,"cost":"1234.5"}]}]}})");
    OrderViewModel* model = makeModel(&owner, "classic");
    const QVariantList modifiers = model->lines()->row(0).modifiers;
    ASSERT_EQ(modifiers.size(), 3);
    EXPECT_EQ(modifiers[0].toMap()["priceText"], QStringLiteral("0"));
    EXPECT_EQ(modifiers[0].toMap()["priceColorKey"], QStringLiteral("dark_1"));
    EXPECT_FALSE(modifiers[1].toMap()["hasPrice"].toBool());
    EXPECT_EQ(modifiers[2].toMap()["quantityText"], nb("1␣500"));
    // The price is that of one piece, not multiplied by the quantity: 1500 pieces at 1234.5 still
    // show 1 234.50. The cost may come as a JSON string or as a number.
    EXPECT_EQ(modifiers[2].toMap()["priceText"], nb("+ 1␣234.50"));
    EXPECT_EQ(modifiers[2].toMap()["priceColorKey"], QStringLiteral("tertiary"));
    EXPECT_EQ(model->lines()->widestPriceText(), nb("+ 1␣234.50 ₽"));
    // A price that is not drawn must not take part in measuring, or an invisible text could widen
    // the column.
    EXPECT_FALSE(model->lines()->priceTexts().contains(QStringLiteral("9 ₽")));
}

// The shared price column is as wide as the widest price drawn, not the longest text:
// "99 999.99 ₽" draws wider than "+ 1 111.11 ₽" although it has fewer characters.
TEST_F(OrderViewModelTest, PriceColumnIsMeasuredInTheDrawnFont) {
    setContext(R"({"order":{"orderItems":[
        {"primary":{"name":"Tea","quantity":1,"cost":"99999.99"}},
        {"primary":{"name":"Cake","quantity":1,"cost":5},
         "modifiers":[{"name":"Cream","quantity":1,"cost":"1111.11"}]}]}})");
    OrderViewModel* model = makeModel(&owner);
    OrderLinesModel* lines = model->lines();
    QFont font(fallbackFontFamily());
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    lines->setPriceFont(font);
    const QFontMetricsF metrics(font);
    const QString wide = nb("99␣999.99 ₽");
    const QString longer = nb("+ 1␣111.11 ₽");
    // These checks hold up the premise. The texts have 11 and 12 characters, and only while the
    // shorter one draws wider can the test tell measuring in the font from counting characters.
    ASSERT_TRUE(lines->priceTexts().contains(wide) && lines->priceTexts().contains(longer));
    ASSERT_GT(longer.size(), wide.size());
    ASSERT_GT(metrics.horizontalAdvance(wide), metrics.horizontalAdvance(longer));
    EXPECT_EQ(lines->widestPriceText(), wide);
    EXPECT_DOUBLE_EQ(lines->priceColumnWidth(), metrics.horizontalAdvance(wide));

    // A bigger font widens the column at once.
    QSignalSpy changed(lines, &OrderLinesModel::priceColumnWidthChanged);
    font.setPixelSize(56);
    lines->setPriceFont(font);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(lines->priceColumnWidth(), QFontMetricsF(font).horizontalAdvance(wide));
}

TEST_F(OrderViewModelTest, NewContextsTouchOnlyTheRowsThatChanged) {
    // Set before the model exists, so the first hundred rows come from the context it finds when
    // built, and the spies below see only what later contexts do.
    setContext(withLines(100));
    OrderViewModel* model = makeModel(&owner);
    OrderLinesModel* lines = model->lines();
    QAbstractItemModelTester tester(lines, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(lines, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(lines, &QAbstractItemModel::modelReset);
    QSignalSpy applied(model, &OrderViewModel::contextApplied);
    // Every row's price cells follow the column's width: a line that does not widen it
    // leaves them alone.
    QSignalSpy widened(lines, &OrderLinesModel::priceColumnWidthChanged);

    setContext(withLines(101));  // one line more
    ASSERT_EQ(inserted.size(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row: only row 100 is new.
    EXPECT_EQ(inserted[0][1].toInt(), 100);
    EXPECT_EQ(inserted[0][2].toInt(), 100);
    ASSERT_EQ(changed.size(), 1);  // the former last line now has a divider after it
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 99);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 99);
    EXPECT_EQ(applied.size(), 1);
    // The new line costs 200, three digits like the 100 to 199 before it, so the column keeps its
    // width and the other rows' price cells need no new layout.
    EXPECT_EQ(widened.size(), 0);

    inserted.clear();
    changed.clear();
    // Contexts can arrive with nothing new in them for the order, so an equal line must not emit
    // dataChanged.
    setContext(withLines(101));  // the same order again: nothing to redraw
    EXPECT_EQ(changed.size(), 0);

    setContext(withLines(101, 50));  // one quantity changed
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 50);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 50);

    changed.clear();
    setContext(R"({})");  // the order closed
    // All 101 rows leave in one removal, not one signal per row.
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(lines->rowCount(), 0);
    EXPECT_EQ(inserted.size(), 0);
    // This spy is never cleared, so it covers the whole test: no step may fall back on a model
    // reset, which would make a view drop all its rows.
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(lines->widestPriceText(), QString());
}

// Rows of unchanged lines are kept from the last context: they must still show their own
// line wherever it moved, with the right first and last marks.
TEST_F(OrderViewModelTest, KeptRowsFollowTheirLines) {
    const auto order = [](const QStringList& names) {
        QJsonArray lines;
        for (const QString& name : names)
            lines.append(QJsonObject{
                {"primary", QJsonObject{{"name", name}, {"quantity", 1}, {"cost", "100"}}}});
        return QJsonDocument(QJsonObject{{"order", QJsonObject{{"orderItems", lines}}}}).toJson();
    };
    setContext(order({"a", "b", "c", "d", "e"}));
    OrderViewModel* model = makeModel(&owner);
    model->setUpperCase(false);
    OrderLinesModel* lines = model->lines();
    // Writes the rows as text: "^" after a name marks the first row and "$" the last, so a single
    // line reads "f^$".
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < lines->rowCount(); ++i) {
            const auto& row = lines->row(i);
            names << row.name + (row.isFirst ? "^" : "") + (row.isLast ? "$" : "");
        }
        return names;
    };
    // The steps build on one another: each context is compared with the rows left by the step
    // before, so their order matters. Going from six lines to {"f"} keeps only the last row, which
    // must then become first as well. The final step repeats one name, where rows can be told
    // apart by place only.
    const std::vector<std::pair<QStringList, QStringList>> steps = {
        {{"b", "c", "d", "e"}, {"b^", "c", "d", "e$"}},            // the first line gone
        {{"b", "c", "x", "d", "e"}, {"b^", "c", "x", "d", "e$"}},  // one put between
        {{"b", "c", "x", "d", "e", "f"}, {"b^", "c", "x", "d", "e", "f$"}},
        {{"b", "y", "x", "d", "e", "f"}, {"b^", "y", "x", "d", "e", "f$"}},
        {{"f"}, {"f^$"}},
        {{"f", "f", "f"}, {"f^", "f", "f$"}},
    };
    for (const auto& [names, expected] : steps) {
        setContext(order(names));
        EXPECT_EQ(shown(), expected) << names.join(',').toStdString();
    }
    // A new presentation makes every row anew.
    model->setUpperCase(true);
    // The extra parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(shown(), (QStringList{"F^", "F", "F$"}));
}

// Lines carry no id: a line is known again by its dish at its place, or by its dish
// elsewhere when the lines between moved.
// A name shows on four lines at the most: a giant one is cut to what they can hold before the
// list lays it out (it used to lay out all of it, a frame lost per giant line).
TEST(OrderLineName, AGiantNameIsCutToWhatItsLinesCanShow) {
    OrderItem item;
    // One repeat is 17 UTF-16 units, as the pizza sign takes two, so 300 repeats make 5100 units.
    item.primary.name = QStringLiteral("очень длинное \U0001F355 ").repeated(300);
    item.primary.quantity = Decimal::fromInteger(1);
    item.primary.cost = Decimal::fromInteger(100);
    ModifierItem modifier;
    modifier.name = item.primary.name;
    item.primary.modifiers = {modifier};
    OrderLinesModel lines;
    lines.setItems({item});
    const QString name = lines.data(lines.index(0), OrderLinesModel::NameRole).toString();
    // The lower bound leaves a little slack, as a cut may have to step back from the middle of a
    // two-unit character or from a space. The upper bound includes the ellipsis.
    EXPECT_GE(name.size(), 4 * charactersPerShownLine - 3);
    EXPECT_LE(name.size(), 4 * charactersPerShownLine);
    EXPECT_TRUE(name.endsWith(u'…'));
    // Without the ellipsis the text has to be a true beginning of the name. Letter case is ignored
    // because the model can upper-case names.
    EXPECT_TRUE(item.primary.name.startsWith(name.chopped(1), Qt::CaseInsensitive));
    const QVariantList modifiers =
        lines.data(lines.index(0), OrderLinesModel::ModifiersRole).toList();
    ASSERT_EQ(modifiers.size(), 1);
    // Modifier names are held to the same limit as the dish's own.
    EXPECT_LE(modifiers[0].toMap().value("name").toString().size(), 4 * charactersPerShownLine);
}

// Works on capacity, not on row count: erasing rows from a QList or a std::vector frees no room by
// itself, so a low capacity after the cut shows that the model gives it back.
TEST(OrderLineRows, AHugeOrderCutShortGivesBackItsRoom) {
    const auto order = [](int count) {
        QList<OrderItem> items;
        for (int i = 0; i < count; ++i) {
            OrderItem item;
            item.primary.name = QStringLiteral("блюдо %1").arg(i);
            item.primary.quantity = Decimal::fromInteger(1);
            item.primary.cost = Decimal::fromInteger(100 + i);
            items.append(item);
        }
        return items;
    };
    OrderLinesModel lines;
    lines.setItems(order(10000));
    ASSERT_EQ(lines.rowCount(), 10000);
    lines.setItems(order(100), true);
    ASSERT_EQ(lines.rowCount(), 100);
    // The bound is three times the rows left, which allows spare room for growth but not the room
    // of 10000 rows.
    EXPECT_LE(lines.rowCapacity(), 300);
    // Growing one line at a time keeps its room: no squeeze on the way up.
    lines.setItems(order(101), true);
    EXPECT_EQ(lines.rowCount(), 101);
}

TEST(OrderLineMarks, AddedAndChangedLinesAreMarkedBetweenTwoContexts) {
    // "name" or "name*quantity" or "name*quantity*cost"; cost 100 and quantity 1 otherwise.
    const auto items = [](const QStringList& lines) {
        QList<OrderItem> result;
        for (const QString& line : lines) {
            // The parts go by position, so a price needs a quantity before it: "a*1*150" is one
            // piece at 150, while "a*2" is two at 100.
            const QStringList parts = line.split('*');
            OrderItem item;
            item.primary.name = parts[0];
            item.primary.quantity = Decimal::fromInteger(parts.size() > 1 ? parts[1].toInt() : 1);
            item.primary.cost = Decimal::fromInteger(parts.size() > 2 ? parts[2].toInt() : 100);
            result.append(item);
        }
        return result;
    };
    // marks has one entry for each line of after; a removed line has no row left to carry a mark.
    struct Case {
        const char* what;
        QStringList before, after, marks;  // "+" added, "~" changed, "" unmarked
    };
    // Lines are matched by dish, first at the same place and then elsewhere. Moving is therefore
    // no change, as in "reordered", but a moved line with a new quantity is marked "~". Another
    // dish at the same place counts as added, not changed. Of three equal dishes after two, the
    // first two find their partners and the third is "+".
    const std::vector<Case> cases = {
        {"append", {"a", "b"}, {"a", "b", "c"}, {"", "", "+"}},
        {"first line", {}, {"a"}, {"+"}},
        {"put between", {"a", "c"}, {"a", "b", "c"}, {"", "+", ""}},
        {"quantity", {"a", "b", "c"}, {"a", "b*2", "c"}, {"", "~", ""}},
        {"price", {"a", "b"}, {"a*1*150", "b"}, {"~", ""}},
        {"removed", {"a", "b", "c"}, {"a", "c"}, {"", ""}},
        {"reordered", {"a", "b", "c"}, {"c", "a", "b"}, {"", "", ""}},
        {"swapped and changed", {"a", "b"}, {"b", "a*2"}, {"", "~"}},
        {"replaced", {"a", "b"}, {"a", "x"}, {"", "+"}},
        {"one more of the same dish", {"f", "f"}, {"f", "f", "f"}, {"", "", "+"}},
        {"the same again", {"a", "b"}, {"a", "b"}, {"", ""}},
    };
    // Starts above zero because markedAt uses 0 for an unmarked row.
    qint64 now = 5000;
    // The clock reads now by reference, so raising the variable moves time on without waiting.
    ChangeMarks::setClock([&now] { return now; });
    for (const Case& c : cases) {
        OrderLinesModel lines;
        // The starting list is set without marking, so a mark found later comes from the second
        // call alone.
        lines.setItems(items(c.before));
        QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
        lines.setItems(items(c.after), true);
        QStringList marks;
        for (int i = 0; i < lines.rowCount(); ++i) {
            const QString kind = lines.row(i).markKind;
            marks << (kind == "added" ? "+" : kind == "changed" ? "~" : "");
            EXPECT_EQ(lines.row(i).markedAt, kind.isEmpty() ? 0 : now) << c.what;
        }
        EXPECT_EQ(marks, c.marks) << c.what;
        if (c.before == c.after) {
            EXPECT_EQ(changed.size(), 0) << c.what;
        }
    }

    // A mark stays with its line while others change, and is not made again.
    OrderLinesModel lines;
    lines.setItems(items({"a"}));
    lines.setItems(items({"a", "b"}), true);
    now += 1500;
    // The age is taken from the installed clock: b was marked at 5000 and the time is now 6500.
    EXPECT_EQ(ChangeMarks::ageMs(lines.row(1).markedAt), 1500);
    lines.setItems(items({"a*2", "b"}), true);
    EXPECT_EQ(lines.row(0).markedAt, now);
    // Only a changed in this step, so b keeps its mark from 5000 and its fade is not started
    // afresh.
    EXPECT_EQ(lines.row(1).markedAt, now - 1500);
    // Without marking (another order, a new design) nothing is marked.
    lines.setItems(items({"a*2", "b", "c"}));
    EXPECT_EQ(lines.row(2).markKind, QString());
    // The clock refers to the local now, so it has to be taken out before this function returns; a
    // later call would otherwise read a variable that is gone.
    ChangeMarks::setClock({});
}

// Changes of the total are compared only between contexts with the same order id.
TEST_F(OrderViewModelTest, TheTotalsChangeIsShownWithinOneOrderOnly) {
    const auto order = [](const char* id, int cost) {
        return QStringLiteral(R"({"order":{"id":"%1","orderItems":[
            {"primary":{"name":"A","quantity":1,"cost":"%2"}}]}})")
            .arg(QLatin1String(id))
            .arg(cost)
            .toUtf8();
    };
    qint64 now = 1000;
    ChangeMarks::setClock([&now] { return now; });
    setContext(order("o1", 500));
    OrderViewModel* model = makeModel(&owner);
    model->setUpperCase(false);
    const OrderSummaryModel& summary = *model->summary();
    // The first context has no earlier total to be compared with.
    EXPECT_EQ(summary.totalChangeText(), QString());
    now = 2000;
    setContext(order("o1", 850));
    // 850 - 500 = 350; the sign and the currency are part of the text.
    EXPECT_EQ(summary.totalChangeText(), QStringLiteral("+ 350 ₽"));
    EXPECT_EQ(summary.totalChangedAt(), 2000);
    EXPECT_EQ(model->lines()->row(0).markKind, QStringLiteral("changed"));
    now = 3000;
    setContext(order("o1", 730));
    // 730 - 850 = -120, written with the true minus sign U+2212, not a hyphen.
    EXPECT_EQ(summary.totalChangeText(), QStringLiteral("\u2212 120 ₽"));
    EXPECT_EQ(summary.totalChangedAt(), 3000);
    now = 4000;
    setContext(order("o2", 100));  // another order: its lines and total are simply shown
    // The total drops from 730 to 100, yet the time stays at that of the last change inside o1: a
    // difference between two orders means nothing to the guest.
    EXPECT_EQ(summary.totalChangedAt(), 3000);
    EXPECT_EQ(model->lines()->row(0).markKind, QString());
    ChangeMarks::setClock({});
}

// The summary's colours are asked again only when their look changes: a new total alone
// changes its figures.
TEST_F(OrderViewModelTest, SummarySaysWhatKindOfChangeItMade) {
    const auto order = [](int cost, const char* discount) {
        // arg() fills the lowest-numbered marker left, whatever its place in the text: the cost
        // goes to %1 and the discount to %2, although %2 stands first.
        return QStringLiteral(R"({"order":{"id":"o1","discountAmount":"%2","orderItems":[
            {"primary":{"name":"A","quantity":1,"cost":"%1"}}]}})")
            .arg(cost)
            .arg(QLatin1String(discount))
            .toUtf8();
    };
    setContext(order(500, "0"));
    OrderViewModel* model = makeModel(&owner);
    const OrderSummaryModel* summary = model->summary();
    QSignalSpy look(summary, &OrderSummaryModel::lookChanged);
    QSignalSpy figures(summary, &OrderSummaryModel::figuresChanged);
    // Returns the signal counts since the last call and clears both spies, so it has to be called
    // after each step or the next one would include the earlier signals.
    const auto seen = [&] {
        const std::pair<qsizetype, qsizetype> counts{look.count(), figures.count()};
        look.clear();
        figures.clear();
        return counts;
    };
    setContext(order(500, "0"));
    EXPECT_EQ(seen(), std::make_pair(qsizetype(0), qsizetype(0)));
    setContext(order(850, "0"));
    // A new cost moves the total but no colour.
    EXPECT_EQ(seen(), std::make_pair(qsizetype(0), qsizetype(1)));
    setContext(order(850, "50"));  // a discount takes its own colour
    EXPECT_EQ(seen(), std::make_pair(qsizetype(1), qsizetype(1)));
    EXPECT_EQ(summary->discountColorKey(), summary->positiveColorKey());
    model->setPreset(QStringLiteral("modern"));
    // Only the look count is checked here; whether the figures are announced as well is left open.
    EXPECT_EQ(seen().first, 1);
}

TEST_F(OrderViewModelTest, SummaryTotalsFollowTheRoundingRule) {
    setContext(fixture("context/order.json"));
    OrderViewModel* model = makeModel(&owner);
    const OrderSummaryModel& summary = *model->summary();
    EXPECT_EQ(summary.amountText(), nb("1␣660.45"));  // exact, never rounded
    EXPECT_EQ(summary.currencyText(), QStringLiteral(" ₽"));
    EXPECT_EQ(summary.discountPrefix(), QStringLiteral("\u2014"));
    EXPECT_EQ(summary.discountText(), QStringLiteral("50"));
    // The number of decimals follows the amount: 50 needs none, while 1.5 is shown as "1.50"
    // further down.
    EXPECT_EQ(summary.discountDecimals(), 0);
    EXPECT_EQ(summary.pointsText(), QStringLiteral("1.15"));
    EXPECT_EQ(summary.totalText(), nb("1␣609"));  // 1660.45 − 50 − 1.15, down
    // The numeric total is the rounded one too, not 1609.30, so text and value can't disagree.
    EXPECT_DOUBLE_EQ(summary.totalValue(), 1609.0);

    struct Case {
        const char* rule;
        const char* total;
        int decimals;
    };
    // One model goes through all the rules, so each context must fully replace the rounding of the
    // one before. From 1234.40, None keeps both decimals, Down gives 1234 and Up gives 1235.
    for (const Case& c :
         std::vector<Case>{{"None", "1␣234.40", 2}, {"Down", "1␣234", 0}, {"Up", "1␣235", 0}}) {
        setContext(QStringLiteral(R"({"roundingRule":"%1","order":{"orderItems":[
            {"primary":{"name":"A","quantity":1,"cost":"1234.40"}}]}})")
                       .arg(QLatin1String(c.rule))
                       .toUtf8());
        EXPECT_EQ(summary.totalText(), nb(c.total)) << c.rule;
        EXPECT_EQ(summary.totalDecimals(), c.decimals) << c.rule;
    }

    setContext(R"({"roundingRule":"Down","order":{"discountAmount":"1.5","orderItems":[
        {"primary":{"name":"A","quantity":1,"cost":"1"}}]}})");
    // 1 - 1.5 = -0.5, and Down goes towards minus infinity, so the result is -1 and not 0. A
    // negative total is not held at zero.
    EXPECT_EQ(summary.totalText(), QStringLiteral("-1"));
    setContext(R"({"roundingRule":"Up","order":{"discountAmount":"1.5","orderItems":[
        {"primary":{"name":"A","quantity":1,"cost":"1"}}]}})");
    // Up takes the same -0.5 to zero, which must be written without a minus sign.
    EXPECT_EQ(summary.totalText(), QStringLiteral("0"));
    EXPECT_EQ(summary.discountText(), QStringLiteral("1.50"));
}

// A deleted view-model's subscription is gone from the bus: the next context reaches only
// the living one (run under the sanitizer build too, where a stale one would be a crash).
TEST_F(OrderViewModelTest, AGoneViewModelNoLongerListens) {
    const auto subscribers = [] { return di.get<ToolsEventBus>()->subscriberCount(); };
    const int before = subscribers();
    OrderViewModel* gone = makeModel(&owner);
    OrderViewModel* living = makeModel(&owner);
    // Compared with greater and less, not with exact counts, so the test does not fix how many
    // subscriptions one view model makes.
    EXPECT_GT(subscribers(), before);
    const int withBoth = subscribers();
    QSignalSpy applied(living, &OrderViewModel::contextApplied);
    // A deleted QObject leaves its parent's list of children, so owner won't delete it a second
    // time.
    delete gone;
    EXPECT_LT(subscribers(), withBoth);
    setContext(withLines(3));
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(living->lines()->rowCount(), 3);
}

// No context is set at all: figures show "0" and not an empty text, while the title suffix and the
// discount's dash disappear.
TEST_F(OrderViewModelTest, EmptyPaneWithoutContext) {
    OrderViewModel* model = makeModel(&owner);
    EXPECT_EQ(model->titleSuffix(), QString());
    EXPECT_EQ(model->lines()->rowCount(), 0);
    EXPECT_FALSE(model->promoBlockVisible());
    EXPECT_EQ(model->summary()->amountText(), QStringLiteral("0"));
    EXPECT_EQ(model->summary()->totalText(), QStringLiteral("0"));
    EXPECT_EQ(model->summary()->discountPrefix(), QString());
    // The zero colour, in the grey that still reads on the white page.
    EXPECT_EQ(model->summary()->discountColorKey(), QStringLiteral("dark_1"));
    EXPECT_EQ(model->summary()->pointsText(), QStringLiteral("0"));
}

// Goes through three contexts on one model, so values left over from an earlier one would show up.
TEST_F(OrderViewModelTest, PromotionBoxesByLoyaltyFigures) {
    setContext(
        R"({"order":{"number":"a12","loyalty":{"loyaltyEnabled":true,"bonusEarnEnabled":false,
        "promotionsApplied":2,"orderPointsEarned":5}}})");
    OrderViewModel* model = makeModel(&owner);
    model->setUpperCase(true);
    EXPECT_EQ(model->titleSuffix(), QStringLiteral(" a12"));  // the number keeps its case
    EXPECT_TRUE(model->promoBlockVisible());
    // Earning is off, which hides the bonus box alone; the block stays for the promotions.
    EXPECT_FALSE(model->bonusesVisible());
    // Two applied promotions give the box its accent colour; without the figure, as in the next
    // context, it falls back to basic_2.
    EXPECT_EQ(model->promotionsBackgroundKey(), QStringLiteral("general"));

    setContext(R"({"order":{"client":{"name":"A"},"loyalty":{"loyaltyEnabled":true,
        "bonusEarnEnabled":true,"orderPointsEarned":0}}})");
    EXPECT_TRUE(model->bonusesVisible());
    // A named client gets this title; the last context has no client and uses the anonymous one.
    EXPECT_EQ(model->bonusesTitleKey(), QStringLiteral("orderFutureBonuses"));
    // Zero points take no "+ " in front, whereas the 7 points below do.
    EXPECT_EQ(model->bonusesPrefix(), QString());
    EXPECT_EQ(model->bonusesBackgroundKey(), QStringLiteral("basic_2"));
    EXPECT_EQ(model->bonusesTextColorOption(), QString());
    EXPECT_EQ(model->promotionsBackgroundKey(), QStringLiteral("basic_2"));

    setContext(R"({"order":{"loyalty":{"loyaltyEnabled":false,"bonusEarnEnabled":true,
        "promotionsApplied":3,"orderPointsEarned":7}}})");
    EXPECT_FALSE(model->promoBlockVisible());
    // Loyalty being off outweighs bonusEarnEnabled. The title, prefix and text colour are still
    // worked out from the order while the boxes are hidden.
    EXPECT_FALSE(model->bonusesVisible());
    EXPECT_EQ(model->bonusesTitleKey(), QStringLiteral("orderFutureBonusesAnonym"));
    EXPECT_EQ(model->bonusesPrefix(), QStringLiteral("+ "));
    EXPECT_EQ(model->bonusesTextColorOption(), QStringLiteral("button_secondary_text_color"));
}

}  // namespace
