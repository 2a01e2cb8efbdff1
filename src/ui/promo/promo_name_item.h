#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QQuickItem>
#include <QRgb>
#include <memory>

#include "brand/design_blocks.h"
#include "brand/design_values.h"
#include "ui/promo/promo_name_layout.h"

class DesignWatch;
class PromoNameCanvas;
class ServiceDisplayScale;

// A promotion name in the back office's markup, fitted into the item's box: the font
// shrinks (to half at most) until the name fits in `maxLines` lines, marked words get a
// highlighter stroke behind them. Follows the active design and display scale. Drawn on
// the CPU into a texture, so it shows with every scene graph back end, and only when the
// name, the design or the size changes.
class PromoNameItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(PromoName)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY maxLinesChanged)
    // What the last layout chose: the pixel size, the lines drawn and their height.
    Q_PROPERTY(int fontPixelSize READ fontPixelSize NOTIFY laidOut)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY laidOut)

public:
    explicit PromoNameItem(QQuickItem* parent = nullptr);
    ~PromoNameItem() override;

    QString name() const { return _name; }
    void setName(const QString& name);
    int maxLines() const { return _maxLines; }
    void setMaxLines(int maxLines);
    int fontPixelSize() const { return _fontPixelSize; }
    int lineCount() const { return _lineCount; }
    qreal contentHeight() const { return _contentHeight; }
    // The strokes of the last layout, in item coordinates.
    const QList<PromoNameLayout::Stroke>& strokes() const { return _strokes; }

signals:
    void nameChanged();
    void maxLinesChanged();
    void laidOut();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;

private:
    void invalidate();
    void readDesign();
    void layOut();
    void setLaidOut(int fontPixelSize, int lineCount, qreal contentHeight);
    QColor color(const QString& key) const;

    QString _name;
    int _maxLines = 3;
    bool _dirty = true;

    // The active design as last read.
    DesignPreset _preset = DesignPreset::basic;
    bool _dark = false;
    double _fontScale = 1;
    QHash<QString, TextStyle> _styles;
    QHash<QString, QRgb> _colors;

    int _fontPixelSize = 0;
    int _lineCount = 0;
    qreal _contentHeight = 0;
    QList<PromoNameLayout::Stroke> _strokes;

    PromoNameCanvas* _canvas = nullptr;
    std::unique_ptr<DesignWatch> _watch;
    std::shared_ptr<ServiceDisplayScale> _scale;
};
