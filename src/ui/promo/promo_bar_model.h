#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QRectF>
#include <QVariantList>
#include <memory>

#include "backend/models/app_context.h"

class ContextWatcher;
class DesignWatch;

// The promo bar's pages: the recommended dishes four to a page, then one promotion per page
// (those whose picture did not fail). Rebuilt on every context; when the pages keep their
// number and kinds they are updated in place, so the bar stays on the page it shows.
class PromoBarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PromoBarViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, DishesRole, NameRole, TagsRole, ImageUrlRole };
    static constexpr int dishesPerPage = 4;

    struct Page {
        QList<Recommendation> dishes;  // empty for a promotion page
        std::optional<Promotion> promotion;
        bool operator==(const Page& other) const;
    };
    static QList<Page> buildPages(const QList<Recommendation>& dishes,
                                  const QList<Promotion>& promotions);
    // Where the dishes of a page stand in a box: rows of two from the bottom up, a row of
    // one at the left; two dishes take the upper half.
    static QList<QRectF> dishCells(int dishes, QSizeF box, qreal gapX, qreal gapY);

    explicit PromoBarModel(QObject* parent = nullptr);
    ~PromoBarModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_pages.size()); }
    // Whether the bar holds exactly one promotion (its card then needs no room for the dots).
    bool onlyPromotion() const { return _promotions == 1; }

signals:
    void countChanged();

private:
    void rebuild();

    QList<Page> _pages;
    int _promotions = 0;
    std::unique_ptr<ContextWatcher> _context;
};

// The promo bar's pages and what the bar decides per preset: the corner radius, the page's
// inner margin and how far the page indicator sits above the bottom, in design units (the
// view scales them).
class PromoBarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PromoBarModel* pages READ pages CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal pageMargin READ pageMargin NOTIFY lookChanged)
    Q_PROPERTY(qreal indicatorInset READ indicatorInset NOTIFY lookChanged)

public:
    explicit PromoBarViewModel(QObject* parent = nullptr);
    ~PromoBarViewModel() override;

    PromoBarModel* pages() const { return _pages; }
    qreal cornerRadius() const { return _cornerRadius; }
    qreal pageMargin() const { return _pageMargin; }
    qreal indicatorInset() const { return _indicatorInset; }
    Q_INVOKABLE bool onlyPromotion() const { return _pages->onlyPromotion(); }
    Q_INVOKABLE QVariantList cells(int dishes, qreal width, qreal height, qreal gapX,
                                   qreal gapY) const;

signals:
    void lookChanged();

private:
    void refreshLook();

    PromoBarModel* _pages;
    qreal _cornerRadius = 16, _pageMargin = 0, _indicatorInset = 20;
    std::unique_ptr<DesignWatch> _design;
};
