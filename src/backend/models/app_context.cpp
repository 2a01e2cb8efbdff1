/*
 * Reads the context record and everything nested in it from JSON, writes it back, and totals the
 * cost of an order. AppContext::fromJson descends through order, order items, products and
 * modifiers, with one JsonReader for each nested object, and a field of the wrong type at any
 * depth ends the whole read. The toJson() methods mirror that descent, and their insertion order
 * is the key order of the text. Some absent fields come back as written defaults and others stay
 * left out, so the text written may differ from the text read.
 */
#include "backend/models/app_context.h"

#include "backend/models/promotion_name.h"

namespace {

const auto readModifier = [](const JsonReader& json) { return ModifierItem::fromJson(json); };

// An absent rule means Down. The match is exact, so "down" or an empty string fails just as an
// unknown word does. No return follows the last line because fail() doesn't come back.
RoundingRule readRoundingRule(const JsonReader& json) {
    const std::optional<QString> text = json.optionalText(QLatin1String("roundingRule"));
    if (!text || *text == QLatin1String("Down")) return RoundingRule::down;
    if (*text == QLatin1String("None")) return RoundingRule::none;
    if (*text == QLatin1String("Up")) return RoundingRule::up;
    json.fail(QLatin1String("roundingRule"), "one of None, Down, Up");
}

// Must stay the inverse of readRoundingRule(): a word changed in only one of them makes a written
// context unreadable or changes its meaning.
QString roundingRuleWire(RoundingRule rule) {
    switch (rule) {
        case RoundingRule::none:
            return QStringLiteral("None");
        case RoundingRule::down:
            return QStringLiteral("Down");
        case RoundingRule::up:
            return QStringLiteral("Up");
    }
    return {};
}

// Leaves the key out when there is no value, which the reader treats the same as null. An empty
// but present text is still written.
void insertIf(OrderedJson& object, const char* key, const std::optional<QString>& value) {
    if (value) object.insert(QLatin1String(key), *value);
}

}  // namespace

// Differs from the wire words: readRoundingRule() would reject "RoundingRule.down".
QString roundingRuleText(RoundingRule rule) {
    switch (rule) {
        case RoundingRule::none:
            return QStringLiteral("RoundingRule.none");
        case RoundingRule::down:
            return QStringLiteral("RoundingRule.down");
        case RoundingRule::up:
            return QStringLiteral("RoundingRule.up");
    }
    return {};
}

// Each absent field takes its default, an empty name or a 0 amount, so an empty object reads as a
// valid modifier.
ModifierItem ModifierItem::fromJson(const JsonReader& json) {
    ModifierItem item;
    item.name = json.displayText(QLatin1String("name"));
    item.quantity = json.decimal(QLatin1String("quantity"));
    item.price = json.decimal(QLatin1String("price"));
    item.cost = json.decimal(QLatin1String("cost"));
    return item;
}

OrderedJson ModifierItem::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"quantity", JsonWrite::decimal(quantity)},
                                {"price", JsonWrite::decimal(price)},
                                {"cost", JsonWrite::decimal(cost)}});
}

// Adds up cost as it stands; quantity and price don't enter. A modifier with quantity 2, price
// 1.50 and cost 3.00 adds 3.00.
Decimal getTotalPrice(const QList<ModifierItem>& modifiers) {
    Decimal total;
    for (const auto& modifier : modifiers) total += modifier.cost;
    return total;
}

// Quantity 0 is what an absent field reads as, and a lone 1 says nothing about a product either,
// so both pass. Cost isn't looked at.
bool ProductItem::isEmpty() const {
    return name.isEmpty() && modifiers.isEmpty() &&
           (quantity.isZero() || quantity == Decimal::fromInteger(1)) && price.isZero();
}

Decimal ProductItem::getTotalPrice() const {
    // The :: is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return cost + ::getTotalPrice(modifiers);
}

