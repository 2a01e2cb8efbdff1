/*
 * Drives the guest screen against a stand process and a message broker, then checks which named
 * items are drawn and saves the pictures. A test builds a JSON context, edits copies of its nested
 * objects, and sends it over the broker or lets the stand return it as the answer to the subscribe
 * task. The harness waits until the context is applied and drawn, after which items are looked up
 * by objectName and measured, read back or searched. Delays and faults must be set on the stand
 * before the screen is made, because its bootstrap starts connecting by itself. When a test ends,
 * the fixture fails it for logged problems that are not listed in allowedErrors.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QTcpSocket>
#include <algorithm>

#include "brand/service_display_scale.h"
#include "common/barcode_reading.h"
#include "guest_screens_fixture.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"

namespace {

// Both lists hold the names setDesign takes; the picture test crosses them, which gives 3 x 2 = 6
// designs for one size.
const QStringList presets{"basic", "classic", "modern"};
const QStringList themes{"light", "dark"};

// Gives "1024x768" for the wide size; used in picture names and failure messages, so that pictures
// of different sizes do not overwrite each other.
QString sizeName(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The QR codes found in the picture.
// The next read of the pending subscribe task finds it done with the context.
void answerSubscribe(StandProcess& stand, const QJsonObject& context) {
    // Lives outside the polling lambda so that the task found there survives the wait. It stays
    // empty after a timeout, and the assertion below relies on that.
    QJsonObject task;
    // The screen's own bootstrap posts it once its token and connect are through.
    waitUntil(
        [&] {
            // The list is read afresh on each poll. The loop does not stop at a match, so the last
            // subscribe task listed is the one answered.
            for (const QJsonValue& each : stand.get("/_stand/tasks").toArray())
                if (each.toObject().value("method") == "guest_screen_subscribe")
                    task = each.toObject();
            return !task.isEmpty();
        },
        15000);
    // A fatal assertion in a helper leaves only the helper. The caller goes on, so it has to check
    // for itself that the link came up.
    ASSERT_FALSE(task.isEmpty()) << "no subscribe task";
    // The task read from the stand is kept and only these two members are replaced, so its id and
    // the rest still match what the screen's poll asks for.
    task.insert("status", 1);
    task.insert("result", context);
    // The path carries this task's id, so the prepared answer is tied to the one task the screen
    // is polling.
    stand.addFault({{"path", "/api/v1/tasks/" + task.value("id").toString()},
                    {"method", "GET"},
                    {"status", 200},
                    {"body", QString::fromUtf8(QJsonDocument(task).toJson(QJsonDocument::Compact))},
                    {"times", 1}});
}

// Which picture the guest sees for each kind of context, in every preset and theme, at the
// wide, full HD and square sizes; every screenshot lands in the artifacts folder.
TEST_F(GuestScreens, PicturesInEveryPresetThemeAndSize) {
    // The expected lists below name the items in this same order, since whole lists are compared:
    // a tracked item too many fails just like one too few.
    const QStringList tracked{"homeOrderLayout", "homeIdle", "dialogPayment", "widgetAnonym",
                              "widgetClient"};
    // One row of the table: the context to publish and exactly those tracked items that must be
    // drawn while it applies.
    struct State {
        QString name;
        QJsonObject context;  // empty: none published
        QStringList shown;
    };
    // The idle scene with the payment screen's name. Its row expects homeIdle alone, so that name
    // must not bring up the payment card without an order to pay.
    QJsonObject idlePaying = RenderContexts::scene(*stand, "01-idle");
    idlePaying.insert("currentIikoScreen", "OrderPayScreen");
    QJsonObject payment = RenderContexts::order(*stand);
    payment.insert("currentIikoScreen", "OrderPayScreen");
    // Here only the order's status changes; the row expects the payment card for a closed order
    // too. QJsonObject hands out nested objects as copies, so the changed order has to be inserted
    // back.
    QJsonObject paid = RenderContexts::order(*stand);
    QJsonObject paidOrder = paid.value("order").toObject();
    paidOrder.insert("status", "Closed");
    paid.insert("order", paidOrder);
    QJsonObject openWithSlides = RenderContexts::scene(*stand, "06-line-coffee");
    // The order of the rows matters. The row without a context must come first, since nothing
    // later takes a context back, and row 1 is the one that releases the held subscribe.
    const std::vector<State> states = {
        {"none", {}, {"homeOrderLayout"}},
        {"idle", RenderContexts::scene(*stand, "01-idle"), {"homeIdle"}},
        {"idle_paying", idlePaying, {"homeIdle"}},
        {"anonymous", openWithSlides, {"homeOrderLayout", "widgetAnonym"}},
        {"order", RenderContexts::order(*stand), {"homeOrderLayout", "widgetClient"}},
        {"payment", payment, {"homeOrderLayout", "dialogPayment", "widgetClient"}},
        {"paid", paid, {"homeOrderLayout", "dialogPayment", "widgetClient"}},
    };

    // The subscribe answer waits, so the first pictures are taken before any context.
    // The subscribe answer is held back (the screen polls it for up to 60 s) until the
    // pictures without a context are taken.
    stand->post("/_stand/subscribe-delay", {{"ms", 60000}});
    // Made directly and not through startLinked, whose wait for a finished subscribe could not
    // succeed while the answer is held back. The delay has to be in place by now, as the bootstrap
    // may post its task at once.
    screen = std::make_unique<GuestScreenHarness>(*stand, wideSize);
    QElapsedTimer took;
    took.start();
    for (const State& state : states) {
        if (!state.context.isEmpty()) {
            // The first real context takes both ways: it answers the pending subscribe, which
            // completes the link, and is then published over the broker like the later ones.
            // Without the answer waitOperational would time out.
            if (state.name == states[1].name) {
                answerSubscribe(*stand, state.context);
                ASSERT_TRUE(screen->waitOperational(10000)) << where("not linked");
            }
            ASSERT_TRUE(screen->publish(state.context)) << where(state.name);
            // Counters run for 2 s and pictures come from the stand.
            waitUntil([] { return false; }, 2300);
        }
        // The context is not sent again inside these loops, so the same items must stay shown
        // through each change of size, preset and theme.
        for (const QSize size : {wideSize, fullHdSize, sxgaSize, squareSize}) {
            ASSERT_TRUE(screen->resize(size)) << sizeName(size).toStdString();
            for (const QString& preset : presets) {
                for (const QString& theme : themes) {
                    screen->setDesign(preset, theme);
                    const QString name = QStringLiteral("home_%1_%2_%3_%4")
                                             .arg(state.name, preset, theme, sizeName(size));
                    if (state.context.isEmpty()) {
                        // Guards the meaning of the pictures without a context: had the held
                        // answer slipped through, they would show some other state under the name
                        // "none".
                        ASSERT_FALSE(di.get<ServiceAppContext>()->context().has_value())
                            << "the subscribe answered too early for " << name.toStdString();
                    }
                    EXPECT_EQ(screen->shownOf(tracked), state.shown) << name.toStdString();
                    // The payment card is made only while the guest pays.
                    if (!state.shown.contains("dialogPayment")) {
                        // Stricter than the list above, which a hidden card would also satisfy:
                        // here no item of that name may exist in the tree.
                        EXPECT_TRUE(screen->items("dialogPayment").isEmpty()) << name.toStdString();
                    }
                    if (state.shown.contains("homeOrderLayout")) {
                        const QQuickItem* left = screen->item("homeLeftPanel");
                        const QQuickItem* right = screen->item("homeRightPanel");
                        ASSERT_TRUE(left && right) << name.toStdString();
                        // The expected split follows the scale service's own verdict. Wide gives
                        // 540 + 484 = 1024 parts, so a width of 1920 makes panels of 1012.5 and
                        // 907.5; otherwise each takes half, 384 of 768. The tolerance of 2 absorbs
                        // rounding.
                        const bool wide = di.get<ServiceDisplayScale>()->isWideScreen();
                        const double width = size.width();
                        EXPECT_NEAR(left->width(), wide ? width * 540 / 1024 : width / 2, 2.0)
                            << name.toStdString();
                        EXPECT_NEAR(right->width(), wide ? width * 484 / 1024 : width / 2, 2.0)
                            << name.toStdString();
                        // Right widths alone would still allow a gap or an overlap between the
                        // panels, so their common edge is compared as well.
                        EXPECT_NEAR(screen->windowRect(right).left(),
                                    screen->windowRect(left).right(), 2.0)
                            << name.toStdString();
                    }
                    const QImage shot = screen->grab();
                    // The grabbed picture is in device pixels: at a ratio of 2 a 1024x768 window
                    // gives 2048x1536.
                    EXPECT_EQ(shot.size(), size * screen->window()->devicePixelRatio());
                    screen->save(shot, name);
                }
            }
        }
    }
    std::printf("pictures: %d screenshots in %lld ms\n", int(states.size()) * 18,
                static_cast<long long>(took.elapsed()));
}

// The anonymous guest's QR code, read back from the screen, carries the context's data and
// follows it when the next context brings other data; the invitation's text fits the card
// whole, however long, shrinking when it must.
TEST_F(GuestScreens, AnonymousQrCodeReadsBackAndFollowsTheContext) {
    startLinked();
    // One context is carried through all cases, so what one case writes into it is still there for
    // the next.
    QJsonObject context = RenderContexts::scene(*stand, "06-line-coffee");
    struct Case {
        QString preset, theme;
        QSize size;
        QString data;
        QString loyaltyText;  // empty: the scene's own
    };
    const QString longText =
        "Копите баллы: 1 балл за каждые 10 рублей заказа, а в день "
        "рождения 500 баллов в подарок и десерт от шефа";
    // The data differs in each row, so a code left over from the previous context cannot pass. The
    // rows with the long text must stay last: once written it remains in the shared context, and a
    // later row with an empty text would no longer get the scene's own.
    const std::vector<Case> cases = {
        {"basic",
         "light",
         wideSize,
         "https://example.invalid/loyalty/join?terminal=pos-terminal-7",
         {}},
        {"modern",
         "dark",
         wideSize,
         "https://example.invalid/loyalty/join?guest=2&visit=Второй",
         {}},
        {"classic", "dark", squareSize, "LOYALTY-7-0042", {}},
        {"classic", "light", fullHdSize, "https://example.invalid/loyalty/join?guest=3", {}},
        {"modern", "light", wideSize, "LOYALTY-7-0043", longText},
        {"basic", "dark", squareSize, "LOYALTY-7-0044", longText},
    };
    for (const Case& c : cases) {
        // Nested objects come out as copies, so the edits go back from the inside out: loyalty
        // into order, then order into context.
        QJsonObject order = context.value("order").toObject();
        QJsonObject loyalty = order.value("loyalty").toObject();
        loyalty.insert("anonymousQrData", c.data);
        if (!c.loyaltyText.isEmpty()) loyalty.insert("anonymousLoyaltyText", c.loyaltyText);
        order.insert("loyalty", loyalty);
        context.insert("order", order);
        const QString name = QStringLiteral("qr_%1_%2_%3").arg(c.preset, c.theme, sizeName(c.size));
        ASSERT_TRUE(screen->resize(c.size));
        screen->setDesign(c.preset, c.theme);
        ASSERT_TRUE(screen->publish(context)) << where(name);
        ASSERT_TRUE(waitUntil([&] { return screen->isShown("anonymQrCode"); }))
            << where(name + ": no QR code");
        const QQuickItem* code = screen->item("anonymQrCode");
        // The item's property is checked before the picture, which tells a context that did not
        // arrive from a code that arrived but cannot be read.
        ASSERT_EQ(code->property("text").toString(), c.data) << name.toStdString();
        const QImage shot = screen->grab();
        screen->save(shot, name);
        const qreal ratio = screen->window()->devicePixelRatio();
        const QRectF box = screen->windowRect(code);
        // Turns the item's box into picture pixels before cutting: at a ratio of 2 a box at (100,
        // 50) starts at (200, 100) in the screenshot.
        const QImage crop =
            shot.copy(QRect(qRound(box.left() * ratio), qRound(box.top() * ratio),
                            qRound(box.width() * ratio), qRound(box.height() * ratio)));
        // The comparison is with a list of one, so finding no code or a second one in the crop
        // fails too.
        EXPECT_EQ(readQrCodes(crop), QStringList{c.data}) << name.toStdString();

        const QQuickItem* text = screen->item("anonymLoyaltyText");
        ASSERT_TRUE(text && screen->isShown(text)) << name.toStdString();
        // Qt Quick sets `truncated` when text is elided or cut by a line limit. It says nothing of
        // text that runs past the card, which the comparison of the boxes below covers.
        EXPECT_FALSE(text->property("truncated").toBool()) << name.toStdString();
        const QRectF card = screen->windowRect(screen->item("widgetAnonym"));
        EXPECT_TRUE(card.contains(screen->windowRect(text))) << name.toStdString();
    }
}

// A long order shows its last line after the update, as the POS adds lines at the end.
TEST_F(GuestScreens, LongOrderScrollsToItsLastLine) {
    startLinked();
    for (const QSize size : {wideSize, squareSize}) {
        ASSERT_TRUE(screen->resize(size));
        // Starts each size from a short list, so the long order that follows has to move the view.
        // It also undoes the 201 lines left by the previous size.
        ASSERT_TRUE(screen->publish(RenderContexts::withLines(*stand, 3)));
        // The step to 200 replaces a short list; the step to 201 adds a single line to one that is
        // already long. The view has to follow in both cases.
        for (const int count : {200, 201}) {
            const QString name = QStringLiteral("order_%1_lines_%2").arg(count).arg(sizeName(size));
            ASSERT_TRUE(screen->publish(RenderContexts::withLines(*stand, count))) << where(name);
            const QString last = QStringLiteral("Позиция %1").arg(count);
            // The list may scroll with an animation.
            const QQuickItem* list = screen->item("orderLines");
            EXPECT_TRUE(waitUntil([&] { return lineInView(last, count); }, 3000))
                << name.toStdString() << ": count " << (list ? list->property("count").toInt() : -1)
                << ", contentY " << (list ? list->property("contentY").toDouble() : -1)
                << ", contentHeight " << (list ? list->property("contentHeight").toDouble() : -1);
            screen->save(screen->grab(), name);
        }
    }
}

// At a cold start the link runs while the views load; a fast back end's order is then
// applied before the order screen exists. The screen made afterwards shows it, its last line
// in view, without waiting for the next context.
TEST_F(GuestScreens, AnOrderAppliedBeforeTheViewsExistIsShown) {
    const int count = 12;
    // The order and the zero delay are set before the screen exists, so the subscribe of the first
    // start-up already brings the order.
    stand->post("/_stand/context", RenderContexts::withLines(*stand, count));
    stand->post("/_stand/subscribe-delay", {{"ms", 0}});
    screen = std::make_unique<GuestScreenHarness>(*stand, wideSize,
                                                  GuestScreenHarness::Start::linkedBeforeViews);
    const QString last = QStringLiteral("Позиция %1").arg(count);
    // Both conditions are needed: the order layout may be drawn while its list is still empty or
    // stands at the top.
    const auto lastLineShown = [&] {
        return screen->isShown("homeOrderLayout") && lineInView(last, count);
    };
    // Nothing is published in this test, so the order on the screen can only come from the context
    // applied before the views were made.
    EXPECT_TRUE(waitUntil(lastLineShown, 3000)) << where("order before views");
    EXPECT_FALSE(screen->isShown("homeIdle"));
    screen->save(screen->grab(), QStringLiteral("order_applied_before_views"));
}

// A failing bootstrap shows the retry alert, which counts down and retries every 10 s, and
// closes by itself, without retrying, once live contexts arrive on a working link.
TEST_F(GuestScreens, RetryAlertCountsDownRetriesAndClosesOnceTheLinkWorks) {
    // The fault has no "times" member and is removed by hand further down, so the first retry has
    // to fail as well.
    stand->addFault({{"path", "/connect"}, {"status", 500}});
    QElapsedTimer clock;
    clock.start();
    screen = std::make_unique<GuestScreenHarness>(*stand, wideSize);

    // Times of the connect attempts, as the stand records them.
    QList<qint64> attempts;
    // An attempt gets the time at which a call here first sees it, not the time it was made.
    // Requests that arrived between two calls share one time.
    const auto noteAttempts = [&] {
        const qsizetype seen = stand->requests("/connect").size();
        while (attempts.size() < seen) attempts << clock.elapsed();
    };
    QStringList countdown;
    // Notes a text only when it differs from the last one, so many polls within a second leave a
    // single "0:10". Empty texts, as when there is no alert, are skipped.
    const auto noteCountdown = [&] {
        const QString text = shownText(screen->item("alertCountdown"));
        if (!text.isEmpty() && (countdown.isEmpty() || countdown.constLast() != text))
            countdown << text;
    };
    // The countdown is already noted while the alert is awaited; otherwise its first seconds could
    // go by unseen and the comparison with the full run would fail.
    ASSERT_TRUE(waitUntil(
        [&] {
            noteCountdown();
            return screen->isShown("route_alert");
        },
        15000))
        << where("no alert");
    // Past the dialog's fade-in.
    waitUntil(
        [&] {
            // Returning false makes the wait last its whole 600 ms, while the countdown is still
            // being recorded.
            noteCountdown();
            return false;
        },
        600);
    screen->save(screen->grab(), "alert_retry_basic_light");
    for (const char* name : {"alertTitle", "alertMainButton", "alertDebugMessage"})
        EXPECT_TRUE(screen->isShown(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(shownText(screen->item("alertDebugMessage")).contains("RequestException"))
        << shownText(screen->item("alertDebugMessage")).toStdString();
    // Counting down to the second attempt, about 10 s after the first.
    const bool retried = waitUntil(
        [&] {
            noteAttempts();
            noteCountdown();
            return attempts.size() >= 2;
        },
        14000);
    ASSERT_TRUE(retried) << countdown.join(' ').toStdString() << where("no retry");
    // One a second, then the next alert of the failed retry starts again.
    const QStringList once{"0:10", "0:09", "0:08", "0:07", "0:06",
                           "0:05", "0:04", "0:03", "0:02", "0:01"};
    // Only the first ten entries belong to the first alert for certain; polling may already have
    // caught the start of the next one after the retry.
    EXPECT_EQ(countdown.mid(0, 10), once) << countdown.join(' ').toStdString();
    EXPECT_NEAR(attempts[1] - attempts[0], 10000, 1500);
    ASSERT_TRUE(waitUntil([&] { return screen->isShown("route_alert"); }, 5000));

    // The link comes up but the subscribe fails: the alert stays until a live context.
    stand->remove("/_stand/faults");
    // Now connect works and posting the subscribe task fails, which puts the error at a later step
    // of the same bootstrap.
    stand->addFault({{"path", "/components/iiko-front-plugin/tasks"}, {"status", 500}});
    ASSERT_TRUE(waitUntil(
        [&] {
            noteAttempts();
            return stand->requests("/components/iiko-front-plugin/tasks").size() > 0;
        },
        14000))
        << where("no subscribe after the fault was cleared");
    noteAttempts();
    // Two attempts met the connect fault and the third got through to the subscribe. The exact
    // count is also the baseline for the check at the end that no retry followed.
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_NEAR(attempts[2] - attempts[1], 10000, 1500);
    ASSERT_TRUE(waitUntil([&] { return screen->isShown("route_alert"); }, 5000))
        << where("no alert after the failed subscribe");
    // Waits for a running countdown, so the context below has to close an alert that is about to
    // retry, not one still opening.
    ASSERT_TRUE(waitUntil([&] { return !shownText(screen->item("alertCountdown")).isEmpty(); }));
    screen->save(screen->grab(), "alert_retry_subscribe_failed");
    stand->remove("/_stand/faults");
    // The subscribe never succeeded here, so this context reaches the screen over the broker
    // alone.
    ASSERT_TRUE(screen->publish(RenderContexts::scene(*stand, "06-line-coffee")))
        << where("the context did not arrive");
    const qint64 published = clock.elapsed();
    EXPECT_TRUE(waitUntil([&] { return !screen->isShown("route_alert"); }, 3000))
        << where("the alert stayed");
    // Closed without pressing its button: no further attempt follows.
    waitUntil([] { return false; }, 2000);
    noteAttempts();
    EXPECT_EQ(attempts.size(), 3) << "a retry ran " << (clock.elapsed() - published) << " ms later";
    EXPECT_TRUE(screen->isShown("homeOrderLayout"));
    screen->save(screen->grab(), "alert_retry_closed");
}

// Contexts no POS should send: the screen draws on, nothing leaves the window.
// A loyalty client's name with emoji, over the live link: the emoji draw in colour.
TEST_F(GuestScreens, ClientNamesDrawTheirEmojiInColour) {
    startLinked();
    // Starts from a fresh copy of the fixture order each time, so the two contexts differ in
    // nothing but the client's name.
    const auto named = [&](const QString& name) {
        QJsonObject context = RenderContexts::order(*stand);
        QJsonObject order = context.value("order").toObject();
        QJsonObject client = order.value("client").toObject();
        client.insert("name", name);
        order.insert("client", client);
        context.insert("order", order);
        return context;
    };
    // Counts the coloured pixels in the box of the first item whose text contains `shown`. The
    // result -1 means no such item, which keeps it apart from 0, a name drawn without colour.
    const auto nameColour = [&](const QString& shown) {
        QList<QQuickItem*> found;
        findText(screen->window()->contentItem(), shown, found);
        if (found.isEmpty()) return -1;
        return colourfulPixels(
            screen->grab().copy(screen->windowRect(found.first()).toAlignedRect()));
    };
    ASSERT_TRUE(screen->publish(named(QStringLiteral("Анна"))));
    const int plain = nameColour(QStringLiteral("Анна"));
    ASSERT_GE(plain, 0) << where("the client's name is not shown");
    ASSERT_TRUE(screen->publish(named(QStringLiteral("Анна \u202E💐💐💐\u0007"))));
    // The searched text lacks the U+202E that was sent between the space and the first emoji, so
    // it is found only if the screen dropped that direction override.
    const int withEmoji = nameColour(QStringLiteral("Анна 💐💐💐"));
    ASSERT_GE(withEmoji, 0) << where("the cleaned name is not shown");
    GuestScreenHarness::save(screen->grab(), QStringLiteral("client_name_emoji"));
    // The plain name's count is subtracted, so colour that is in the box anyway does not pass for
    // emoji.
    EXPECT_GT(withEmoji - plain, 150);
}

TEST_F(GuestScreens, BadInputKeepsTheScreenDrawing) {
    // The case with unreachable pictures provokes these errors on purpose. The fixture drops log
    // lines that contain either text; other problems still fail the test.
    allowedErrors << "Error transferring"
                  << "Connection refused";
    startLinked();
    const QString longName = QString(300, QChar(u'Ж'));
    QString longQr = QStringLiteral("https://example.invalid/join?ref=");
    while (longQr.size() < 2000) longQr += QStringLiteral("abcdefghij0123456789");
    // The address has 33 characters and grows by 20 at a time, to 2013 after 99 rounds; this cuts
    // it to exactly 2000.
    longQr.truncate(2000);
    // Hands the edit three writable copies and then stores loyalty and order back. An edit must
    // therefore change its `order` and `loyalty` arguments: whatever it puts under "order" in the
    // context itself is overwritten.
    const auto edited =
        [&](const std::function<void(QJsonObject&, QJsonObject&, QJsonObject&)>& edit) {
            QJsonObject context = RenderContexts::order(*stand);
            QJsonObject order = context.value("order").toObject();
            QJsonObject loyalty = order.value("loyalty").toObject();
            edit(context, order, loyalty);
            order.insert("loyalty", loyalty);
            context.insert("order", order);
            return context;
        };
    const auto renameAll = [](QJsonObject& order, QJsonObject& loyalty, const QString& name) {
        QJsonArray lines = order.value("orderItems").toArray();
        // Iterating a non-const QJsonArray yields references to its elements, so assigning to
        // `line` at the end of the body changes the array, even though it is declared with plain
        // auto. The loops over modifiers and entries work the same way.
        for (auto line : lines) {
            QJsonObject item = line.toObject();
            QJsonObject primary = item.value("primary").toObject();
            primary.insert("name", name);
            QJsonArray modifiers = primary.value("modifiers").toArray();
            for (auto modifier : modifiers) {
                QJsonObject m = modifier.toObject();
                m.insert("name", name);
                modifier = m;
            }
            primary.insert("modifiers", modifiers);
            item.insert("primary", primary);
            line = item;
        }
        order.insert("orderItems", lines);
        QJsonObject client = order.value("client").toObject();
        client.insert("name", name);
        order.insert("client", client);
        order.insert("number", name);
        loyalty.insert("clientGreetingMessage", name);
        for (const char* key : {"recommendations", "promotions"}) {
            QJsonArray list = loyalty.value(key).toArray();
            for (auto entry : list) {
                QJsonObject e = entry.toObject();
                e.insert("name", name);
                entry = e;
            }
            loyalty.insert(key, list);
        }
    };
    // Thirty digits, while a double keeps about 15 to 17, so any step through floating point would
    // show up as a changed figure.
    const QString huge = QStringLiteral("123456789012345678901234567890");
    struct Case {
        QString name;
        QJsonObject context;
        // Left empty, the case only has to keep the screen drawing and its summary inside the
        // window.
        QString total = {};  // when set: the settled total's digits, sign included
    };
    // Makes an order of a single line, so the total to expect is simply cost less discount: 101.00
    // - 123456789012345678901234567890 = -123456789012345678901234567789.
    const auto oneLine = [&](const QString& cost, const QString& discount) {
        QJsonObject context = RenderContexts::withLines(*stand, 1);
        QJsonObject order = context.value("order").toObject();
        QJsonArray lines = order.value("orderItems").toArray();
        QJsonObject line = lines[0].toObject();
        QJsonObject primary = line.value("primary").toObject();
        primary.insert("price", cost);
        primary.insert("cost", cost);
        line.insert("primary", primary);
        lines[0] = line;
        order.insert("orderItems", lines);
        order.insert("discountAmount", discount);
        context.insert("order", order);
        return context;
    };
    std::vector<Case> cases = {
        {"empty_names", edited([&](QJsonObject&, QJsonObject& order, QJsonObject& loyalty) {
             renameAll(order, loyalty, "");
         })},
        {"long_names", edited([&](QJsonObject&, QJsonObject& order, QJsonObject& loyalty) {
             renameAll(order, loyalty, longName);
         })},
        {"long_names_anonymous",
         edited([&](QJsonObject&, QJsonObject& order, QJsonObject& loyalty) {
             renameAll(order, loyalty, longName);
             // Has to come after renameAll, which writes a client into the order again.
             order.remove("client");
             loyalty.insert("anonymousGreetingText", longName);
             loyalty.insert("anonymousLoyaltyText", longName + "12345" + longName);
         })},
        {"ten_thousand_lines", RenderContexts::withLines(*stand, 10000)},
        {"odd_amounts", edited([&](QJsonObject&, QJsonObject& order, QJsonObject& loyalty) {
             QJsonArray lines = order.value("orderItems").toArray();
             QJsonObject first = lines[0].toObject();
             QJsonObject primary = first.value("primary").toObject();
             primary.insert("price", "-590.00");
             // The sign, the digits and the fraction are joined as text, since a JSON number of
             // this length would lose digits.
             primary.insert("cost", "-" + huge + ".99");
             primary.insert("quantity", huge);
             first.insert("primary", primary);
             lines[0] = first;
             order.insert("orderItems", lines);
             order.insert("discountAmount", huge + ".5");
             loyalty.insert("orderPointsSpent", -1e15);
             loyalty.insert("clientPointsTotal", 999999999999999.0);
         })},
        {"negative_total", edited([&](QJsonObject&, QJsonObject& order, QJsonObject&) {
             order.insert("discountAmount", huge);
         })},
        // Whole amounts beyond a double's digits still settle on their exact figure.
        {"huge_total", oneLine(huge + ".00", "0"), "123456789012345678901234567890"},
        {"huge_negative_total", oneLine("101.00", huge), "-123456789012345678901234567789"},
        {"missing_pictures",
         edited([&](QJsonObject& context, QJsonObject& order, QJsonObject& loyalty) {
             // Two kinds of failure are covered: the stand answers for a picture it does not have,
             // and for the client's picture nothing accepts the connection.
             const QString missing = stand->url("/images/none.png").toString();
             context.insert("greetingLogoImage", missing);
             QJsonObject client = order.value("client").toObject();
             client.insert("imageUrl", "http://127.0.0.1:1/client.png");
             order.insert("client", client);
             for (const char* key : {"recommendations", "promotions"}) {
                 QJsonArray list = loyalty.value(key).toArray();
                 for (auto entry : list) {
                     QJsonObject e = entry.toObject();
                     e.insert("imageUrl", missing);
                     entry = e;
                 }
                 loyalty.insert(key, list);
             }
         })},
        {"long_qr", edited([&](QJsonObject&, QJsonObject& order, QJsonObject& loyalty) {
             order.remove("client");
             loyalty.insert("anonymousQrData", longQr);
         })},
    };
    // One screen takes all the cases in turn, so each bad context also has to be replaced cleanly
    // by the next.
    for (const QSize size : {wideSize, squareSize}) {
        ASSERT_TRUE(screen->resize(size));
        for (const Case& c : cases) {
            const QString name = QStringLiteral("bad_%1_%2").arg(c.name, sizeName(size));
            ASSERT_TRUE(screen->publish(c.context, 20000)) << where(name);
            // The publish has already seen the context drawn; further frames show that drawing
            // goes on afterwards.
            EXPECT_TRUE(screen->waitFrames(3)) << name.toStdString() << ": no more frames";
            const QQuickItem* summary = screen->item("orderSummary");
            EXPECT_TRUE(screen->isShown(summary)) << name.toStdString();
            const QRectF window{QPointF(), QSizeF(size)};
            if (summary) {
                // The window is widened by one pixel on each side, so rounding in the scaled
                // layout does not count as leaving it.
                EXPECT_TRUE(window.adjusted(-1, -1, 1, 1).contains(screen->windowRect(summary)))
                    << name.toStdString();
            }
            if (!c.total.isEmpty()) {
                const QQuickItem* total = screen->item("summaryTotal");
                ASSERT_TRUE(total) << name.toStdString();
                QString digits;
                // Reduces the text to sign and digits, so spaces and currency signs do not matter:
                // "-1 234" becomes "-1234". Decimals would count, as "101.00" becomes "10100", so
                // the total must be shown without them. The string is rebuilt on each poll because
                // the counter is still changing.
                const auto settled = [&] {
                    digits.clear();
                    const QString text = total->property("text").toString();
                    for (const QChar ch : text) {
                        if (ch.isDigit()) digits += ch;
                        // A minus before the first digit.
                        if (digits.isEmpty() && (ch == u'-' || ch == u'\u2212')) digits += u'-';
                    }
                    return digits == c.total;
                };
                // The counter runs for 2 s before it shows the exact text.
                EXPECT_TRUE(waitUntil(settled, 4000))
                    << name.toStdString() << ": "
                    << total->property("text").toString().toStdString();
            }
            screen->save(screen->grab(), name);
        }
    }

    // Greeting slides that all fail to load give way to the order layout.
    QJsonObject idle = RenderContexts::scene(*stand, "01-idle");
    // Both addresses lead to pictures the stand does not have, so the idle scene, which otherwise
    // shows homeIdle, is left without a slide to draw.
    idle.insert("greetingPromoImages", QJsonArray{stand->url("/images/none-1.png").toString(),
                                                  stand->url("/images/none-2.png").toString()});
    ASSERT_TRUE(screen->publish(idle));
    EXPECT_TRUE(waitUntil([&] { return screen->isShown("homeOrderLayout"); }, 5000))
        << where("the idle screen stayed without pictures");
    screen->save(screen->grab(), "bad_missing_slides");
}

}  // namespace
