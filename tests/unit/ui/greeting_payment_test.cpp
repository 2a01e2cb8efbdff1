/*
 * Checks the greeting and payment cards through their view models: a test puts a JSON order
 * context into the shared ServiceAppContext and reads back what the card would show. A model often
 * lives through several contexts, so the tests also cover what is dropped and what is kept when
 * the context changes. Two plain tests cover which image addresses may load and how text is split
 * into digit runs, rules that show again in the greeting card's results.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "backend/json/display_text.h"
#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/remote_images.h"
#include "ui/greeting/greeting_view_model.h"
#include "ui/order/payment_view_model.h"
#include "ui/order/tools_mapper.h"

namespace {

class GreetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        registerViewServices();
    }
    // This runs before owner is destroyed, so the models are deleted after the registry has been
    // reset and their destructors must not rely on finding services in it.
    void TearDown() override { di.reset(); }

    // Replaces the context instead of merging into it: what the new JSON leaves out is gone, so {}
    // hides an invitation shown before.
    static void setContext(const QByteArray& json) {
        di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(json));
    }
    QObject owner;
};

TEST(RemoteImageUrl, OnlyHttpAndHttpsAddressesLoad) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"http://127.0.0.1:18080/images/anna.png", true},
        {"https://cdn.example.com/a.jpg?x=1", true},
        {"HTTPS://cdn.example.com/a.jpg", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"qrc:/assets/images/profile_male.svg", false},
        {"data:image/png;base64,AAAA", false},
        {"ftp://example.com/a.png", false},
        {"/images/a.png", false},
        {"images/a.png", false},
        {"http:///a.png", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& [url, loads] : cases) {
        EXPECT_EQ(isRemoteImageUrl(QString::fromLatin1(url)), loads) << url;
        EXPECT_EQ(remoteImageUrl(QString::fromLatin1(url)).isEmpty(), !loads) << url;
    }
}

TEST(GreetingSpans, DigitRunsStandApart) {
    // Spaces stay with the words, so the spans joined together give the text back. A text that
    // starts with digits gets no empty span in front, and an empty text gives no spans rather than
    // one empty one.
    EXPECT_EQ(GreetingViewModel::spans("Get 10 points for 2 visits"),
              QStringList({"Get ", "10", " points for ", "2", " visits"}));
    EXPECT_EQ(GreetingViewModel::spans("100 points"), QStringList({"100", " points"}));
    EXPECT_EQ(GreetingViewModel::spans("no digits"), QStringList({"no digits"}));
    EXPECT_EQ(GreetingViewModel::spans(""), QStringList());
}

TEST_F(GreetingTest, ClientCardFromTheFixture) {
    setContext(fixture("context/order.json"));
    auto* model = new GreetingViewModel(&owner);
    EXPECT_TRUE(model->hasClient());
    EXPECT_FALSE(model->anonymousVisible());
    EXPECT_EQ(model->clientName(), QStringLiteral("АННА"));
    EXPECT_TRUE(model->tall());
    EXPECT_EQ(model->message(), QStringLiteral("РАДЫ ВИДЕТЬ ВАС СНОВА"));
    EXPECT_EQ(model->messageTextKey(), QString());  // promotions exist: the client's greeting
    EXPECT_TRUE(model->showPoints());
    // The thousands are set apart by a no-break space, so the number cannot be split between two
    // lines.
    EXPECT_EQ(model->pointsText(), QString::fromUtf8("1\u00A0250"));
    EXPECT_EQ(model->profileImageUrl(), QUrl("http://127.0.0.1:18080/images/anna.png"));

    // The spy is made only now, so it counts just the signal sent for the failed picture.
    QSignalSpy changed(model, &GreetingViewModel::changed);
    model->reportProfileImageFailed();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(model->profileImageUrl().isEmpty());
    setContext(fixture("context/order.json"));  // the failure stands in later contexts
    EXPECT_TRUE(model->profileImageUrl().isEmpty());
}

TEST_F(GreetingTest, ClientCardShapes) {
    auto* model = new GreetingViewModel(&owner);
    // The client's greeting "Hi" is there but no promotions are, so the title for recommendations
    // is shown instead. With neither greeting nor recommendations, as in the next context, the
    // card is not tall and has no message.
    setContext(R"({"order":{"client":{"name":"A","imageUrl":"file:///home/a.png"},
        "loyalty":{"clientGreetingMessage":"Hi","recommendations":[{"name":"R"}]}}})");
    EXPECT_EQ(model->messageTextKey(), QStringLiteral("recommendationsTitle"));
    EXPECT_TRUE(model->tall());
    EXPECT_TRUE(model->hasMessage());
    EXPECT_FALSE(model->showPoints());
    EXPECT_TRUE(model->profileImageUrl().isEmpty());  // only web pictures load

    setContext(R"({"order":{"client":{"name":"A"}}})");
    EXPECT_FALSE(model->tall());
    EXPECT_FALSE(model->hasMessage());
}

// The name's one line shrinks and elides; laying out thousands of characters at every size it
// tries held the screen for over a second.
TEST_F(GreetingTest, AGiantClientNameIsCutToWhatTheLineCanShow) {
    auto* model = new GreetingViewModel(&owner);
    // The emoji takes two UTF-16 units, so each repeat is 8 units long and the whole name 5600.
    const QString giant = QStringLiteral("Анна \U0001F355 ").repeated(700);
    setContext(
        QJsonDocument(QJsonObject{{"order", QJsonObject{{"client", QJsonObject{{"name", giant}}}}}})
            .toJson());
    const QString shown = model->clientName();
    // The ellipsis counts towards the limit. The slack of three leaves room for a cut that moves
    // back, for example off half an emoji.
    EXPECT_GE(shown.size(), charactersPerShownLine - 3);
    EXPECT_LE(shown.size(), charactersPerShownLine);
    ASSERT_TRUE(shown.endsWith(u'…'));
    EXPECT_TRUE(giant.toUpper().startsWith(shown.chopped(1)));
    EXPECT_FALSE(shown.chopped(1).back().isHighSurrogate());
}

TEST_F(GreetingTest, InvitationNeedsOneOfItsTexts) {
    auto* model = new GreetingViewModel(&owner);
    EXPECT_FALSE(model->anonymousVisible());  // no context yet
    setContext(R"({"order":{"loyalty":{"anonymousQrData":"https://x.test/j"}}})");
    EXPECT_FALSE(model->anonymousVisible());  // a QR code alone is not shown
    setContext(R"({"order":{"loyalty":{"anonymousLoyaltyText":"7 баллов",
        "anonymousQrData":"https://x.test/j"}}})");
    EXPECT_TRUE(model->anonymousVisible());
    EXPECT_TRUE(model->showQr());
    EXPECT_EQ(model->qrType(), QStringLiteral("qr"));
    // "7 баллов" comes out in capitals and split at the digits, with the space kept at the start
    // of the second span.
    const QVariantList spans = model->loyaltySpans();
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].toMap()["text"], QStringLiteral("7"));
    EXPECT_EQ(spans[0].toMap()["colorKey"], QStringLiteral("general"));
    EXPECT_EQ(spans[1].toMap()["text"], QStringLiteral(" БАЛЛОВ"));
    setContext(R"({})");
    EXPECT_FALSE(model->anonymousVisible());
}

TEST_F(GreetingTest, PaymentCardStates) {
    // The plural rule is static and would outlive this test, so it is cleared again further down.
    // It tells apart only what is needed here: 21 takes the singular.
    ToolsMapper::setPluralBonus(
        [](qint64 n) { return n == 21 ? QStringLiteral("Балл") : QStringLiteral("Баллов"); });
    auto* model = new PaymentViewModel(&owner);
    EXPECT_FALSE(model->shown());
    // Basic's title keeps its font's own line height; the other presets their designed one.
    EXPECT_FALSE(model->titleKeepsDesignedLineHeight());
    model->setPreset(QStringLiteral("classic"));
    EXPECT_TRUE(model->titleKeepsDesignedLineHeight());
    // The gaps in the table are checked under this preset.
    model->setPreset(QStringLiteral("basic"));

    struct Case {
        const char* context;
        bool shown, paid, points;
        const char *title, *message, *name;
        int titleGap, iconGap;
    };
    // The card shows on the pay screen or once the order is closed. Points need a closed order and
    // an amount above zero, so neither 9 unpaid nor 0 paid is shown. They do not need a name: the
    // client with an empty one gets 50 points and the anonymous message. The gaps follow the
    // points: 18 and 26 with them, 10 and 40 without.
    const std::vector<Case> cases = {
        {R"({"currentIikoScreen":"OrderPayScreen","order":{"client":{"name":"A"},
            "loyalty":{"orderPointsEarned":9}}})",
         true, false, false, "dialogPaymentTitle", "dialogPaymentMessage", "", 10, 40},
        {R"({"order":{"status":"Closed"}})", true, true, false, "dialogPaymentSuccessTitle",
         "dialogPaymentSuccessMessageAnonym", "", 10, 40},
        {R"({"order":{"status":"Closed","client":{"name":""},"loyalty":{"orderPointsEarned":50}}})",
         true, true, true, "dialogPaymentSuccessTitle", "dialogPaymentSuccessMessageAnonym", "", 18,
         26},
        {R"({"order":{"status":"Closed","client":{"name":"Анна"},"loyalty":{"orderPointsEarned":21}}})",
         true, true, true, "dialogPaymentSuccessTitle", "dialogPaymentSuccessMessageClientName",
         "Анна", 18, 26},
        {R"({"order":{"status":"Closed","client":{"name":"A"},"loyalty":{"orderPointsEarned":0}}})",
         true, true, false, "dialogPaymentSuccessTitle", "dialogPaymentSuccessMessageClientName",
         "A", 10, 40},
        {R"({"order":{"status":"New"}})", false, false, false, "dialogPaymentTitle",
         "dialogPaymentMessage", "", 10, 40},
    };
    // One model takes the rows in order, so each row also checks that nothing is left from the one
    // before; the last hides a card that was showing.
    for (const Case& c : cases) {
        setContext(c.context);
        EXPECT_EQ(model->shown(), c.shown) << c.context;
        EXPECT_EQ(model->paid(), c.paid) << c.context;
        EXPECT_EQ(model->showPoints(), c.points) << c.context;
        EXPECT_EQ(model->titleTextKey(), c.title) << c.context;
        EXPECT_EQ(model->messageTextKey(), c.message) << c.context;
        EXPECT_EQ(model->messageName(), QString::fromUtf8(c.name)) << c.context;
        EXPECT_EQ(model->titleGap(), c.titleGap) << c.context;
        EXPECT_EQ(model->iconGap(), c.iconGap) << c.context;
    }
    setContext(
        R"({"order":{"status":"Closed","client":{"name":"A"},"loyalty":{"orderPointsEarned":21}}})");
    EXPECT_EQ(model->pointsFigureText(), QStringLiteral("+21"));
    // The rule returns the word with a capital; the model lowers it.
    EXPECT_EQ(model->pointsWord(), QStringLiteral("балл"));
    ToolsMapper::setPluralBonus({});

    // The card changes only with what it shows: a line more in the order is no news to it.
    QSignalSpy changes(model, &PaymentViewModel::changed);
    setContext(
        R"({"order":{"status":"Closed","client":{"name":"A"},"loyalty":{"orderPointsEarned":21},
        "orderItems":[{"primary":{"name":"Чай"}}]}})");
    EXPECT_EQ(changes.count(), 0);
    setContext(
        R"({"order":{"status":"Closed","client":{"name":"B"},"loyalty":{"orderPointsEarned":21}}})");
    // A new name gives one signal for the whole card.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->messageName(), "B");
}

}  // namespace
