/*
 * Turns the guest and loyalty data of the current order into the texts, colour keys and image
 * address the greeting cards show. The watcher's callback runs refresh(), which copies the order
 * into _order, and the getters work their answers out of that copy on each read. Preset and letter
 * case arrive through the setters, so a getter's answer can change without a new order. The
 * loyalty text goes from spans() through loyaltySpans(), which adds colour keys, to
 * loyaltyMarkup(), which resolves them to colours.
 */
#include "ui/greeting/greeting_view_model.h"

#include "backend/json/display_text.h"
#include "ui/controls/design_grounds.h"

#include <QRegularExpression>

#include "ui/controls/remote_images.h"
#include "ui/order/context_watcher.h"
#include "ui/order/tools_mapper.h"

GreetingViewModel::GreetingViewModel(QObject* parent) : QObject(parent) {
    _watcher = std::make_unique<ContextWatcher>([this] { refresh(); });
    refresh();
}

// Defined here because the header only forward-declares ContextWatcher, and unique_ptr needs the
// complete type to delete it.
GreetingViewModel::~GreetingViewModel() = default;

void GreetingViewModel::setPreset(const QString& preset) {
    if (preset == _presetName) return;
    _presetName = preset;
    _preset = designPresetFromName(preset);
    // Both signals are needed: the colour keys notify through presentationChanged, but
    // loyaltySpans and loyaltyMarkup, built from the same keys, notify through changed.
    emit presentationChanged();
    emit changed();
}

void GreetingViewModel::setDark(bool dark) {
    if (dark == _dark) return;
    // No key here is chosen by _dark; the signals make bindings read loyaltyMarkup() again, which
    // looks its colours up at the moment of the call.
    _dark = dark;
    emit presentationChanged();
    emit changed();
}

void GreetingViewModel::setUpperCase(bool upperCase) {
    if (upperCase == _upperCase) return;
    _upperCase = upperCase;
    emit presentationChanged();
    emit changed();
}

void GreetingViewModel::refresh() {
    const auto& context = ContextWatcher::current();
    _hasContext = context.has_value();
    // Without a context or an order an empty Order stands in, so the getters need no check for one
    // and the previous guest's data does not linger.
    _order = context && context->order ? *context->order : Order();
    emit changed();
}

QString GreetingViewModel::textColorKey() const {
    // Modern "basic_3" next to black or white "plain_1" all but vanishes.
    return readableKey(presetKey(_preset, "basic_3", "basic_1", "basic_1"), cardColorKey(),
                       _preset);
}

QString GreetingViewModel::messageColorKey() const {
    // "plain_1" text on the "plain_1" card is invisible in classic and modern.
    return readableKey(presetKey(_preset, "plain_2", "basic_1", "basic_1"), cardColorKey(),
                       _preset);
}

// Promotions suppress the title: three recommendations with no promotion give true, the same three
// with one promotion give false.
bool GreetingViewModel::showRecommendationsTitle() const {
    return !_order.loyalty.recommendations.isEmpty() && _order.loyalty.promotions.isEmpty();
}

bool GreetingViewModel::tall() const {
    return !_order.loyalty.clientGreetingMessage.isEmpty() || showRecommendationsTitle();
}

QString GreetingViewModel::clientName() const {
    // One line, shrinking before it elides.
    return _order.client ? caps(shownPart(_order.client->name, charactersPerShownLine)) : QString();
}

QString GreetingViewModel::pointsText() const {
    return ToolsMapper::roundPrice_optionalDot(double(_order.loyalty.clientPointsTotal));
}

bool GreetingViewModel::hasMessage() const {
    return tall();
}

// The title wins over a greeting message: when it applies, message() returns an empty string, so
// the two never compete for the same place.
QString GreetingViewModel::messageTextKey() const {
    return showRecommendationsTitle() ? QStringLiteral("recommendationsTitle") : QString();
}

QString GreetingViewModel::message() const {
    // A few lines under the name, then elided.
    return showRecommendationsTitle()
               ? QString()
               : caps(shownPart(_order.loyalty.clientGreetingMessage, 4 * charactersPerShownLine));
}

QUrl GreetingViewModel::profileImageUrl() const {
    if (!_order.client) return {};
    const QString& url = _order.client->imageUrl;
    if (ContextWatcher::isFailedImage(url)) return {};
    return remoteImageUrl(url);
}

void GreetingViewModel::reportProfileImageFailed() {
    if (!_order.client || _order.client->imageUrl.isEmpty()) return;
    ContextWatcher::addFailedImage(_order.client->imageUrl);
    emit changed();
}

// A QR code alone does not bring the card up; one of the two texts must be there as well.
bool GreetingViewModel::anonymousVisible() const {
    return _hasContext && !_order.client &&
           !(_order.loyalty.anonymousGreetingText.isEmpty() &&
             _order.loyalty.anonymousLoyaltyText.isEmpty());
}

QString GreetingViewModel::anonymousGreeting() const {
    return caps(_order.loyalty.anonymousGreetingText);
}

QString GreetingViewModel::anonymousLoyaltyText() const {
    return caps(_order.loyalty.anonymousLoyaltyText);
}

// "Get 50 of 100" gives "Get ", "50", " of ", "100"; joined again, the runs are the text
// unchanged.
QStringList GreetingViewModel::spans(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList result;
    qsizetype from = 0;
    auto it = digits.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Skips the empty stretch when the text starts with a digit run.
        if (match.capturedStart() > from) result << text.mid(from, match.capturedStart() - from);
        result << match.captured();
        from = match.capturedEnd();
    }
    if (from < text.size()) result << text.mid(from);
    return result;
}

QVariantList GreetingViewModel::loyaltySpans() const {
    // Anchored at both ends, so that it accepts a whole run of digits; spans() has already parted
    // digits from other text.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    QVariantList result;
    for (const QString& span : spans(anonymousLoyaltyText())) {
        result.append(QVariantMap{
            {QStringLiteral("text"), span},
            {QStringLiteral("colorKey"),
             digits.match(span).hasMatch()
                 ? readableKey(QStringLiteral("general"), cardColorKey(), _preset)
                 : messageColorKey()},
        });
    }
    return result;
}

QString GreetingViewModel::loyaltyMarkup() const {
    QString markup;
    for (const QVariant& each : loyaltySpans()) {
        const QVariantMap span = each.toMap();
        // The text is escaped before line breaks become tags; the other way round the <br> itself
        // would be escaped and shown as text.
        markup += QStringLiteral("<font color=\"") +
                  activeColorOrBlack(span.value(QStringLiteral("colorKey")).toString()).name() +
                  QStringLiteral("\">") +
                  span.value(QStringLiteral("text"))
                      .toString()
                      .toHtmlEscaped()
                      .replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                  QStringLiteral("</font>");
    }
    return markup;
}
