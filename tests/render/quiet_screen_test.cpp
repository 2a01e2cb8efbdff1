#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>

#include "guest_screen_harness.h"
#include "shell/guest_screen_application.h"

namespace {

// The guest screen as the product runs it without a GPU: Qt's software renderer, every
// requested frame started at once, and no vsync under Xvfb. Nothing throttles a frame
// there, so anything left running shows up as frames.
class QuietScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!brokerListening())
            GTEST_FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        // Takes effect for the first window of the process: ctest runs each case alone.
        GuestScreenApplication::prepareEnvironment();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        stand = std::make_unique<StandProcess>();
        screen = std::make_unique<GuestScreenHarness>(*stand, fullHdSize);
        ASSERT_TRUE(screen->waitOperational()) << screen->logText().toStdString();
    }
    void TearDown() override {
        screen.reset();
        stand.reset();
    }

    // Frames swapped while the event loop runs for `ms`.
    int framesOver(int ms) {
        const int before = screen->framesSwapped();
        QTest::qWait(ms);
        return screen->framesSwapped() - before;
    }

    // Waits until no frame came for `quietMs`; false when frames kept coming for `limitMs`.
    bool settle(int quietMs = 700, int limitMs = 6000) {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < limitMs)
            if (framesOver(quietMs) == 0) return true;
        return false;
    }

    QJsonObject scene(const char* name) const { return RenderContexts::scene(*stand, name); }

    std::unique_ptr<StandProcess> stand;
    std::unique_ptr<GuestScreenHarness> screen;
};

// The context with only the first of its slides: they stand still.
QJsonObject withOneSlide(QJsonObject context) {
    const QJsonValue first = context.value("greetingPromoImages").toArray().first();
    context.insert("greetingPromoImages", QJsonArray{first});
    return context;
}

struct SettledScene {
    const char* name;
    // Published in turn; the last one stays on screen.
    std::function<QList<QJsonObject>(const StandProcess&)> contexts;
};

void PrintTo(const SettledScene& scene, std::ostream* out) {
    *out << scene.name;
}

const SettledScene kSettledScenes[] = {
    {"ClientOrderWithPhotoAndPromotions",
     [](const StandProcess& stand) {
         return QList{RenderContexts::scene(stand, "08-promotions")};
     }},
    {"AnonymousOrderWithQrCode",
     [](const StandProcess& stand) {
         return QList{RenderContexts::scene(stand, "05-line-lemonade")};
     }},
    {"LongOrderScrolledToItsEnd",
     [](const StandProcess& stand) { return QList{RenderContexts::withLines(stand, 100)}; }},
    {"PaidCardAfterThePayment",
     [](const StandProcess& stand) {
         return QList{RenderContexts::scene(stand, "10-payment"),
                      RenderContexts::scene(stand, "11-paid")};
     }},
};

class QuietSettledScene : public QuietScreen, public ::testing::WithParamInterface<SettledScene> {};

// Once a scene has settled nothing moves, so nothing is drawn.
TEST_P(QuietSettledScene, RendersNoFramesOnceSettled) {
    const QList<QJsonObject> contexts = GetParam().contexts(*stand);
    for (const QJsonObject& context : contexts) {
        ASSERT_TRUE(screen->publish(context)) << screen->logText().right(3000).toStdString();
        QTest::qWait(300);
    }
    // Counters count for 2 s; pictures come from the stand.
    ASSERT_TRUE(settle()) << "frames kept coming for 6 s";
    screen->save(screen->window()->grabWindow(), QStringLiteral("quiet_") + GetParam().name);
    EXPECT_EQ(framesOver(2000), 0) << "frames rendered while nothing changes";
}

INSTANTIATE_TEST_SUITE_P(Scenes, QuietSettledScene, ::testing::ValuesIn(kSettledScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// The closed order's counters do not count down to nothing out of sight: once the slide
// is drawn, no more frames come.
TEST_F(QuietScreen, AClosedOrderDoesNotCountDownBehindTheSlide) {
    ASSERT_TRUE(screen->publish(scene("08-promotions")));
    ASSERT_TRUE(settle()) << "frames kept coming for 6 s";
    ASSERT_TRUE(screen->publish(withOneSlide(scene("01-idle"))));
    ASSERT_TRUE(screen->isShown("homeIdle"));
    // The slide fades in within the first second; the counters would run for two.
    QTest::qWait(1000);
    EXPECT_EQ(framesOver(1000), 0) << "the hidden counters kept drawing";
}

// The slides draw while they turn, one frame per animation tick, and nothing between the
// turns; the indicator follows the slide.
TEST_F(QuietScreen, IdleSlidesRenderOnlyWhileTheyTurn) {
    ASSERT_TRUE(screen->publish(scene("01-idle")));
    QQuickItem* idle = screen->item("homeIdle");
    ASSERT_NE(idle, nullptr);
    // Three slides: the broken one leaves the show.
    ASSERT_TRUE(waitUntil([&] { return idle->property("count").toInt() == 3; }, 5000))
        << idle->property("count").toInt();
    const int shown = idle->property("current").toInt();
    ASSERT_TRUE(waitUntil([&] { return idle->property("turning").toBool(); }, 8000))
        << "the slides did not turn";
    // The turn takes 500 ms, about 30 ticks of the animation timer: a frame each.
    const int turning = framesOver(1000);
    EXPECT_GE(turning, 10) << "the turn was not drawn";
    EXPECT_LE(turning, 70) << "the turn rendered faster than the animations tick";
    EXPECT_NE(idle->property("current").toInt(), shown);
    // The next turn comes 6 s after this one.
    EXPECT_EQ(framesOver(3500), 0) << "frames rendered between the turns";
}

// A turning progress indicator draws one frame per animation tick, not as fast as the
// renderer can go.
TEST_F(QuietScreen, TheTurningPaymentIndicatorRendersAtTheAnimationRate) {
    ASSERT_EQ(screen->window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software)
        << "needs a process of its own (ctest runs one per case)";
    ASSERT_TRUE(screen->publish(scene("10-payment")));
    ASSERT_TRUE(waitUntil([&] { return screen->isShown("paymentProgress"); }, 3000));
    QTest::qWait(2500);  // the counters' 2 s
    const int frames = framesOver(1000);
    EXPECT_GE(frames, 20) << "the indicator does not turn";
    EXPECT_LE(frames, 70) << "the indicator renders unthrottled";
}

}  // namespace
