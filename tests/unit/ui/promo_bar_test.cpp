#include <gtest/gtest.h>

#include "ui/promo/promo_bar_model.h"

namespace {

QList<Recommendation> dishes(int count) {
    QList<Recommendation> list;
    for (int i = 0; i < count; ++i) {
        Recommendation dish;
        dish.name = QStringLiteral("Блюдо %1").arg(i);
        list.append(dish);
    }
    return list;
}

QList<Promotion> promotions(int count) {
    QList<Promotion> list;
    for (int i = 0; i < count; ++i) {
        Promotion promotion;
        promotion.name = QStringLiteral("Акция %1").arg(i);
        list.append(promotion);
    }
    return list;
}

// Pages as "d<dishes>" and "p<promotion name's number>".
QStringList shape(const QList<PromoBarModel::Page>& pages) {
    QStringList out;
    for (const auto& page : pages)
        out << (page.promotion ? QStringLiteral("p") + page.promotion->name.right(1)
                               : QStringLiteral("d%1").arg(page.dishes.size()));
    return out;
}

TEST(PromoBarPages, DishesFourToAPageThenOnePromotionEach) {
    const struct {
        int dishes, promotions;
        QStringList pages;
    } cases[] = {
        {0, 0, {}},
        {1, 0, {"d1"}},
        {4, 0, {"d4"}},
        {5, 2, {"d4", "d1", "p0", "p1"}},
        {9, 0, {"d4", "d4", "d1"}},
        {0, 3, {"p0", "p1", "p2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(PromoBarModel::buildPages(dishes(c.dishes), promotions(c.promotions))),
                  c.pages)
            << c.dishes << " dishes, " << c.promotions << " promotions";
    // The dishes keep their order across pages.
    const auto pages = PromoBarModel::buildPages(dishes(6), {});
    EXPECT_EQ(pages[1].dishes[0].name, QStringLiteral("Блюдо 4"));
}

// Rows of two from the bottom up, a lone dish of a row at the left, two dishes in the upper
// half; every cell inside the box.
TEST(PromoBarPages, DishCellsFillTheSquareFromTheBottom) {
    const QSizeF box(210, 210);
    const qreal cell = 100;  // (210 - 10) / 2
    EXPECT_EQ(PromoBarModel::dishCells(1, box, 10, 10), QList<QRectF>{QRectF(0, 0, 210, 210)});
    EXPECT_EQ(PromoBarModel::dishCells(2, box, 10, 10),
              (QList<QRectF>{QRectF(0, 0, cell, cell), QRectF(110, 0, cell, cell)}));
    EXPECT_EQ(PromoBarModel::dishCells(3, box, 10, 10),
              (QList<QRectF>{QRectF(0, 110, cell, cell), QRectF(110, 110, cell, cell),
                             QRectF(0, 0, cell, cell)}));
    const auto four = PromoBarModel::dishCells(4, box, 10, 10);
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four[3], QRectF(110, 0, cell, cell));
    for (const QRectF& r : four) EXPECT_TRUE(QRectF(QPointF(), box).contains(r));
    EXPECT_TRUE(PromoBarModel::dishCells(0, box, 10, 10).isEmpty());
    // A box too small for the gaps gives empty cells, never negative ones.
    for (const QRectF& r : PromoBarModel::dishCells(4, QSizeF(5, 5), 10, 10))
        EXPECT_GE(r.width(), 0);
}

}  // namespace
