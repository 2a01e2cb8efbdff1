/*
 * Declares the value types that make up the picture of a POS terminal. An AppContext holds at most
 * one Order; the order holds its items, a loyalty block and perhaps a client, and items nest
 * products, which nest modifiers. Each type reads itself with a static fromJson and writes itself
 * with toJson, so both directions walk the same tree from the context downwards. Members that may
 * be missing are std::optional, which keeps "not given" apart from an empty text or false.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

#include "backend/decimal.h"
#include "backend/json/json_reader.h"
#include "backend/json/json_serializable_model.h"
#include "backend/models/text_item.h"

enum class RoundingRule { none, down, up };
QString roundingRuleText(RoundingRule rule);  // "RoundingRule.down"

struct ModifierItem : JsonSerializableModel {
    GS_JSON_MODEL(ModifierItem)
    QString name;
    // The totals go by cost alone: a modifier with quantity 2 and price 5 counts for whatever its
    // cost says, not for 10.
    Decimal quantity, price, cost;

    static ModifierItem fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

// The sum of the modifiers' costs (0 for none).
Decimal getTotalPrice(const QList<ModifierItem>& modifiers);

struct ProductItem : JsonSerializableModel {
    GS_JSON_MODEL(ProductItem)
    QString name;
    Decimal quantity, price, cost;
    QList<ModifierItem> modifiers;

    bool isEmpty() const;
    Decimal getTotalPrice() const;  // cost plus the modifiers' costs
    static ProductItem fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct OrderItem : JsonSerializableModel {
    GS_JSON_MODEL(OrderItem)
    qint64 itemType = 0;
    ProductItem primary;
    // Has no value when the item is a single product. The primary product is a plain member, so it
    // can be read without a check, though it may be empty.
    std::optional<ProductItem> secondary;
    // These belong to the item as a whole; each product carries a list of its own besides.
    QList<ModifierItem> modifiers;

    static OrderItem fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Client : JsonSerializableModel {
    GS_JSON_MODEL(Client)
    QString name, surname, phoneNumber, cardNumber, imageUrl;

    static Client fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Promotion : JsonSerializableModel {
    GS_JSON_MODEL(Promotion)
    QString name;
    QStringList tags;
    QString imageUrl;

    // The name's runs, at most `maxLines` lines of it (0 or less: all).
    QList<TextItem> getNameTextItems(int maxLines) const;
    // Field by field: the same answer as comparing the JSON texts, without writing them.
    bool operator==(const Promotion& other) const;
    // A field added to the struct has to be added to this comparison too, or promotions that
    // differ only there would count as equal.
    static Promotion fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Recommendation : JsonSerializableModel {
    GS_JSON_MODEL(Recommendation)
    QString name;
    QStringList tags;
    QString imageUrl;
    Decimal price, weight;
    QString weightType;

    bool operator==(const Recommendation& other) const;  // field by field, as Promotion's
    static Recommendation fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Loyalty : JsonSerializableModel {
    GS_JSON_MODEL(Loyalty)
    QList<Recommendation> recommendations;
    QList<Promotion> promotions;
    QString anonymousGreetingText, anonymousLoyaltyText, anonymousQrData, clientGreetingMessage;
    qint64 clientPointsTotal = 0, clientPointsAvailable = 0;
    // A double, unlike the other point counts, so 12.5 fits here but not in orderPointsEarned.
    double orderPointsSpent = 0.0;
    qint64 orderPointsEarned = 0, promotionsApplied = 0;
    bool bonusEarnEnabled = false, loyaltyEnabled = false;

    static Loyalty fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

struct Order : JsonSerializableModel {
    GS_JSON_MODEL(Order)
    QList<OrderItem> orderItems;
    QString id;
    std::optional<QString> number;
    Loyalty loyalty;
    std::optional<Client> client;
    Decimal discountAmount;
    QString status;

    // The comparison takes case into account: "closed" or an empty status is not a paid order.
    bool isPayed() const { return status == QLatin1String("Closed"); }
    Decimal getTotalPrice() const;
    static Order fromJson(const JsonReader& json);
    OrderedJson toJson() const override;
};

// The live picture of the paired POS terminal.
struct AppContext : JsonSerializableModel {
    GS_JSON_MODEL(AppContext)
    std::optional<QString> terminalId, greetingText, greetingLogoImage;
    // A context built without any input already carries down, not none.
    RoundingRule roundingRule = RoundingRule::down;
    QStringList greetingPromoImages;
    std::optional<QString> currentIikoScreen;
    // Has three states. Testing the optional itself only asks whether a value is there, so a
    // stored false passes such a test; look at the value inside.
    std::optional<bool> orderOpened;
    std::optional<Order> order;

    // An empty optional never equals a text, so a context without a screen gives false and needs
    // no check beforehand.
    bool isPaymentScreen() const { return currentIikoScreen == QLatin1String("OrderPayScreen"); }

    // All or nothing: throws JsonReadError naming the first wrong key path.
    static AppContext fromJson(const QJsonObject& object);
    static AppContext fromJson(const JsonReader& json);
    static AppContext fromBytes(const QByteArray& bytes);
    OrderedJson toJson() const override;
};
