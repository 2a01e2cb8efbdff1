/*
 * Works out how a promotion card looks and tracks whether its picture can be shown. refresh()
 * gathers the active preset, the dark flag, the design and a source for the stub picture, and
 * PromoCardLook::of() turns them into one set of colours and sizes. The style object combines that
 * look with the name, tags and address set from outside. A picture that fails is reported to the
 * app context service, and a context event then lets listeners such as the promo bar rebuild.
 */
#include "ui/promo/promo_card_style.h"

#include <QTimer>

#include "brand/brand_core.h"
#include "brand/service_assets.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "ui/controls/assets_bridge.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"
#include "ui/controls/remote_images.h"

namespace {

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// The development back end's host while its configuration is in force, else "".
QString debugHost() {
    if (!di.isRegistered<ServiceTavlenBuildConfig>()) return {};
    const auto config = di.get<ServiceTavlenBuildConfig>();
    if (!config->debugConfigLoaded) return {};
    const QUrl url(config->debugUrl);
    if (url.host().isEmpty()) return {};
    // QUrl::port() is -1 when the URL names none; with port 8080 the result is the host followed
    // by ":8080". The scheme is dropped, and PromoStubSource::url() puts https in front.
    return url.port() == -1 ? url.host()
                            : url.host() + QLatin1Char(':') + QString::number(url.port());
}

}  // namespace

// Tries the brand's placeholder first and falls back to the preset's bundled picture. With a debug
// host the value is resolved only as a remote address; without one it must be a packaged asset.
QUrl PromoStubSource::url(DesignPreset preset) const {
    const QString value = placeholder.value_or(QString());
    if (!value.isEmpty()) {
        if (!debugHost.isEmpty()) {
            // Never a local file, whatever the value says.
            const QUrl remote =
                remoteImageUrl(useGlobalLinkIfNeed(value, QStringLiteral("https://") + debugHost));
            if (!remote.isEmpty()) return remote;
        } else {
            const QString path = AssetsBridge::imageAssetPath(value);
            // An empty packaged function counts as "not packaged", since calling it would throw.
            if (!path.isEmpty() && packaged && packaged(path))
                return QUrl(QStringLiteral("qrc:/") + path);
        }
    }
    return QUrl(QStringLiteral("qrc:/assets/%1/image_promo.png")
                    .arg(presetKey(preset, "basic", "classic", "modern")));
}

// Design, colours and stub source all come in as arguments, so the result can be worked out for a
// given preset without activating it.
PromoCardLook PromoCardLook::of(DesignPreset preset, bool dark, const DesignConfig& design,
                                const std::function<QColor(const QString&)>& color,
                                const PromoStubSource& stub) {
    const auto key = [&](const char* name) { return color(QString::fromLatin1(name)); };
    const QColor none(Qt::transparent);
    // The brand may write the plain tags' text in its own colour (classic and modern).
    const auto brandLabelText = [&](const char* fallback) {
        // fromRgba() keeps the alpha of the stored value, which the plain QColor(QRgb) constructor
        // would drop.
        return design.bannerLabelTextColor ? QColor::fromRgba(*design.bannerLabelTextColor)
                                           : key(fallback);
    };
    PromoCardLook look;
    look.layout = presetKey(preset, "basic", "classic", "modern");
    // A default QColor is invalid rather than transparent, so the parts a preset may leave out are
    // cleared first and each case sets what it draws.
    look.ground = look.frame = look.toneBase = look.toneGradient = none;
    look.firstTagBorder = look.otherTagBorder = none;
    look.labelStyleKey = presetKey(preset, "small", "small", "small_2");
    look.stub = stub.url(preset);
    switch (preset) {
        case DesignPreset::basic:
            look.labelRadius = 4;
            look.firstTagFill = key("general");
            look.otherTagFill = key("basic_3");
            // Basic takes its tag text from the palette and ignores the brand's label colour.
            look.firstTagText = look.otherTagText = key("basic_1");
            break;
        case DesignPreset::classic:
            look.ground = key("plain_1");
            look.frame = key("secondary");
            // The two tone layers are translucent, 0.3 for the base and 0.6 for the gradient, and
            // dark mode swaps the palette key of each.
            look.toneBase = withAlpha(key(dark ? "plain_1" : "basic_1"), 0.3);
            look.toneGradient = withAlpha(key(dark ? "basic_3" : "basic_1"), 0.6);
            look.firstTagFill = key("general");
            look.otherTagFill = key("basic_3");
            look.firstTagText = look.otherTagText = brandLabelText("basic_2");
            break;
        case DesignPreset::modern:
            look.frame = key("basic_2");
            look.upperCaseTags = design.isDefaultUpperCase();
            // Modern tags are outlines: the fill stays clear, and the first tag uses one colour
            // for border and text.
            look.firstTagFill = look.otherTagFill = none;
            look.firstTagBorder = look.firstTagText = key("general");
            look.otherTagBorder = key("secondary");
            look.otherTagText = brandLabelText("secondary");
            look.nameMaxLines = 2;
            break;
    }
    return look;
}