ProductItem ProductItem::fromJson(const JsonReader& json) {
    ProductItem item;
    item.name = json.displayText(QLatin1String("name"));
    item.quantity = json.decimal(QLatin1String("quantity"));
    item.price = json.decimal(QLatin1String("price"));
    item.cost = json.decimal(QLatin1String("cost"));
    item.modifiers = json.list(QLatin1String("modifiers"), readModifier);
    return item;
}

OrderedJson ProductItem::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"quantity", JsonWrite::decimal(quantity)},
                                {"price", JsonWrite::decimal(price)},
                                {"cost", JsonWrite::decimal(cost)},
                                {"modifiers", JsonWrite::list(modifiers)}});
}

// The two products treat absence differently: a missing primary becomes a default product, while a
// missing secondary stays none. toJson() therefore always writes primary, even for an item read
// without one.
OrderItem OrderItem::fromJson(const JsonReader& json) {
    const auto readProduct = [](const JsonReader& child) { return ProductItem::fromJson(child); };
    OrderItem item;
    item.itemType = json.integer(QLatin1String("itemType"));
    item.primary = json.object(QLatin1String("primary"), readProduct).value_or(ProductItem());
    item.secondary = json.object(QLatin1String("secondary"), readProduct);
    item.modifiers = json.list(QLatin1String("modifiers"), readModifier);
    return item;
}

OrderedJson OrderItem::toJson() const {
    OrderedJson object =
        OrderedJson::object({{"itemType", itemType}, {"primary", primary.toJson()}});
    // Inserted between the other keys rather than at the end, so that the text keeps the order
    // primary, secondary, modifiers.
    if (secondary) object.insert(QStringLiteral("secondary"), secondary->toJson());
    object.insert(QStringLiteral("modifiers"), JsonWrite::list(modifiers));
    return object;
}

// Only the two name fields are cleaned for display on one line; phone, card and image address are
// kept as read.
Client Client::fromJson(const JsonReader& json) {
    Client client;
    client.name = json.lineText(QLatin1String("name"));
    client.surname = json.lineText(QLatin1String("surname"));
    client.phoneNumber = json.text(QLatin1String("phoneNumber"));
    client.cardNumber = json.text(QLatin1String("cardNumber"));
    client.imageUrl = json.text(QLatin1String("imageUrl"));
    return client;
}

OrderedJson Client::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"surname", surname},
                                {"phoneNumber", phoneNumber},
                                {"cardNumber", cardNumber},
                                {"imageUrl", imageUrl}});
}

QList<TextItem> Promotion::getNameTextItems(int maxLines) const {
    return promotionNameTextItems(name, maxLines);
}

Promotion Promotion::fromJson(const JsonReader& json) {
    Promotion promotion;
    promotion.name = json.displayText(QLatin1String("name"));
    promotion.tags = json.lineTexts(QLatin1String("tags"));
    promotion.imageUrl = json.text(QLatin1String("imageUrl"));
    return promotion;
}

// Compares the same three fields that toJson() writes; a new field has to be added in both places,
// or two records with different texts would compare equal.
bool Promotion::operator==(const Promotion& other) const {
    return name == other.name && tags == other.tags && imageUrl == other.imageUrl;
}

OrderedJson Promotion::toJson() const {
    return OrderedJson::object(
        {{"name", name}, {"tags", JsonWrite::texts(tags)}, {"imageUrl", imageUrl}});
}

Recommendation Recommendation::fromJson(const JsonReader& json) {
    Recommendation recommendation;
    recommendation.name = json.displayText(QLatin1String("name"));
    recommendation.tags = json.lineTexts(QLatin1String("tags"));
    recommendation.imageUrl = json.text(QLatin1String("imageUrl"));
    recommendation.price = json.decimal(QLatin1String("price"));
    recommendation.weight = json.decimal(QLatin1String("weight"));
    recommendation.weightType = json.lineText(QLatin1String("weightType"));
    return recommendation;
}

