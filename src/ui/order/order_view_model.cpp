/*
 * Keeps a copy of the current order and feeds it, with the look settings, to the lines and summary
 * models. Context changes come in through refresh() and look changes through the setters; apart
 * from the price font, they all meet in apply(), which updates both models and then announces the
 * change. The title and the promotion and bonus boxes have no model of their own: their getters
 * read the stored order and preset directly.
 */
#include "ui/order/order_view_model.h"

#include "ui/controls/design_grounds.h"

#include "brand/service_tavlen_design.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "ui/order/context_watcher.h"
#include "ui/order/order_lines_model.h"
#include "ui/order/order_summary_model.h"

// Both models are children of this object, so Qt deletes them, and they exist before the first
// refresh() needs them. The currency sign is read first for the same reason: refresh() passes it
// on.
OrderViewModel::OrderViewModel(QObject* parent)
    : QObject(parent), _lines(new OrderLinesModel(this)), _summary(new OrderSummaryModel(this)) {
    _currencySign = di.get<Config>()->currencySign();
    _watcher = std::make_unique<ContextWatcher>([this] { refresh(); });
    refresh();
}

// Defined here because the header only forward-declares ContextWatcher, and destroying the
// unique_ptr needs the complete type.
OrderViewModel::~OrderViewModel() = default;

void OrderViewModel::setPreset(const QString& preset) {
    if (preset == _presetName) return;
    _presetName = preset;
    _preset = designPresetFromName(preset);
    // Runs before the signal so that bindings re-read finished state. Called without an argument
    // it marks nothing: a new look is not a change to the order.
    apply();
    emit presentationChanged();
}

void OrderViewModel::setDark(bool dark) {
    if (dark == _dark) return;
    _dark = dark;
    apply();
    emit presentationChanged();
}

void OrderViewModel::setUpperCase(bool upperCase) {
    if (upperCase == _upperCase) return;
    _upperCase = upperCase;
    apply();
    emit presentationChanged();
}

QFont OrderViewModel::priceFont() const {
    return _lines->priceFont();
}

// The font is stored in the lines model alone, so it goes straight there and the order is not
// applied again.
void OrderViewModel::setPriceFont(const QFont& font) {
    if (font == _lines->priceFont()) return;
    _lines->setPriceFont(font);
    emit presentationChanged();
}

void OrderViewModel::setCurrencySign(const QString& sign) {
    if (sign == _currencySign) return;
    _currencySign = sign;
    apply();
    emit presentationChanged();
}

void OrderViewModel::refresh() {
    const auto& context = ContextWatcher::current();
    // Without a context or an order the pane shows an empty order, never fails.
    const QString previousOrder = _order.id;
    // The order is copied, so the getters keep working on it between refreshes. The previous id
    // has to be saved before this line replaces it; the check for an empty id below keeps two
    // empty orders in a row from passing as one continuing order.
    _order = context && context->order ? *context->order : Order();
    _rule = context ? context->roundingRule : RoundingRule::down;
    // Only what changed within one order is news; a newly shown order is all new.
    apply(highlightChanges() && !_order.id.isEmpty() && _order.id == previousOrder);
    emit contextApplied();
}

// changed() goes out last, when both models already hold the new state. It is needed for look
// changes too, since the box colour keys depend on the preset but notify through this signal.
void OrderViewModel::apply(bool markChanges) {
    _lines->setPresentation(_preset, _upperCase, _currencySign);
    _lines->setItems(_order.orderItems, markChanges);
    _summary->update(_order, _rule, _preset, _dark, _upperCase, _currencySign, markChanges);
    emit changed();
}

// Only a real JSON false turns marking off; a missing option or another type, such as the string
// "false", leaves it on.
bool OrderViewModel::highlightChanges() const {
    const std::optional<QJsonValue>& option = currentDesignConfig().highlightChanges;
    return !option || !option->isBool() || option->toBool();
}

// The space belongs to the suffix, so an order without a number leaves no trailing blank after the
// title; number 42 gives " 42".
QString OrderViewModel::titleSuffix() const {
    return _order.number ? QLatin1Char(' ') + *_order.number : QString();
}

bool OrderViewModel::bonusesVisible() const {
    return _order.loyalty.loyaltyEnabled && _order.loyalty.bonusEarnEnabled;
}

QString OrderViewModel::boxFigureStyleKey() const {
    return presetKey(_preset, "basic", "title", "basic");
}

QString OrderViewModel::promotionsBackgroundKey() const {
    return promotionsApplied() > 0 ? presetKey(_preset, "general", "general", "plain_1")
                                   : presetKey(_preset, "basic_2", "superdark", "dark_1");
}

// Uses the same count test as the background, then checks the chosen key against that very ground,
// so the two must keep switching together.
QString OrderViewModel::promotionsTextColorKey() const {
    const QString designed = promotionsApplied() > 0
                                 ? presetKey(_preset, "basic_3", "basic_3", "basic_1")
                                 : presetKey(_preset, "basic_1", "basic_1", "basic_3");
    return readableKey(designed, promotionsBackgroundKey(), _preset);
}

QString OrderViewModel::bonusesTitleKey() const {
    return _order.client ? QStringLiteral("orderFutureBonuses")
                         : QStringLiteral("orderFutureBonusesAnonym");
}

// pointsEarned() is a whole number, so this test and the `> 0` tests of the box colours switch at
// the same point.
QString OrderViewModel::bonusesPrefix() const {
    return pointsEarned() >= 1 ? QStringLiteral("+ ") : QString();
}

QString OrderViewModel::bonusesBackgroundKey() const {
    return pointsEarned() > 0 ? presetKey(_preset, "secondary", "general", "secondary")
                              : presetKey(_preset, "basic_2", "superdark", "dark_1");
}

QString OrderViewModel::bonusesTextColorOption() const {
    return pointsEarned() > 0 ? QStringLiteral("button_secondary_text_color") : QString();
}

// The brand's colour wins only while there are points to earn, because the option name is empty
// otherwise. It is used as given, alpha included, without the readability step that the fallback
// key goes through.
QColor OrderViewModel::bonusesTextColor() const {
    const std::optional<QRgb> branded = currentDesignConfig().buttonSecondaryTextColor;
    if (!bonusesTextColorOption().isEmpty() && branded) return QColor::fromRgba(*branded);
    return activeColorOrBlack(bonusesTextColorKey());
}

QString OrderViewModel::bonusesTextColorKey() const {
    // Classic "dark_1" vanishes on its light "general" ground and modern "secondary"
    // on "secondary": both draw the preset's text colour for that ground instead.
    if (pointsEarned() > 0)
        return readableKey(QStringLiteral("basic_3"), bonusesBackgroundKey(), _preset);
    // "plain_1" barely shows on the empty box's grey in classic dark, modern light and
    // basic light; each preset's readable text colour for that grey instead.
    return readableKey(presetKey(_preset, "basic_3", "basic_1", _dark ? "plain_1" : "basic_1"),
                       bonusesBackgroundKey(), _preset);
}
