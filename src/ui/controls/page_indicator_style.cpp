/*
 * Decides how a page indicator looks and which page it marks. The look is a plain value worked out
 * from preset, theme and a colour lookup passed in as a function, so it can be computed without
 * the live design. The style object keeps the current look for QML, rebuilds it whenever the
 * design watch fires, and then signals the change. Only the label's text colour passes through the
 * contrast check; dot colours are used as designed.
 */
#include "ui/controls/page_indicator_style.h"

#include <cmath>

#include "brand/service_tavlen_design.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"

QString PageIndicatorLook::kindFor(int pages) {
    if (pages < 2) return QStringLiteral("none");
    return pages <= maxDots ? QStringLiteral("dots") : QStringLiteral("label");
}

int PageIndicatorLook::indexAt(qreal position, int count, int previous) {
    // The finite check has to come before the cast below, since converting NaN or infinity to an
    // integer is undefined.
    if (count <= 0 || !std::isfinite(position)) return previous;
    // Nearest whole page, x.5 going down.
    const auto nearest = static_cast<qint64>(std::ceil(position - 0.5));
    // In C++ the remainder of a negative number is negative, hence the added count. With 3 pages,
    // 2.5 gives 2, 2.6 gives 3 and wraps to 0, and -0.6 gives -1 and wraps to 2.
    const qint64 wrapped = ((nearest % count) + count) % count;
    return int(wrapped);
}

PageIndicatorLook PageIndicatorLook::of(DesignPreset preset, bool dark,
                                        const std::function<QColor(const QString&)>& color) {
    PageIndicatorLook look;
    const auto c = [&](const char* key) { return color(QString::fromLatin1(key)); };
    // Each case sets only what differs from the struct's defaults; classic, for example, keeps a
    // ring width of 0 and dots of size 10.
    switch (preset) {
        case DesignPreset::basic:
            look.holder = c(dark ? "basic_1" : "basic_3");
            look.holderRadius = 12;
            look.currentDot = c("secondary");
            look.otherDotFill = Qt::transparent;
            look.otherDotRing = c(dark ? "light" : "secondary");
            look.otherDotRingWidth = 1.5;
            look.labelBoxKey = QString::fromLatin1(dark ? "basic_1" : "basic_3");
            look.labelStyleKey = QString::fromLatin1(dark ? "small_2" : "small");
            look.labelTextKey = QString::fromLatin1(dark ? "light" : "plain_1");
            break;
        case DesignPreset::classic: {
            look.holder = c("basic_3");
            look.currentDot = c("general");
            QColor other = c("basic_2");
            // 102 of 255 draws the other dots at 40 percent opacity.
            other.setAlpha(102);
            look.otherDotFill = other;
            look.otherDotRing = Qt::transparent;
            look.labelBoxKey = QStringLiteral("basic_3");
            look.labelStyleKey = QStringLiteral("small");
            look.labelTextKey = QStringLiteral("basic_1");
            break;
        }
        case DesignPreset::modern:
            look.holder = c(dark ? "basic_1" : "plain_1");
            look.currentDot = c("secondary");
            look.otherDotSize = 6;
            look.otherDotFill = Qt::transparent;
            look.otherDotRing = c(dark ? "basic_3" : "basic_2");
            look.otherDotRingWidth = 2;
            look.labelBoxKey = QString::fromLatin1(dark ? "basic_1" : "plain_1");
            look.labelStyleKey = QStringLiteral("small_2");
            look.labelTextKey = QString::fromLatin1(dark ? "basic_3" : "basic_1");
            look.labelWeight = 700;
            look.labelTightLines = true;
            break;
    }
    return look;
}

// The watch is the last member, so the look and colours exist before it can call back and outlive
// it on destruction. It registers before the first refresh, so later changes are followed from the
// start.
PageIndicatorStyle::PageIndicatorStyle(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { refresh(); })) {
    refresh();
}

PageIndicatorStyle::~PageIndicatorStyle() = default;

PageIndicatorStyle* PageIndicatorStyle::create(QQmlEngine*, QJSEngine*) {
    return new PageIndicatorStyle;
}

void PageIndicatorStyle::refresh() {
    const DesignPreset preset = designPresetFromName(activePresetName());
    _look = PageIndicatorLook::of(preset, isDark(), activeColorOrBlack);
    _labelBox = activeColorOrBlack(_look.labelBoxKey);
    // Checked against the label box, the ground this text sits on, and resolved after the look
    // because both keys come from it.
    _labelText = activeColorOrBlack(readableKey(_look.labelTextKey, _look.labelBoxKey, preset));
    emit changed();
}
