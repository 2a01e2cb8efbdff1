/*
 * Arranges recommended dishes and promotions into pages for a list view and works out the bar's
 * measures for the active design. A context update runs rebuild(), which makes a fresh page list
 * and either resets the model or replaces single rows. A design update runs refreshLook(),
 * independently of the pages. The view model owns the page model through its QObject parent and
 * passes cell geometry on to QML.
 */
#include "ui/promo/promo_bar_model.h"

#include "brand/service_tavlen_design.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "ui/controls/design_preset.h"
#include "ui/controls/design_watch.h"
#include "ui/order/context_watcher.h"
#include "ui/promo/recommendation_card.h"

bool PromoBarModel::Page::operator==(const Page& other) const {
    return dishes == other.dishes && promotion == other.promotion;
}

QList<PromoBarModel::Page> PromoBarModel::buildPages(const QList<Recommendation>& dishes,
                                                     const QList<Promotion>& promotions) {
    QList<Page> pages;
    // mid() stops at the end of the list, so six dishes give pages of four and two, and no dishes
    // give no page.
    for (qsizetype first = 0; first < dishes.size(); first += dishesPerPage)
        pages.append(Page{dishes.mid(first, dishesPerPage), std::nullopt});
    for (const Promotion& promotion : promotions) pages.append(Page{{}, promotion});
    return pages;
}

QList<QRectF> PromoBarModel::dishCells(int dishes, QSizeF box, qreal gapX, qreal gapY) {
    QList<QRectF> cells;
    if (dishes <= 0) return cells;
    if (dishes == 1) {
        cells.append(QRectF(QPointF(), box));
        return cells;
    }
    // The clamp keeps the size from going negative when the box is smaller than the gap.
    const qreal cellWidth = std::max<qreal>(0, (box.width() - gapX) / 2);
    const qreal cellHeight = std::max<qreal>(0, (box.height() - gapY) / 2);
    // This is 0 unless the width was clamped; then the columns are centred around the box, so
    // width 6 with gap 10 starts at -2.
    const qreal left = (box.width() - 2 * cellWidth - gapX) / 2;
    // One row of two sits in the upper half, as if a row below it were hidden.
    const int rows = std::max(2, (dishes + 1) / 2);
    for (int i = 0; i < dishes; ++i) {
        const int row = i / 2;  // 0 is the lowest
        const int column = i % 2;
        // Three dishes in a box of 210 by 110 with gaps of 10 get cells of 100 by 50: the first
        // two at y = 60, the third at the top left.
        const int rowFromTop = dishes == 2 ? 0 : rows - 1 - row;
        cells.append(QRectF(left + column * (cellWidth + gapX), rowFromTop * (cellHeight + gapY),
                            cellWidth, cellHeight));
    }
    return cells;
}

// The watcher is declared after _pages and _promotions, so both exist before its callback can run,
// and it is destroyed before them. Keep that member order.
PromoBarModel::PromoBarModel(QObject* parent)
    : QAbstractListModel(parent),
      _context(std::make_unique<ContextWatcher>([this] { rebuild(); })) {
    rebuild();
}

PromoBarModel::~PromoBarModel() = default;

int PromoBarModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant PromoBarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Page& page = _pages[index.row()];
    switch (role) {
        case KindRole:
            return page.promotion ? QStringLiteral("promotion") : QStringLiteral("dishes");
        case DishesRole: {
            QVariantList cards;
            // On a promotion page this loop adds nothing and the role yields an empty list, just
            // as the promotion roles yield empty values on a dish page.
            for (const Recommendation& dish : page.dishes) cards.append(recommendationCard(dish));
            return cards;
        }
        case NameRole:
            return page.promotion ? page.promotion->name : QString();
        case TagsRole:
            return page.promotion ? page.promotion->tags : QStringList();
        case ImageUrlRole:
            return page.promotion ? page.promotion->imageUrl : QString();
        default:
            return {};
    }
}

QHash<int, QByteArray> PromoBarModel::roleNames() const {
    return {{KindRole, "kind"},
            {DishesRole, "dishes"},
            {NameRole, "name"},
            {TagsRole, "tags"},
            {ImageUrlRole, "imageUrl"}};
}

PromoBarViewModel::PromoBarViewModel(QObject* parent)
    : QObject(parent),
      _pages(new PromoBarModel(this)),
      _design(std::make_unique<DesignWatch>([this] { refreshLook(); })) {
    refreshLook();
}

PromoBarViewModel::~PromoBarViewModel() = default;

QVariantList PromoBarViewModel::cells(int dishes, qreal width, qreal height, qreal gapX,
                                      qreal gapY) const {
    QVariantList list;
    for (const QRectF& cell : PromoBarModel::dishCells(dishes, QSizeF(width, height), gapX, gapY))
        list.append(cell);
    return list;
}

void PromoBarModel::rebuild() {
    const auto& context = ContextWatcher::current();
    // Without an order there are no dishes, but the promotions below still get their pages.
    const QList<Recommendation> dishes = context && context->order
                                             ? context->order->loyalty.recommendations
                                             : QList<Recommendation>{};
    const QList<Promotion> promotions = di.get<ServiceAppContext>()->getPromotions();
    QList<Page> pages = buildPages(dishes, promotions);
    // Set before the signals below, so a handler that asks onlyPromotion() gets the new answer.
    _promotions = int(promotions.size());
    // An equal count is not enough: five dishes with one promotion and four dishes with two
    // promotions both make three pages, but the second page changes kind, which forces a reset.
    bool sameShape = pages.size() == _pages.size();
    for (qsizetype i = 0; sameShape && i < pages.size(); ++i)
        sameShape = pages[i].promotion.has_value() == _pages[i].promotion.has_value();
    if (!sameShape) {
        beginResetModel();
        _pages = std::move(pages);
        endResetModel();
        // Also emitted when only the kinds changed and the count stayed the same.
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages[i] == _pages[i]) continue;
        _pages[i] = std::move(pages[i]);
        // No roles are named, which tells views that all of the row's data may have changed.
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void PromoBarViewModel::refreshLook() {
    const DesignPreset preset = designPresetFromName(activePresetName());
    const DesignConfig& design = currentDesignConfig();
    // Modern has square corners whatever the design configures; the other presets use its value,
    // or 16 if it has none.
    _cornerRadius = preset == DesignPreset::modern ? 0 : design.roundedCard.value_or(16);
    _pageMargin = preset == DesignPreset::modern ? 20 : 0;
    _indicatorInset = presetPick(preset, 20, 10, 20);
    emit lookChanged();
}
