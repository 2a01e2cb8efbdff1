/*
 * Checks how JSON text becomes an AppContext and how that context is written back, along with the
 * sums and flags computed from it. Most cases go through the read helper or fromBytes straight
 * into the model, while the card cases parse the text and call fromJson on a single card. Bad
 * input is expected to surface as JsonReadError, not as a half-filled context. Two tests share the
 * fixture context/order.json, so changing it shifts both the expected totals and the expected text
 * fragments. Otherwise the tests hold no common state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include "common/test_support.h"

#include "backend/models/app_context.h"

namespace {

AppContext read(const char* json) {
    return AppContext::fromBytes(QByteArray(json));
}

TEST(AppContextWire, EmptyObjectAndNullsGiveDefaults) {
    // A null member must read exactly like a missing one, so both texts go through the same
    // expectations.
    for (const char* json :
         {"{}",
          R"({"terminalId":null,"roundingRule":null,"greetingPromoImages":null,"order":null})"}) {
        const AppContext context = read(json);
        EXPECT_EQ(context.terminalId, std::nullopt);
        EXPECT_EQ(context.roundingRule, RoundingRule::down);
        EXPECT_TRUE(context.greetingPromoImages.isEmpty());
        EXPECT_EQ(context.orderOpened, std::nullopt);
        EXPECT_FALSE(context.order.has_value());
        EXPECT_FALSE(context.isPaymentScreen());
        // The unset optionals leave no key behind, while the rounding rule and the image list are
        // written even at their defaults.
        EXPECT_EQ(context.jsonText(), R"({"roundingRule":"Down","greetingPromoImages":[]})");
    }
    // The order is held by value because the context it comes from is a temporary that ends with
    // this statement; a reference would dangle.
    const Order order = *read(R"({"order":{"orderItems":[{}]}})").order;
    EXPECT_EQ(order.orderItems.size(), 1);
    EXPECT_EQ(order.orderItems[0].primary.name, "");
    EXPECT_TRUE(order.orderItems[0].primary.isEmpty());
    EXPECT_TRUE(order.getTotalPrice().isZero());
    EXPECT_EQ(order.loyalty.clientPointsTotal, 0);
    EXPECT_EQ(order.id, "");
}

// One wrong member rejects everything, and the error has to name the spot by dotted keys and
// zero-based indexes: a bad second item shows as order.orderItems[1]. Rounding rules match by
// exact case, so "up" fails although "Up" is accepted below.
TEST(AppContextWire, WrongTypesFailTheWholeContextNamingThePath) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"terminalId":5})", "terminalId"},
        {R"({"orderOpened":"yes"})", "orderOpened"},
        {R"({"greetingPromoImages":"x"})", "greetingPromoImages"},
        {R"({"greetingPromoImages":["a",1]})", "greetingPromoImages[1]"},
        {R"({"roundingRule":"up"})", "roundingRule"},
        {R"({"roundingRule":"Nearest"})", "roundingRule"},
        {R"({"order":[]})", "order"},
        {R"({"order":{"orderItems":{}}})", "order.orderItems"},
        {R"({"order":{"orderItems":[{},{"primary":{"price":true}}]}})",
         "order.orderItems[1].primary.price"},
        {R"({"order":{"orderItems":[{"primary":{"cost":"12,5"}}]}})",
         "order.orderItems[0].primary.cost"},
        {R"({"order":{"orderItems":[{"modifiers":[{"name":7}]}]}})",
         "order.orderItems[0].modifiers[0].name"},
        {R"({"order":{"loyalty":{"promotions":[{"tags":[null]}]}}})",
         "order.loyalty.promotions[0].tags[0]"},
        {R"({"order":{"loyalty":{"clientPointsTotal":"12"}}})", "order.loyalty.clientPointsTotal"},
        {R"({"order":{"client":{"name":["Анна"]}}})", "order.client.name"},
        {R"({"order":{"discountAmount":{}}})", "order.discountAmount"},
    };
    for (const auto& [json, path] : cases) {
        try {
            read(json);
            // Reached only when read did not throw.
            ADD_FAILURE() << "accepted " << json;
        } catch (const JsonReadError& error) {
            // The path is matched between "at " and a colon, so a message about order.orderItems
            // cannot pass for the case that expects plain order.
            EXPECT_TRUE(error.text().contains(QStringLiteral("at ") + QLatin1String(path) +
                                              QLatin1Char(':')))
                << json << " → " << error.what();
        }
    }
    // Null is fine for a member but not for the whole text: the top level has to be one object
    // with nothing after it.
    for (const char* bytes : {"", "[]", "{", "null", "\"text\"", "{\"a\":1}garbage"})
        EXPECT_THROW(AppContext::fromBytes(QByteArray(bytes)), JsonReadError) << bytes;
}

TEST(AppContextWire, DecimalsIntegersAndRoundingRules) {
    const AppContext context =
        read(R"({"roundingRule":"Up","order":{"discountAmount":12.50,"orderItems":[
        {"itemType":3.9,"primary":{"quantity":2,"price":"2","cost":10.1},"secondary":{"quantity":"1.500","cost":"0.05"}}],
        "loyalty":{"clientPointsTotal":12.9,"clientPointsAvailable":-3.7,"orderPointsSpent":1.15}}})");
    EXPECT_EQ(context.roundingRule, RoundingRule::up);
    EXPECT_EQ(read(R"({"roundingRule":"None"})").roundingRule, RoundingRule::none);
    const Order& order = *context.order;
    EXPECT_EQ(order.discountAmount.toString(), "12.5");
    // Fractions are cut toward zero, not rounded: 3.9 gives 3 and 12.9 gives 12. The negative -3.7
    // below gives -3, where rounding down would give -4.
    EXPECT_EQ(order.orderItems[0].itemType, 3);
    const ProductItem& primary = order.orderItems[0].primary;
    EXPECT_EQ(primary.quantity, Decimal::fromInteger(2));
    EXPECT_EQ(primary.price, Decimal::fromInteger(2));
    EXPECT_EQ(primary.cost.toString(), "10.1");
    EXPECT_EQ(order.orderItems[0].secondary->quantity.toString(), "1.500");
    EXPECT_EQ(order.loyalty.clientPointsTotal, 12);
    EXPECT_EQ(order.loyalty.clientPointsAvailable, -3);
    EXPECT_DOUBLE_EQ(order.loyalty.orderPointsSpent, 1.15);
    // The total adds the costs of both halves, 10.1 + 0.05 = 10.15. Price times quantity (2 × 2)
    // plays no part, and the discount of 12.5 is not taken off.
    EXPECT_EQ(order.getTotalPrice().toString(), "10.15");
    // This text form differs from the JSON one, which spells the rules as "Up", "Down" and "None".
    EXPECT_EQ(roundingRuleText(context.roundingRule), "RoundingRule.up");
}

TEST(AppContextModel, TotalsAndEmptiness) {
    const AppContext context = AppContext::fromBytes(fixture("context/order.json"));
    const Order& order = *context.order;
    // 590 + 80 | 320 + 350.25 + 20.2 | 300
    EXPECT_EQ(order.getTotalPrice().toString(), "1660.45");
    // A dish's total includes its modifiers, 590.00 + 80, and the sum keeps the two decimals of
    // the longer operand.
    EXPECT_EQ(order.orderItems[0].primary.getTotalPrice().toString(), "670.00");
    EXPECT_EQ(getTotalPrice(order.orderItems[1].modifiers).toString(), "20.2");
    EXPECT_TRUE(getTotalPrice(QList<ModifierItem>{}).isZero());
    EXPECT_FALSE(order.isPayed());
    EXPECT_TRUE(read(R"({"order":{"status":"Closed"}})").order->isPayed());
    EXPECT_TRUE(read(R"({"currentIikoScreen":"OrderPayScreen"})").isPaymentScreen());
    // Screen names are compared with case.
    EXPECT_FALSE(read(R"({"currentIikoScreen":"orderpayscreen"})").isPaymentScreen());

    // Wraps one product in the smallest context that can hold it and returns a copy, as the
    // context is gone once the lambda returns.
    const auto product = [](const char* json) {
        return AppContext::fromBytes(QByteArray(R"({"order":{"orderItems":[{"primary":)") + json +
                                     "}]}}")
            .order->orderItems[0]
            .primary;
    };
    // A quantity of 1 or 0 does not make a product count as filled, but 2 does. A name, a non-zero
    // price or even one blank modifier is also enough.
    EXPECT_TRUE(product(R"({"name":"","quantity":1,"price":0})").isEmpty());
    EXPECT_TRUE(product(R"({"quantity":0})").isEmpty());
    EXPECT_FALSE(product(R"({"quantity":2})").isEmpty());
    EXPECT_FALSE(product(R"({"name":"x"})").isEmpty());
    EXPECT_FALSE(product(R"({"price":"0.01"})").isEmpty());
    EXPECT_FALSE(product(R"({"modifiers":[{}]})").isEmpty());
}

TEST(AppContextWire, WritesKeysInOrderWithOmissionsAndRoundTrips) {
    const AppContext context = AppContext::fromBytes(fixture("context/order.json"));
    const QString written = context.jsonText();
    EXPECT_TRUE(written.startsWith(
        R"({"terminalId":"pos-terminal-7","greetingText":"Добро пожаловать!","greetingLogoImage":)"));
    EXPECT_TRUE(written.contains(
        R"("cost":"590.00","modifiers":[{"name":"Двойной сыр","quantity":"1","price":"80","cost":"80"}]})"));
    // Points go out as bare numbers, unlike the decimals, which are quoted to keep their digits.
    EXPECT_TRUE(written.contains(R"("orderPointsSpent":1.15,)"));
    EXPECT_TRUE(written.contains(
        R"(],"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","number":"142","loyalty":{)"));
    EXPECT_TRUE(written.endsWith(R"("discountAmount":"50.00","status":"New"}})"));
    EXPECT_EQ(written.indexOf("\"secondary\""),
              written.lastIndexOf("\"secondary\""));  // only the split dish has one

    // Reading the written text back must lose nothing, so the whole contexts are compared.
    const AppContext again = AppContext::fromBytes(written.toUtf8());
    EXPECT_EQ(again, context);
    EXPECT_EQ(again.toString(), QStringLiteral("AppContext: ") + written);

    const AppContext minimal = read(R"({"order":{}})");
    // Inside an order the blank fields are written out too, unlike the unset members of the
    // context.
    EXPECT_EQ(
        minimal.order->jsonText(),
        R"({"orderItems":[],"id":"","loyalty":{"recommendations":[],"promotions":[],"anonymousGreetingText":"",)"
        R"("anonymousLoyaltyText":"","anonymousQrData":"","clientGreetingMessage":"","clientPointsTotal":0,)"
        R"("clientPointsAvailable":0,"orderPointsSpent":0,"orderPointsEarned":0,"promotionsApplied":0,)"
        R"("bonusEarnEnabled":false,"loyaltyEnabled":false},"discountAmount":"0","status":""})");
}

}  // namespace

// Cards are compared field by field; the answer must be the one their JSON texts give.
TEST(AppContextModel, CardsCompareAsTheirTexts) {
    const char* base =
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/1.png","price":"2.0","weight":300,"weightType":"мл"})";
    // The first entry is the base itself, the equal case; each later one alters a single field,
    // including the same amount written another way, such as 2 for "2.0".
    const std::vector<const char*> others = {
        base,
        R"({"name":"Лимонад ","tags":["new","hot"],"imageUrl":"http://x/1.png","price":"2.0","weight":300,"weightType":"мл"})",
        R"({"name":"Лимонад","tags":["hot","new"],"imageUrl":"http://x/1.png","price":"2.0","weight":300,"weightType":"мл"})",
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/2.png","price":"2.0","weight":300,"weightType":"мл"})",
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/1.png","price":"2.00","weight":300,"weightType":"мл"})",
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/1.png","price":2,"weight":300,"weightType":"мл"})",
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/1.png","price":"2.0","weight":"300.0","weightType":"мл"})",
        R"({"name":"Лимонад","tags":["new","hot"],"imageUrl":"http://x/1.png","price":"2.0","weight":300,"weightType":"г"})",
    };
    const auto recommendation = [](const char* json) {
        return Recommendation::fromJson(JsonReader::parse(QByteArray(json)));
    };
    const auto promotion = [](const char* json) {
        return Promotion::fromJson(JsonReader::parse(QByteArray(json)));
    };
    for (const char* other : others) {
        const Recommendation a = recommendation(base), b = recommendation(other);
        // Only agreement is required here: field comparison and text comparison must give the same
        // answer, whichever it is.
        EXPECT_EQ(a == b, a.jsonText() == b.jsonText()) << other;
        const Promotion p = promotion(base), q = promotion(other);
        EXPECT_EQ(p == q, p.jsonText() == q.jsonText()) << other;
    }
    // Pins one actual inequality, since the loop would also pass if both comparisons called these
    // cards equal.
    EXPECT_FALSE(recommendation(base) == recommendation(others[4]));  // 2.0 is not 2.00
}
