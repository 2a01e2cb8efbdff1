#include <gtest/gtest.h>

#include <QJSValue>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "guest_screens_fixture.h"
#include "link/service_app_context.h"
#include "render/pixel_probes.h"
#include "support/di/registry.h"
#include "ui/controls/cover_picture_item.h"
#include "ui/controls/design_grounds.h"
#include "ui/promo/dish_picture_item.h"
#include "ui/promo/promo_name_item.h"
#include "ui/promo/recommendation_card_model.h"

// The pages that turn by themselves on the live screen: the greeting slides while no order
// is open, and the promo bar beside an order. Each is watched turning at the three sizes,
// and its screenshots are saved in every preset and theme.
namespace {

const QList<QSize> sizes{wideSize, sxgaSize, fullHdSize};

QString sizeName(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

class TurningPages : public GuestScreens {
protected:
    // Waits until the pages of `owner` (a widget with `current` and `turning`) stand still on
    // a page other than `from`; false when no turn came within 9 s.
    bool waitForTurnFrom(QQuickItem* owner, int from) {
        return waitUntil(
            [&] {
                return !owner->property("turning").toBool() &&
                       owner->property("current").toInt() != from;
            },
            9000);
    }

    // The screenshots of the page on screen in every preset and theme; the dishes' texts
    // read on their card in each.
    void saveInEveryDesign(const QString& what, QSize size) {
        for (const char* preset : {"basic", "classic", "modern"})
            for (const char* theme : {"light", "dark"}) {
                screen->setDesign(preset, theme);
                const QString name =
                    QStringLiteral("%1_%2_%3_%4").arg(what, preset, theme, sizeName(size));
                GuestScreenHarness::save(screen->grab(), name);
                for (QQuickItem* card : onShownPage("recommendationGround")) {
                    const auto* look = card->parentItem()->findChild<RecommendationCardModel*>();
                    ASSERT_TRUE(look) << name.toStdString();
                    const QRgb ground = card->property("color").value<QColor>().rgb();
                    for (const QColor& text : {look->nameColor(), look->priceColor()})
                        EXPECT_GE(contrastRatio(text.rgb(), ground), minimumTextContrast)
                            << name.toStdString() << ' ' << text.name().toStdString() << " on "
                            << QColor(ground).name().toStdString();
                }
            }
        screen->setDesign("basic", "light");
    }

    // The copies of `name` on the page the bar shows (the carousel keeps its neighbours
    // built, just outside its clip).
    QList<QQuickItem*> onShownPage(const QString& name) const {
        QList<QQuickItem*> found;
        // The bar is made only while it shows.
        const QQuickItem* pages = screen->item("promoBarPages");
        if (!pages) return found;
        const QRectF bar = screen->windowRect(pages);
        for (QQuickItem* item : screen->items(name))
            if (screen->isShown(item) && bar.contains(screen->windowRect(item).center()))
                found << item;
        return found;
    }
};

// The slides turn every 6 s at every size: two screenshots a turn apart differ, the
// indicator marks the next slide, and the slide that does not decode is out of the show.
TEST_F(TurningPages, IdleSlidesTurnAndTheBrokenOneIsLeftOut) {
    startLinked();
    const QJsonObject idle = RenderContexts::scene(*stand, "01-idle");
    const QJsonArray slides = idle.value("greetingPromoImages").toArray();
    ASSERT_EQ(slides.size(), 4);
    ASSERT_TRUE(screen->publish(idle));
    QQuickItem* show = screen->item("homeIdle");
    ASSERT_TRUE(show);
    ASSERT_TRUE(waitUntil([&] { return show->property("count").toInt() == 3; }))
        << where("the broken slide stayed in the show");
    const QStringList failed = di.get<ServiceAppContext>()->failedImageUrls();
    EXPECT_EQ(failed, QStringList{slides[1].toString()});
    EXPECT_EQ(screen->shownOf({"homeIdle", "homeOrderLayout"}), QStringList{"homeIdle"});

    for (const QSize size : sizes) {
        ASSERT_TRUE(screen->resize(size)) << sizeName(size).toStdString();
        ASSERT_TRUE(waitUntil([&] { return !show->property("turning").toBool(); }, 2000));
        const int before = show->property("current").toInt();
        const QImage first = screen->grab();
        ASSERT_TRUE(waitForTurnFrom(show, before)) << where("no turn at " + sizeName(size));
        EXPECT_EQ(show->property("current").toInt(), (before + 1) % 3);
        const QImage second = screen->grab();
        GuestScreenHarness::save(first, "idle_turn_before_" + sizeName(size));
        GuestScreenHarness::save(second, "idle_turn_after_" + sizeName(size));
        EXPECT_GT(changedShare(first, second, first.rect()), 0.3) << sizeName(size).toStdString();
        const QQuickItem* indicator = screen->item("idleIndicator");
        ASSERT_TRUE(indicator && screen->isShown(indicator));
        const QRect dots = screen->windowRect(indicator).toAlignedRect();
        EXPECT_GT(changedShare(first, second, dots), 0.05)
            << "the indicator stood still at " << sizeName(size).toStdString();
        saveInEveryDesign("idle", size);
    }
}

// The promo bar turns from its page of four dishes to each promotion and back to the
// dishes: the pictures are in, the code stands on its own line and the marked words have
// their stroke, at every size.
TEST_F(TurningPages, PromoBarTurnsFromTheDishesThroughThePromotionsAndBack) {
    startLinked();
    QJsonObject context = RenderContexts::scene(*stand, "06-line-coffee");
    const auto loyaltyOf = [&](const char* scene) {
        return RenderContexts::scene(*stand, scene).value("order")["loyalty"].toObject();
    };
    const QJsonArray promotions = loyaltyOf("08-promotions").value("promotions").toArray();
    QJsonObject order = context.value("order").toObject();
    QJsonObject loyalty = order.value("loyalty").toObject();
    // One name much longer than the others: the page draws all four at its size.
    QJsonArray dishes = loyaltyOf("04-line-split-pizza")["recommendations"].toArray();
    QJsonObject longest = dishes[0].toObject();
    longest.insert("name",
                   "Салат с хрустящими баклажанами, печёным перцем, кинзой и соусом "
                   "из копчёной сметаны");
    dishes[0] = longest;
    loyalty.insert("recommendations", dishes);
    // The code on its own line, then the colour marks.
    ASSERT_TRUE(promotions[0]["name"].toString().startsWith("!code!"));
    ASSERT_TRUE(promotions[1]["name"].toString().contains("@GENERAL@"));
    loyalty.insert("promotions", QJsonArray{promotions[0], promotions[1]});
    order.insert("loyalty", loyalty);
    context.insert("order", order);
    ASSERT_TRUE(screen->publish(context));
    QQuickItem* bar = screen->item("homePromoBar");
    ASSERT_TRUE(bar && screen->isShown(bar));
    ASSERT_EQ(bar->property("count").toInt(), 3);

    const auto checkPage = [&](int page, const QString& where) {
        const QImage shot = screen->grab();
        GuestScreenHarness::save(shot, "promo_bar_page" + QString::number(page) + "_" + where);
        if (page == 0) {
            const QList<QQuickItem*> grounds = onShownPage("recommendationGround");
            ASSERT_EQ(grounds.size(), 4) << where.toStdString();
            for (QQuickItem* ground : grounds) {
                auto* picture = ground->findChild<DishPictureItem*>("recommendationPicture");
                ASSERT_TRUE(picture) << where.toStdString();
                EXPECT_TRUE(waitUntil([&] { return picture->status() == DishPictureItem::Ready; }))
                    << where.toStdString();
            }
            QList<int> nameSizes;
            for (QQuickItem* name : onShownPage("recommendationName"))
                nameSizes
                    << name->property("fontInfo").value<QJSValue>().property("pixelSize").toInt();
            ASSERT_EQ(nameSizes.size(), 4) << where.toStdString();
            EXPECT_EQ(nameSizes.count(nameSizes[0]), 4) << where.toStdString();
            return;
        }
        const QList<QQuickItem*> names = onShownPage("widgetPromoName");
        ASSERT_EQ(names.size(), 1) << where.toStdString();
        const auto* name = qobject_cast<PromoNameItem*>(names[0]);
        ASSERT_TRUE(name);
        // The page's square has rounded corners on the panel's ground.
        const QList<QQuickItem*> squares = onShownPage("promoBarSquare");
        ASSERT_EQ(squares.size(), 1) << where.toStdString();
        const QRect box = screen->windowRect(squares[0]).toAlignedRect();
        const QRgb ground = screen->item("homeLeftPanel")->property("color").value<QColor>().rgb();
        EXPECT_TRUE(nearColour(shot.pixel(box.topLeft() + QPoint(1, 1)), ground, 8))
            << where.toStdString();
        EXPECT_FALSE(nearColour(shot.pixel(box.left() + 1, box.center().y()), ground, 8))
            << where.toStdString();
        if (page == 1) {
            // "ЛЕТО25" alone above "Скидка 10%" and "на весь заказ".
            EXPECT_EQ(name->lineCount(), 3) << where.toStdString();
            EXPECT_TRUE(name->strokes().isEmpty()) << where.toStdString();
            return;
        }
        // "за полцены" may wrap: a stroke for each of its lines.
        ASSERT_FALSE(name->strokes().isEmpty()) << where.toStdString();
        for (const auto& stroke : name->strokes()) {
            const QRect behind = name->mapRectToScene(stroke.rect).toAlignedRect();
            EXPECT_GT(countNear(shot, behind, stroke.color.rgb(), 24),
                      behind.width() * behind.height() / 4)
                << "no stroke behind the marked words " << where.toStdString();
        }
    };

    // The pages made are the one shown and, from shortly before its turn, the next (the
    // dishes are page 0, the two promotions 1 and 2); the next has its pictures before the
    // slide starts.
    const auto waitForMadePages = [&](QList<int> pages, const QString& where) {
        const int dishCards = pages.contains(0) ? 4 : 0;
        const int promotions = int(pages.size()) - (pages.contains(0) ? 1 : 0);
        const auto made = [&] {
            return screen->items("recommendationGround").size() == dishCards &&
                   screen->items("widgetPromoName").size() == promotions;
        };
        EXPECT_TRUE(waitUntil(made, 9000))
            << where.toStdString() << " pages " << pages.size() << " from " << pages[0] << ": "
            << screen->items("recommendationGround").size() << " dish cards, "
            << screen->items("widgetPromoName").size() << " promotions made";
    };
    const auto picturesReady = [&] {
        for (QQuickItem* picture : screen->items("promoPicture"))
            if (picture->property("status").toInt() != CoverPictureItem::Ready) return false;
        for (QQuickItem* picture : screen->items("recommendationPicture"))
            if (qobject_cast<DishPictureItem*>(picture)->status() != DishPictureItem::Ready)
                return false;
        return true;
    };

    for (const QSize size : sizes) {
        ASSERT_TRUE(screen->resize(size)) << sizeName(size).toStdString();
        ASSERT_TRUE(waitUntil([&] { return !bar->property("turning").toBool(); }, 2000));
        const int first = bar->property("current").toInt();
        checkPage(first, sizeName(size));
        saveInEveryDesign(QStringLiteral("promo_bar_page%1").arg(first), size);
        // A whole round at the first size; one turn at the others.
        const int turns = size == sizes.first() ? 3 : 1;
        for (int turn = 1; turn <= turns; ++turn) {
            const int from = bar->property("current").toInt();
            // The next page wakes at its turn and slides in with its pictures ready.
            ASSERT_TRUE(waitUntil([&] { return bar->property("turning").toBool(); }, 9000))
                << where("no turn at " + sizeName(size));
            EXPECT_TRUE(picturesReady())
                << where("the next page slid in before its pictures at " + sizeName(size));
            waitForMadePages({from, (from + 1) % 3}, sizeName(size));
            // The page turning in is not remade as it shows: what it shows once the slide is
            // over was made before.
            QList<QPointer<QQuickItem>> madeBefore;
            for (QQuickItem* name : screen->items("widgetPromoName")) madeBefore << name;
            ASSERT_TRUE(waitForTurnFrom(bar, from)) << where("no turn at " + sizeName(size));
            for (QQuickItem* name : onShownPage("widgetPromoName"))
                EXPECT_TRUE(
                    std::any_of(madeBefore.begin(), madeBefore.end(),
                                [name](const QPointer<QQuickItem>& made) { return made == name; }))
                    << where("a page was remade as it turned at " + sizeName(size));
            const int now = bar->property("current").toInt();
            EXPECT_EQ(now, (from + 1) % 3);
            checkPage(now, sizeName(size));
            // The slide over, the page that left lets go of what it held.
            waitForMadePages({now}, sizeName(size));
        }
    }
}

}  // namespace
