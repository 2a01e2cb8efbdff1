#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

#include "brand/design_blocks.h"

class DesignWatch;
class QQmlEngine;
class QJSEngine;

// How the page indicator under the slides and the promo bar draws, per preset and theme:
// dots for a few pages, a "current / total" label for many.
struct PageIndicatorLook {
    static constexpr int maxDots = 5;

    QColor holder;  // behind the dots
    qreal holderRadius = 0;
    QColor currentDot;
    qreal currentDotSize = 10;
    QColor otherDotFill;  // transparent when the other dots are rings
    QColor otherDotRing;  // transparent when they are filled
    qreal otherDotRingWidth = 0;
    qreal otherDotSize = 10;
    QString labelBoxKey;
    QString labelStyleKey;
    QString labelTextKey;          // as designed; the style makes it readable on the box
    int labelWeight = 0;           // 0: the style's own
    bool labelTightLines = false;  // line height 1.0 instead of the style's

    // Nothing below two pages, dots up to `maxDots`, the label above.
    static QString kindFor(int pages);
    // The page a carousel shows at a fractional position: the nearest whole page, a half
    // rounding down (the indicator moves once a turn is past its middle), wrapped into
    // [0, count). `previous` stays when there are no pages.
    static int indexAt(qreal position, int count, int previous);

    static PageIndicatorLook of(DesignPreset preset, bool dark,
                                const std::function<QColor(const QString&)>& color);
};

class PageIndicatorStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor holder READ holder NOTIFY changed)
    Q_PROPERTY(qreal holderRadius READ holderRadius NOTIFY changed)
    Q_PROPERTY(QColor currentDot READ currentDot NOTIFY changed)
    Q_PROPERTY(qreal currentDotSize READ currentDotSize NOTIFY changed)
    Q_PROPERTY(QColor otherDotFill READ otherDotFill NOTIFY changed)
    Q_PROPERTY(QColor otherDotRing READ otherDotRing NOTIFY changed)
    Q_PROPERTY(qreal otherDotRingWidth READ otherDotRingWidth NOTIFY changed)
    Q_PROPERTY(qreal otherDotSize READ otherDotSize NOTIFY changed)
    Q_PROPERTY(QColor labelBox READ labelBox NOTIFY changed)
    Q_PROPERTY(QString labelStyleKey READ labelStyleKey NOTIFY changed)
    Q_PROPERTY(QColor labelText READ labelText NOTIFY changed)
    Q_PROPERTY(int labelWeight READ labelWeight NOTIFY changed)
    Q_PROPERTY(bool labelTightLines READ labelTightLines NOTIFY changed)

public:
    explicit PageIndicatorStyle(QObject* parent = nullptr);
    ~PageIndicatorStyle() override;
    static PageIndicatorStyle* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE QString kindFor(int pages) const { return PageIndicatorLook::kindFor(pages); }
    Q_INVOKABLE int indexAt(qreal position, int count, int previous) const {
        return PageIndicatorLook::indexAt(position, count, previous);
    }

    QColor holder() const { return _look.holder; }
    qreal holderRadius() const { return _look.holderRadius; }
    QColor currentDot() const { return _look.currentDot; }
    qreal currentDotSize() const { return _look.currentDotSize; }
    QColor otherDotFill() const { return _look.otherDotFill; }
    QColor otherDotRing() const { return _look.otherDotRing; }
    qreal otherDotRingWidth() const { return _look.otherDotRingWidth; }
    qreal otherDotSize() const { return _look.otherDotSize; }
    QColor labelBox() const { return _labelBox; }
    QString labelStyleKey() const { return _look.labelStyleKey; }
    QColor labelText() const { return _labelText; }
    int labelWeight() const { return _look.labelWeight; }
    bool labelTightLines() const { return _look.labelTightLines; }

signals:
    void changed();

private:
    void refresh();

    PageIndicatorLook _look;
    QColor _labelBox, _labelText;
    std::unique_ptr<DesignWatch> _watch;
};
