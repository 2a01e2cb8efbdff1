/*
 * Computes the fonts, line heights and colours a recommendation card binds to. Changed inputs,
 * design changes, display scale changes and the arrival of the card's own picture colour lead to
 * the same refresh, which rebuilds the look and the values derived from it and then signals.
 * Setters store a value and emit inputChanged, leaving the work to the connection made in the
 * constructor.
 */
#include "ui/promo/recommendation_card_model.h"

#include <QFontMetricsF>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/design_bridge.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"
#include "ui/promo/service_dish_images.h"

namespace {

// A key the active design lacks gives a default TextStyle, not an error.
TextStyle activeTextStyle(const QString& key) {
    for (const auto& [name, style] : activeDesignValues().textStyles)
        if (name == key) return style;
    return {};
}

// Semi-bold and narrowed: the figures' and names' face in the designs that ask for it.
void condense(QFont& font) {
    font.setWeight(QFont::DemiBold);
    font.setStretch(80);
}

}  // namespace

RecommendationCardModel::RecommendationCardModel(QObject* parent)
    : QObject(parent),
      _images(di.get<ServiceDishImages>()),
      _scale(di.get<ServiceDisplayScale>()),
      _watch(std::make_unique<DesignWatch>([this] { refresh(); })) {
    // The bus reports pictures of other cards too, so the address is compared. The image service
    // stores the colour before it posts, so refresh can already read it.
    _loaded = di.get<ToolsEventBus>()->subscribe<EventDishImageLoaded>(
        [this](const EventDishImageLoaded& event) {
            if (event.url == _imageUrl) refresh();
        });
    connect(_scale.get(), &ServiceDisplayScale::changed, this, &RecommendationCardModel::refresh);
    connect(this, &RecommendationCardModel::inputChanged, this, &RecommendationCardModel::refresh);
    refresh();
}

// The bus handler captures this, so it has to be detached before the members go.
RecommendationCardModel::~RecommendationCardModel() {
    _loaded->unsubscribe();
}

void RecommendationCardModel::setImageUrl(const QString& url) {
    if (url == _imageUrl) return;
    _imageUrl = url;
    emit inputChanged();
}

void RecommendationCardModel::setSingle(bool single) {
    if (single == _single) return;
    _single = single;
    emit inputChanged();
}

void RecommendationCardModel::setCardWidth(qreal width) {
    // A width below 1, such as the 0 of a card not laid out yet, becomes 1, which keeps the scale
    // above zero.
    width = std::max<qreal>(width, 1);
    if (qFuzzyCompare(width, _cardWidth)) return;
    _cardWidth = width;
    emit inputChanged();
}

void RecommendationCardModel::setNameSizeCap(qreal cap) {
    if (qFuzzyCompare(cap, _nameSizeCap)) return;
    _nameSizeCap = cap;
    emit inputChanged();
}

void RecommendationCardModel::refresh() {
    const DesignConfig& design = currentDesignConfig();
    const DesignPreset preset = designPresetFromName(activePresetName());
    // Kept from the old look before it is replaced, for the comparison at the end.
    const qreal aspectRatio = _look.aspectRatio;
    _look = RecommendationLook::of(preset, isDark(), _single, design.backgroundDish.has_value(),
                                   design.productListPriceTextColor, design.roundedCard,
                                   design.getProductImageShape() == ProductImageShape::rectangle);
    const TextStyle style = activeTextStyle(_look.textStyleKey);
    const qreal size = _look.textSize * scale();

    // The name's size follows the card alone; the page may hold it smaller.
    const qreal naturalSize = std::clamp(size, _look.nameMinSize, _look.nameMaxSize);
    _nameNaturalFont = DesignBridge::fontFor(style.withSize(naturalSize), 1.0);
    condense(_nameNaturalFont);
    // The cap can only shrink the name, and not below the minimum. At width 352 the natural size
    // is 24: a cap of 18 gives 18, a cap of 8 gives 10, and a cap of 30 leaves 24.
    const qreal nameSize = _nameSizeCap > 0
                               ? std::max(_look.nameMinSize, std::min(naturalSize, _nameSizeCap))
                               : naturalSize;
    _nameFont = DesignBridge::fontFor(style.withSize(nameSize), 1.0);
    condense(_nameFont);
    // A multiple of the font's own height: a 12 pixel font 16 pixels high gets 7/6 × 12 / 16 =
    // 0.875. The lower bound of 1 prevents division by zero.
    _nameLineHeight = _look.lineHeight * _nameFont.pixelSize() /
                      std::max<qreal>(QFontMetricsF(_nameFont).height(), 1);

    // Unlike the name, figures are not clamped and do follow the display's font factor.
    _figureFont = DesignBridge::fontFor(style.withSize(size), _scale->f());
    if (_look.condensedFigures) condense(_figureFont);
    _figureLineHeight = _look.lineHeight * _figureFont.pixelSize();

    // On a design ground a text the preset draws too faint there takes a neutral that reads;
    // a dish's own colour is the brand's choice. Dish mode draws the design ground too until
    // the picture gives its colour, and always when the mode names no colour.
    const std::optional<QColor> dish = _images->getColor(_imageUrl);
    const bool plainGround = !dish;
    const auto text = [&](const QString& key, TextTone tone = TextTone::regular) {
        return activeColorOrBlack(plainGround ? readableKey(key, _look.groundKey, preset, tone)
                                              : key);
    };
    _nameColor = text(_look.nameColorKey);
    _detailColor = text(_look.detailColorKey, TextTone::faint);
    _priceColor =
        _look.priceColor ? QColor::fromRgba(*_look.priceColor) : text(_look.priceColorKey);
    _signColor = text(_look.signColorKey, TextTone::faint);
    _ground = dish ? *dish : activeColorOrBlack(_look.groundKey);
    emit changed();
    // Sent only on a real change, such as 0.782 to 0.779 when the card becomes single, so a width
    // that depends on the ratio does not trigger itself.
    if (!qFuzzyCompare(aspectRatio, _look.aspectRatio)) emit aspectRatioChanged();
}