bool Recommendation::operator==(const Recommendation& other) const {
    // A decimal is written with its scale: 2.0 and 2.00 are different texts.
    const auto sameText = [](const Decimal& a, const Decimal& b) {
        // The scale test is what separates 2.0 (scale 1) from 2.00 (scale 2), which are equal as
        // numbers.
        return a == b && a.scale() == b.scale();
    };
    return name == other.name && tags == other.tags && imageUrl == other.imageUrl &&
           sameText(price, other.price) && sameText(weight, other.weight) &&
           weightType == other.weightType;
}

OrderedJson Recommendation::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"tags", JsonWrite::texts(tags)},
                                {"imageUrl", imageUrl},
                                {"price", JsonWrite::decimal(price)},
                                {"weight", JsonWrite::decimal(weight)},
                                {"weightType", weightType}});
}

Loyalty Loyalty::fromJson(const JsonReader& json) {
    Loyalty loyalty;
    loyalty.recommendations =
        json.list(QLatin1String("recommendations"),
                  [](const JsonReader& child) { return Recommendation::fromJson(child); });
    loyalty.promotions = json.list(QLatin1String("promotions"), [](const JsonReader& child) {
        return Promotion::fromJson(child);
    });
    loyalty.anonymousGreetingText = json.displayText(QLatin1String("anonymousGreetingText"));
    loyalty.anonymousLoyaltyText = json.displayText(QLatin1String("anonymousLoyaltyText"));
    loyalty.anonymousQrData = json.text(QLatin1String("anonymousQrData"));
    loyalty.clientGreetingMessage = json.displayText(QLatin1String("clientGreetingMessage"));
    loyalty.clientPointsTotal = json.integer(QLatin1String("clientPointsTotal"));
    loyalty.clientPointsAvailable = json.integer(QLatin1String("clientPointsAvailable"));
    // Read as a real, so a fraction survives: 12.7 points spent stay 12.7, while the integer
    // counts around it are truncated, 12.7 earned becoming 12.
    loyalty.orderPointsSpent = json.real(QLatin1String("orderPointsSpent"));
    loyalty.orderPointsEarned = json.integer(QLatin1String("orderPointsEarned"));
    loyalty.promotionsApplied = json.integer(QLatin1String("promotionsApplied"));
    // Both switches are off when absent.
    loyalty.bonusEarnEnabled = json.boolean(QLatin1String("bonusEarnEnabled"));
    loyalty.loyaltyEnabled = json.boolean(QLatin1String("loyaltyEnabled"));
    return loyalty;
}

OrderedJson Loyalty::toJson() const {
    return OrderedJson::object({{"recommendations", JsonWrite::list(recommendations)},
                                {"promotions", JsonWrite::list(promotions)},
                                {"anonymousGreetingText", anonymousGreetingText},
                                {"anonymousLoyaltyText", anonymousLoyaltyText},
                                {"anonymousQrData", anonymousQrData},
                                {"clientGreetingMessage", clientGreetingMessage},
                                {"clientPointsTotal", clientPointsTotal},
                                {"clientPointsAvailable", clientPointsAvailable},
                                {"orderPointsSpent", orderPointsSpent},
                                {"orderPointsEarned", orderPointsEarned},
                                {"promotionsApplied", promotionsApplied},
                                {"bonusEarnEnabled", bonusEarnEnabled},
                                {"loyaltyEnabled", loyaltyEnabled}});
}

// Modifiers count at two levels: those of each product, inside its own total, and those of the
// line. With a primary of cost 5.00 and modifier 0.50, a secondary of cost 4.00 and a line
// modifier of 1.00, the line gives 5.50 + 4.00 + 1.00 = 10.50. discountAmount isn't subtracted.
Decimal Order::getTotalPrice() const {
    Decimal total;
    for (const auto& line : orderItems) {
        total += line.primary.getTotalPrice();
        if (line.secondary) total += line.secondary->getTotalPrice();
        total += ::getTotalPrice(line.modifiers);
    }
    return total;
}

