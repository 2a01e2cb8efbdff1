#include "ui/order/payment_view_model.h"

#include "ui/controls/design_grounds.h"

#include "ui/order/context_watcher.h"
#include "ui/order/tools_mapper.h"

PaymentViewModel::PaymentViewModel(QObject* parent) : QObject(parent) {
    _watcher = std::make_unique<ContextWatcher>([this] { refresh(); });
    refresh();
}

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
    _order = context && context->order ? *context->order : Order();
    _shown = context && (context->isPaymentScreen() || _order.isPayed());
    emit changed();
}

bool PaymentViewModel::showPoints() const {
    // A client is enough; the name only chooses the message.
    return paid() && _order.loyalty.orderPointsEarned >= 1 && _order.client.has_value();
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

QString PaymentViewModel::messageName() const {
    return paid() && _order.client ? _order.client->name : QString();
}

QString PaymentViewModel::pointsFigureText() const {
    return QLatin1Char('+') + QString::number(_order.loyalty.orderPointsEarned);
}

QString PaymentViewModel::pointsWord() const {
    return ToolsMapper::pluralBonus(_order.loyalty.orderPointsEarned).toLower();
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