// The tag at index 0 takes the first-tag colours and the rest share the others. Upper-casing is
// applied to the copies here, so the stored tags keep their spelling.
QList<PromoTagLabel> PromoCardLook::labels(const QStringList& tags) const {
    QList<PromoTagLabel> labels;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const bool first = i == 0;
        labels.append({upperCaseTags ? tags[i].toUpper() : tags[i],
                       first ? firstTagFill : otherTagFill, first ? firstTagBorder : otherTagBorder,
                       first ? firstTagText : otherTagText});
    }
    return labels;
}

int PromoCardLook::bottomGap(bool onlyPromotion) const {
    // A lone promotion needs no page dots, so the gap is 20; otherwise 40 more makes it 60.
    if (layout == QLatin1String("basic")) return onlyPromotion ? 20 : 20 + 40;
    if (layout == QLatin1String("modern")) return 30;
    return 0;
}

bool reportFailedPromoImage(const QString& address, const QString& error) {
    logE(QStringLiteral("Failed show ") + address, error);
    // If the service answers false nothing is posted, so the report sets off no rebuild.
    if (!di.get<ServiceAppContext>()->addFailedImageUrl(address)) return false;
    // Posted from the event loop, not directly, because listeners may rebuild the pages, and that
    // should not happen inside the card's own failure handler. The lambda holds the bus until
    // then.
    QTimer::singleShot(0, [bus = di.get<ToolsEventBus>()] { bus->post(EventAppContextChanged()); });
    return true;
}

PromoCardStyle::PromoCardStyle(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { refresh(); })) {
    refresh();
}

PromoCardStyle::~PromoCardStyle() = default;

void PromoCardStyle::refresh() {
    // Without the service the pointer is null and the check below reports each path as not
    // packaged, which leads to the bundled stub.
    const auto assets = di.isRegistered<ServiceAssets>() ? di.get<ServiceAssets>() : nullptr;
    const DesignConfig& design = currentDesignConfig();
    const PromoStubSource stub{
        design.promotionBannerPlaceholder, debugHost(),
        [assets](const QString& path) { return assets && assets->isAssetExists(path); }};
    // Remembered because layoutFile() names a whole QML file: layoutChanged() goes out only if the
    // layout differs, while colours and labels are announced on each refresh.
    const QString layout = _look.layout;
    _look = PromoCardLook::of(designPresetFromName(activePresetName()), isDark(), design,
                              activeColorOrBlack, stub);
    if (_look.layout != layout) emit layoutChanged();
    emit changed();
    emit labelsChanged();
}

QString PromoCardStyle::layoutFile() const {
    QString file = _look.layout;
    // Needs a non-empty layout, which the constructor's refresh() provides; "modern" gives
    // WidgetPromoModern.qml.
    file[0] = file[0].toUpper();
    return QStringLiteral("WidgetPromo%1.qml").arg(file);
}

void PromoCardStyle::setName(const QString& name) {
    if (name == _name) return;
    _name = name;
    emit nameChanged();
}

void PromoCardStyle::setTags(const QStringList& tags) {
    if (tags == _tags) return;
    _tags = tags;
    emit tagsChanged();
    // labels() mixes the tags with the look, so it is announced both here and in refresh().
    emit labelsChanged();
}

void PromoCardStyle::setOnlyPromotion(bool onlyPromotion) {
    if (onlyPromotion == _onlyPromotion) return;
    _onlyPromotion = onlyPromotion;
    emit changed();
}

void PromoCardStyle::setImageUrl(const QString& imageUrl) {
    if (imageUrl == _imageUrl) return;
    _imageUrl = imageUrl;
    // A new address gets a fresh try. Setting the same address again returns above and leaves an
    // earlier failure in place.
    _failed = false;
    emit pictureChanged();
    // Other schemes are never asked for: such an address counts as a picture that failed.
    if (!_imageUrl.isEmpty() && !isRemoteImageUrl(_imageUrl))
        pictureFailed(QStringLiteral("Only http and https addresses are loaded"));
}

QVariantList PromoCardStyle::labels() const {
    QVariantList list;
    for (const PromoTagLabel& label : _look.labels(_tags)) {
        list.append(QVariantMap{{QStringLiteral("text"), label.text},
                                {QStringLiteral("fill"), label.fill},
                                {QStringLiteral("border"), label.border},
                                {QStringLiteral("textColor"), label.textColor}});
    }
    return list;
}

QUrl PromoCardStyle::picture() const {
    // An empty URL after a failure makes the view let go of the picture.
    return _failed ? QUrl() : remoteImageUrl(_imageUrl);
}

void PromoCardStyle::pictureFailed(const QString& error) {
    // Each address set is reported at most once, and having no address is not a failure.
    if (_failed || _imageUrl.isEmpty()) return;
    // Set before the signal, so that picture() is already empty when handlers read it and a nested
    // call returns at once.
    _failed = true;
    emit pictureChanged();
    reportFailedPromoImage(_imageUrl, error);
}