Order Order::fromJson(const JsonReader& json) {
    Order order;
    order.orderItems = json.list(QLatin1String("orderItems"), [](const JsonReader& child) {
        return OrderItem::fromJson(child);
    });
    order.id = json.text(QLatin1String("id"));
    order.number = json.optionalLineText(QLatin1String("number"));
    // Absent loyalty becomes a default record, so callers needn't test for it; an absent client
    // stays none and has to be tested.
    order.loyalty = json.object(QLatin1String("loyalty"),
                                [](const JsonReader& child) { return Loyalty::fromJson(child); })
                        .value_or(Loyalty());
    order.client = json.object(QLatin1String("client"),
                               [](const JsonReader& child) { return Client::fromJson(child); });
    order.discountAmount = json.decimal(QLatin1String("discountAmount"));
    order.status = json.text(QLatin1String("status"));
    return order;
}

// number and client are left out when they have no value, while loyalty is written even if the
// order came without one.
OrderedJson Order::toJson() const {
    OrderedJson object =
        OrderedJson::object({{"orderItems", JsonWrite::list(orderItems)}, {"id", id}});
    insertIf(object, "number", number);
    object.insert(QStringLiteral("loyalty"), loyalty.toJson());
    if (client) object.insert(QStringLiteral("client"), client->toJson());
    object.insert(QStringLiteral("discountAmount"), JsonWrite::decimal(discountAmount));
    object.insert(QStringLiteral("status"), status);
    return object;
}

// Optional fields keep "not sent" apart from an empty or false value. Nothing half-filled is
// returned: a wrong type deep in the order fails this call too, with a key path such as
// "order.orderItems[2].price".
AppContext AppContext::fromJson(const JsonReader& json) {
    AppContext context;
    context.terminalId = json.optionalText(QLatin1String("terminalId"));
    context.greetingText = json.optionalDisplayText(QLatin1String("greetingText"));
    context.greetingLogoImage = json.optionalText(QLatin1String("greetingLogoImage"));
    context.roundingRule = readRoundingRule(json);
    context.greetingPromoImages = json.texts(QLatin1String("greetingPromoImages"));
    context.currentIikoScreen = json.optionalText(QLatin1String("currentIikoScreen"));
    context.orderOpened = json.optionalBool(QLatin1String("orderOpened"));
    context.order = json.object(QLatin1String("order"),
                                [](const JsonReader& child) { return Order::fromJson(child); });
    return context;
}

AppContext AppContext::fromJson(const QJsonObject& object) {
    // The temporary reader lives until the call returns. That matters because only the root holds
    // the tree, and nested readers point back to their parent.
    return fromJson(JsonReader(object));
}

// Fails if the root isn't an object.
AppContext AppContext::fromBytes(const QByteArray& bytes) {
    return fromJson(JsonReader::parse(bytes));
}

OrderedJson AppContext::toJson() const {
    OrderedJson object = OrderedJson::object();
    insertIf(object, "terminalId", terminalId);
    insertIf(object, "greetingText", greetingText);
    insertIf(object, "greetingLogoImage", greetingLogoImage);
    // Written unconditionally, so a context that came without a rule is written with "Down". The
    // image list is likewise written even when empty.
    object.insert(QStringLiteral("roundingRule"), roundingRuleWire(roundingRule));
    object.insert(QStringLiteral("greetingPromoImages"), JsonWrite::texts(greetingPromoImages));
    insertIf(object, "currentIikoScreen", currentIikoScreen);
    // Tests presence, not the value: a known false is written as false, and only an unknown state
    // is left out.
    if (orderOpened) object.insert(QStringLiteral("orderOpened"), *orderOpened);
    if (order) object.insert(QStringLiteral("order"), order->toJson());
    return object;
}
