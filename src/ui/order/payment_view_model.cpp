/*
 * Boils the current context down to a small Card snapshot, from which the getters work out texts,
 * gaps and colour keys each time they are asked. Context updates arrive through the watcher's
 * callback and refresh(), while preset and dark come in through their setters. All three paths
 * store the new state first and then emit the same changed(), so a handler reads values that
 * belong together.
 */
#include "ui/order/payment_view_model.h"

#include "ui/controls/design_grounds.h"

#include "ui/order/context_watcher.h"
#include "ui/order/tools_mapper.h"

PaymentViewModel::PaymentViewModel(QObject* parent) : QObject(parent) {
    _watcher = std::make_unique<ContextWatcher>([this] { refresh(); });
    // Fills the card from the context already in force, without waiting for the watcher's
    // callback.
    refresh();
}

// Defaulted here because the header only forward-declares ContextWatcher, and unique_ptr needs the
// complete type to delete it.
PaymentViewModel::~PaymentViewModel() = default;

void PaymentViewModel::setPreset(const QString& preset) {
    if (preset == _presetName) return;
    _presetName = preset;
    _preset = designPresetFromName(preset);
    emit changed();
}

void PaymentViewModel::setDark(bool dark) {
    if (dark == _dark) return;
    _dark = dark;
    emit changed();
}

void PaymentViewModel::refresh() {
    const auto& context = ContextWatcher::current();
    Card card;
    // Without an order the card keeps its defaults: unpaid, 0 points, no client.
    if (context && context->order) {
        const Order& order = *context->order;
        card.paid = order.isPayed();
        card.pointsEarned = order.loyalty.orderPointsEarned;
        if (order.client) card.clientName = order.client->name;
    }
    // Must follow the block above, since a paid order keeps the card up after the payment screen
    // is left.
    card.shown = context && (context->isPaymentScreen() || card.paid);
    if (card == _card) return;
    _card = card;
    emit changed();
}

bool PaymentViewModel::showPoints() const {
    // A client is enough; the name only chooses the message.
    return paid() && _card.pointsEarned >= 1 && _card.clientName.has_value();
}

QString PaymentViewModel::titleTextKey() const {
    return paid() ? QStringLiteral("dialogPaymentSuccessTitle")
                  : QStringLiteral("dialogPaymentTitle");
}

QString PaymentViewModel::messageTextKey() const {
    if (!paid()) return QStringLiteral("dialogPaymentMessage");
    return messageName().isEmpty() ? QStringLiteral("dialogPaymentSuccessMessageAnonym")
                                   : QStringLiteral("dialogPaymentSuccessMessageClientName");
}

// A paid order whose client has an empty name gives "" here, so messageTextKey() picks the
// anonymous text while showPoints() can still be true.
QString PaymentViewModel::messageName() const {
    return paid() && _card.clientName ? *_card.clientName : QString();
}

QString PaymentViewModel::pointsFigureText() const {
    return QLatin1Char('+') + QString::number(_card.pointsEarned);
}

QString PaymentViewModel::pointsWord() const {
    return ToolsMapper::pluralBonus(_card.pointsEarned).toLower();
}

QString PaymentViewModel::scrimColorKey() const {
    return DesignGrounds::scrim(_preset);
}

int PaymentViewModel::scrimAlpha() const {
    return DesignGrounds::scrimAlpha(_preset);
}

QString PaymentViewModel::cardColorKey() const {
    return DesignGrounds::dialog(_preset, _dark);
}

QString PaymentViewModel::textColorKey() const {
    return readableKey(DesignGrounds::dialogText(_preset, _dark), cardColorKey(), _preset);
}

QString PaymentViewModel::pointsColorKey() const {
    // Modern's dark "general" is lost on its dark card.
    return readableKey(_preset == DesignPreset::modern && _dark ? QStringLiteral("secondary")
                                                                : QStringLiteral("general"),
                       cardColorKey(), _preset);
}
