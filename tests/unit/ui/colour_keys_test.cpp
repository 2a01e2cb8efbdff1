/*
 * Checks that the colours chosen by the view-models and styles exist in the active design and can
 * be read on the ground behind them. A test activates a preset and theme in the design service,
 * sets the same pair on the view-models, and asks them for colour keys. The keys are looked up in
 * palette(), a table kept here independently of the service, and the pairs are judged by
 * contrast(). Later tests cover the brand's own text colour, the switch for change marks, the
 * choice between positive and zero figures, and the kept active colours.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QHash>
#include <cmath>

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/controls/controls_style.h"
#include "ui/controls/design_grounds.h"
#include "ui/dialogs/dialogs_style.h"
#include "ui/greeting/greeting_view_model.h"
#include "ui/order/change_marks.h"
#include "ui/order/order_lines_model.h"
#include "ui/order/order_summary_model.h"
#include "ui/order/order_view_model.h"
#include "ui/order/payment_view_model.h"
#include "unit/brand/brand_test_fixture.h"

namespace {

// The presets' theme colours as the brand defines them (only what the views draw with).
using Palette = QHash<QString, QRgb>;
// The presets do not share one set of keys: "plain_2" exists only in basic, and "tertiary" is
// missing there. Reading an unknown key from a const palette gives 0, which would pass for black,
// so callers check contains() where a missing key is possible.
Palette palette(const QString& preset, bool dark) {
    if (preset == "basic")
        return dark ? Palette{{"plain_1", 0xFF000000},   {"plain_2", 0xFFFFFFFF},
                              {"basic_1", 0xFF202020},   {"basic_2", 0xFF646464},
                              {"basic_3", 0xFFF8F8F8},   {"dark_1", 0xFF606060},
                              {"superdark", 0xFF383838}, {"light", 0xFFD8D8D8},
                              {"general", 0xFFFF4040},   {"general_v2", 0xFF008D42},
                              {"secondary", 0xFFD4A000}, {"secondary_v2", 0xFFFE9901},
                              {"green", 0xFF43AF00},     {"error", 0xFFFF1E1E},
                              {"success", 0xFF43AF00},   {"hint", 0xFF505050},
                              {"process", 0xFFFEC001}}
                    : Palette{{"plain_1", 0xFFFEFEFE},   {"plain_2", 0xFF000000},
                              {"basic_1", 0xFFF8F8F8},   {"basic_2", 0xFFD8D8D8},
                              {"basic_3", 0xFF101010},   {"dark_1", 0xFF606060},
                              {"superdark", 0xFF383838}, {"light", 0xFF202020},
                              {"general", 0xFFFF1E1E},   {"general_v2", 0xFF008D42},
                              {"secondary", 0xFFFEC001}, {"secondary_v2", 0xFFFE9901},
                              {"green", 0xFF43AF00},     {"error", 0xFFFF1E1E},
                              {"success", 0xFF42AF00},   {"hint", 0xFFFFF1DC},
                              {"process", 0xFFFEC001}};
    if (preset == "classic")
        return dark ? Palette{{"basic_1", 0xFFF8F8F8},   {"basic_2", 0xFFD8D8D8},
                              {"basic_3", 0xFF080808},   {"dark_1", 0xFF808080},
                              {"dark_2", 0xFF686868},    {"superdark", 0xFF303030},
                              {"plain_1", 0xFF000000},   {"general", 0xFFD1B155},
                              {"secondary", 0xFF625225}, {"tertiary", 0xFFF4B500},
                              {"hint", 0xFFFFF1DC},      {"error", 0xFFD15555},
                              {"success", 0xFF51CF5E},   {"process", 0xFFFFDC60}}
                    : Palette{{"basic_1", 0xFF080808},   {"basic_2", 0xFF303030},
                              {"basic_3", 0xFFF8F8F8},   {"dark_1", 0xFF808080},
                              {"dark_2", 0xFF686868},    {"superdark", 0xFFD8D8D8},
                              {"plain_1", 0xFFFFFFFF},   {"general", 0xFF977C2C},
                              {"secondary", 0xFF625225}, {"tertiary", 0xFFF4B500},
                              {"hint", 0xFFFCFCFC},      {"error", 0xFFD15555},
                              {"success", 0xFF51CF5E},   {"process", 0xFFCD9800}};
    // Reached for every name other than the two above; the tests use it for "modern".
    return dark ? Palette{{"basic_1", 0xFF202020},  {"basic_2", 0xFFD0D0D0},
                          {"basic_3", 0xFFF0F0F0},  {"plain_1", 0xFFFFFFFF},
                          {"general", 0xFF490606},  {"secondary", 0xFFCB552A},
                          {"tertiary", 0xFFFFEEB1}, {"dark_1", 0xFFA34522},
                          {"green", 0xFF00740C},    {"error", 0xFFFF4343},
                          {"success", 0xFF037F00},  {"process", 0xFFAB900A},
                          {"hint", 0xFF981F1F}}
                : Palette{
                      {"basic_1", 0xFFF0F0F0},  {"basic_2", 0xFFD0D0D0}, {"basic_3", 0xFF202020},
                      {"plain_1", 0xFF000000},  {"general", 0xFFFF6060}, {"secondary", 0xFFFFDC60},
                      {"tertiary", 0xFFFFEEB1}, {"dark_1", 0xFF583030},  {"green", 0xFF00740C},
                      {"error", 0xFF7F0000},    {"success", 0xFF027F00}, {"process", 0xFFD8B845},
                      {"hint", 0xFFFFF1DC}};
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white, where the three weights
// add up to 1. Alpha is ignored.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Undoes the sRGB curve. Byte values up to 10 take the linear branch (10 / 255 = 0.0392);
        // 128 takes the power branch and gives about 0.216, far less than half the light.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The view-models over the real design service, whose active preset and theme the views
// follow.
class ColourKeysTest : public BrandServicesTest {
protected:
    void SetUp() override {
        BrandServicesTest::SetUp();
        di.registerLazySingleton<ServiceAppContext>(
            [] { return std::make_shared<ServiceAppContext>(); });
    }
    // Switches the design service only. The order, greeting and payment view-models hold a preset
    // and theme of their own, which a test has to set to match.
    void activate(const QString& preset, bool dark) {
        design()->setDesignConfigType(preset);
        design()->setDesignConfigColor(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }

    // The view-models read the shared context, so this works for one that already exists as well
    // as for one built afterwards.
    static void setContext(const char* json) {
        di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(json));
    }
};

// Every text a view-model colours reads on the ground it is drawn on (page, title bar,
// boxes, cards), and every key exists in the preset it is drawn with.
TEST_F(ColourKeysTest, EveryTextReadsOnItsGroundInEveryPresetAndTheme) {
    constexpr double invisible = minimumTextContrast;
    // The states make the view-models take different branches: a known client with a discount and
    // points, an anonymous guest with an invitation, and an order whose figures are zero.
    const char* states[] = {
        R"({"order":{"client":{"name":"A"},"status":"Closed","discountAmount":"5",
            "orderItems":[{"primary":{"name":"A","quantity":1,"cost":"1"},
                           "modifiers":[{"name":"m","quantity":1,"cost":"2"}]}],
            "loyalty":{"loyaltyEnabled":true,"bonusEarnEnabled":true,"promotionsApplied":1,
                       "orderPointsEarned":10,"orderPointsSpent":1.5,"clientGreetingMessage":"Hi"}}})",
        R"({"order":{"loyalty":{"loyaltyEnabled":true,"bonusEarnEnabled":true,
                       "anonymousGreetingText":"Join","anonymousLoyaltyText":"Get 10 points"}}})",
        // Nothing applied, nothing spent: the zero figures and the empty boxes.
        R"({"order":{"discountAmount":"0","orderItems":[{"primary":{"name":"A","quantity":1,
            "cost":"1"},"modifiers":[{"name":"free","quantity":1,"cost":"0"}]}],
            "loyalty":{"loyaltyEnabled":true,"bonusEarnEnabled":true,"promotionsApplied":0,
                       "orderPointsEarned":0,"orderPointsSpent":0}}})",
    };
    // Parent of the view-models, which it deletes at the end of the test.
    QObject owner;
    auto* order = new OrderViewModel(&owner);
    auto* greeting = new GreetingViewModel(&owner);
    auto* payment = new PaymentViewModel(&owner);
    for (const char* state : states) {
        setContext(state);
        // The list holds plain C strings, so each one is converted to a QString for its pass.
        for (const QString preset : {"basic", "classic", "modern"}) {
            for (const bool dark : {false, true}) {
                activate(preset, dark);
                // The same view-models go through all combinations, so a key left over from the
                // previous preset or theme would show up here.
                order->setPreset(preset);
                order->setDark(dark);
                greeting->setPreset(preset);
                greeting->setDark(dark);
                payment->setPreset(preset);
                payment->setDark(dark);
                const Palette colours = palette(preset, dark);
                const QString where = preset + (dark ? " dark " : " light ");
                const DesignPreset active = designPresetFromName(preset);
                const QString page = DesignGrounds::page(active);
                const OrderSummaryModel& summary = *order->summary();
                const OrderLinesModel& lines = *order->lines();
                // Label for the failure message, key of the text, key of the ground it is drawn
                // on.
                std::vector<std::tuple<const char*, QString, QString>> pairs = {
                    {"title", order->titleColorKey(), order->titleBackgroundKey()},
                    {"promotions", order->promotionsTextColorKey(),
                     order->promotionsBackgroundKey()},
                    {"bonuses", order->bonusesTextColorKey(), order->bonusesBackgroundKey()},
                    {"greeting", greeting->textColorKey(), greeting->cardColorKey()},
                    {"greeting message", greeting->messageColorKey(), greeting->cardColorKey()},
                    {"payment", payment->textColorKey(), payment->cardColorKey()},
                    {"payment points", payment->pointsColorKey(), payment->cardColorKey()},
                    {"summary label", summary.labelColorKey(), page},
                    {"summary amount", summary.amountColorKey(), page},
                    {"summary discount", summary.discountColorKey(), page},
                    {"summary discount currency", summary.discountCurrencyColorKey(), page},
                    {"summary points", summary.pointsColorKey(), page},
                    {"summary total", summary.totalColorKey(), page},
                    {"line", lines.textColorKey(), page},
                    {"modifiers title", lines.modifiersTitleColorKey(), page},
                };
                // The price key is set for each modifier and depends on the context, a free one
                // and a paid one being among the states, so it is collected from the rows. The
                // anonymous state has no items and adds nothing.
                for (int row = 0; row < lines.rowCount(); ++row)
                    for (const QVariant& modifier : lines.row(row).modifiers)
                        pairs.emplace_back("modifier price",
                                           modifier.toMap()["priceColorKey"].toString(), page);
                // The title bar stands apart from the page.
                EXPECT_NE(colours[page], colours[order->titleBackgroundKey()])
                    << where.toStdString();
                for (const auto& [name, text, ground] : pairs) {
                    // Both keys must be known before the contrast is computed: a missing one would
                    // be looked up as 0 and judged as if it were black.
                    ASSERT_TRUE(colours.contains(text))
                        << where.toStdString() << name << " " << text.toStdString();
                    ASSERT_TRUE(colours.contains(ground))
                        << where.toStdString() << name << " " << ground.toStdString();
                    EXPECT_GE(contrast(colours[text], colours[ground]), invisible)
                        << where.toStdString() << name << ": " << text.toStdString() << " on "
                        << ground.toStdString();
                }
                // A marked row's fill shows on the page and keeps the row's texts readable.
                const QRgb fill = lines.markFill().rgb();
                EXPECT_NE(fill, colours[page]) << where.toStdString();
                for (const auto& [name, text, ground] : pairs) {
                    // The labels are C strings; wrapping one in QByteArray compares the text,
                    // where == on the pointers would compare addresses.
                    if (QByteArray(name) == "line" || QByteArray(name) == "modifier price") {
                        EXPECT_GE(contrast(colours[text], fill), invisible)
                            << where.toStdString() << name << " on the mark";
                    }
                }
                // The loyalty text is made of pieces with a colour key each, so every piece is
                // measured on the greeting card.
                for (const QVariant& span : greeting->loyaltySpans()) {
                    const QString key = span.toMap()["colorKey"].toString();
                    EXPECT_GE(contrast(colours[key], colours[greeting->cardColorKey()]), invisible)
                        << where.toStdString() << "span " << key.toStdString();
                }
                // These keys only have to exist in the preset. The list adds those that have no
                // contrast rule above, such as the dividers, the zero figure, the scrim and the
                // payment icon.
                QStringList keys = {summary.labelColorKey(),
                                    summary.dividerColorKey(),
                                    summary.amountColorKey(),
                                    summary.discountColorKey(),
                                    summary.discountCurrencyColorKey(),
                                    summary.pointsColorKey(),
                                    summary.totalColorKey(),
                                    summary.zeroColorKey(),
                                    lines.textColorKey(),
                                    lines.modifiersTitleColorKey(),
                                    lines.modifiersDividerColorKey(),
                                    payment->scrimColorKey(),
                                    payment->iconColorKey()};
                for (int row = 0; row < lines.rowCount(); ++row)
                    for (const QVariant& modifier : lines.row(row).modifiers)
                        keys << modifier.toMap()["priceColorKey"].toString();
                for (const QString& key : keys)
                    EXPECT_TRUE(colours.contains(key)) << where.toStdString() << key.toStdString();
            }
        }
    }
}

// The dialogs' card over its scrim and the controls drawn on it follow the active design and
// read on the card they sit on.
TEST_F(ColourKeysTest, DialogTextsAndControlsReadOnTheDialogCard) {
    // Created once, before the loops, and given no preset: both styles have to follow the design
    // service by themselves.
    DialogsStyle dialogs;
    ControlsStyle controls;
    for (const QString preset : {"basic", "classic", "modern"}) {
        for (const bool dark : {false, true}) {
            activate(preset, dark);
            const std::string where = (preset + (dark ? " dark" : " light")).toStdString();
            const Palette colours = palette(preset, dark);
            const DesignPreset active = designPresetFromName(preset);
            // The dialog's ground depends on the theme as well as on the preset, unlike the page's
            // ground, which is asked for by preset alone.
            const QRgb card = colours[DesignGrounds::dialog(active, dark)];
            // rgba() includes alpha, so this also requires an opaque card.
            EXPECT_EQ(dialogs.card().rgba(), card) << where;
            // Only the scrim's opacity is compared with the design; the progress overlay must then
            // equal the scrim in full.
            EXPECT_EQ(dialogs.scrim().alpha(), DesignGrounds::scrimAlpha(active)) << where;
            EXPECT_EQ(controls.progressOverlay(), dialogs.scrim()) << where;
            const std::vector<std::pair<const char*, QColor>> texts = {
                {"text", dialogs.text()},
                {"close icon", dialogs.closeIcon()},
                {"error label", dialogs.errorLabel()},
                {"field hint", controls.fieldHint()},
            };
            for (const auto& [name, colour] : texts)
                EXPECT_GE(contrast(colour.rgba(), card), minimumTextContrast)
                    << where << " " << name;
            // The primary button brings its own fill, so its text is measured against that and not
            // against the card.
            EXPECT_GE(contrast(controls.primaryText().rgba(), controls.primaryFill().rgba()),
                      minimumTextContrast)
                << where;
            // The same rule as the payment card, which shares the dialogs' ground.
            PaymentViewModel payment;
            payment.setPreset(preset);
            payment.setDark(dark);
            EXPECT_EQ(colours[payment.cardColorKey()], card) << where;
        }
    }
}

// Earned points take the brand's secondary button text colour when it has one; otherwise,
// and for the empty box, the readable key's colour.
TEST_F(ColourKeysTest, BonusesTakeTheBrandsTextColourOnlyForEarnedPoints) {
    const char* earned = R"({"order":{"loyalty":{"loyaltyEnabled":true,"bonusEarnEnabled":true,
        "orderPointsEarned":7}}})";
    const char* none = R"({"order":{"client":{"name":"A"},"loyalty":{"loyaltyEnabled":true,
        "bonusEarnEnabled":true,"orderPointsEarned":0}}})";
    QObject owner;
    auto* order = new OrderViewModel(&owner);
    // Evaluated anew at each use, because the key may change with the context. It dereferences the
    // lookup directly, so the key has to exist in the active design.
    const auto keyColour = [&] {
        return QColor::fromRgba(*activeDesignColor(order->bonusesTextColorKey()));
    };
    setContext(earned);
    // The design has no button text colour yet, so seven earned points still use the key's colour.
    EXPECT_EQ(order->bonusesTextColor(), keyColour());
    setDesign(R"({"button_secondary_text_color": "#123456"})");
    EXPECT_EQ(order->bonusesTextColor(), QColor("#123456"));
    setContext(none);
    // The brand colour is still set here; the zero points alone bring the key's colour back.
    EXPECT_EQ(order->bonusesTextColor(), keyColour());
}

TEST_F(ColourKeysTest, ABrandCanSwitchChangeMarksOff) {
    // Both contexts carry the order id "o", so the second is a change to the same order, with line
    // B added.
    const char* first = R"({"order":{"id":"o","orderItems":[
        {"primary":{"name":"A","quantity":1,"cost":"1"}}]}})";
    const char* second = R"({"order":{"id":"o","orderItems":[
        {"primary":{"name":"A","quantity":1,"cost":"1"}},
        {"primary":{"name":"B","quantity":1,"cost":"2"}}]}})";
    qint64 now = 1000;
    // A clock under the test's control makes the time of a change exact, so it can be compared
    // with now.
    ChangeMarks::setClock([&now] { return now; });
    QObject owner;
    auto* order = new OrderViewModel(&owner);
    // Marks are on unless the design turns them off: an empty design behaves like an explicit
    // true.
    for (const auto& [design, marked] :
         std::vector<std::pair<QByteArray, bool>>{{R"({})", true},
                                                  {R"({"highlight_changes": true})", true},
                                                  {R"({"highlight_changes": false})", false}}) {
        setDesign(design);
        // Goes back to the one-line order, so that line B counts as added again in every pass.
        setContext(first);
        // Moves on by a second, so a time left from an earlier pass cannot equal the new one.
        now += 1000;
        setContext(second);
        EXPECT_EQ(order->highlightChanges(), marked) << design.toStdString();
        // Row 1 is line B, the one missing from the first context.
        EXPECT_EQ(order->lines()->row(1).markKind, marked ? "added" : "") << design.toStdString();
        // The total's own change mark must obey the same switch as the lines.
        EXPECT_EQ(order->summary()->totalChangedAt() == now, marked) << design.toStdString();
    }
    // The installed clock refers to the local variable now, so it has to be removed before the
    // test returns.
    ChangeMarks::setClock({});
}

TEST_F(ColourKeysTest, SummaryFiguresTakeThePositiveOrZeroColourThatReads) {
    // One figure of each kind: a discount of 150 takes the positive colour, and 0 points spent
    // take the zero colour.
    setContext(R"({"order":{"discountAmount":"150","loyalty":{"orderPointsSpent":0}}})");
    QObject owner;
    auto* order = new OrderViewModel(&owner);
    const OrderSummaryModel& summary = *order->summary();
    struct Case {
        const char* preset;
        bool dark;
        // Expected keys for a figure above zero, a zero figure, the total and the labels.
        const char *positive, *zero, *total, *label;
    };
    // Where the designed key would not read on the page, the preset's neutral text colour:
    // the strongest for labels and figures, a grey for the zero figure (basic light's
    // "basic_2", classic's labels in the page colour "basic_3", modern's "secondary" on its
    // light page, modern dark's "basic_1" everywhere).
    const std::vector<Case> cases = {
        {"basic", false, "green", "dark_1", "plain_2", "plain_2"},
        {"classic", true, "secondary", "dark_2", "secondary", "basic_1"},
        {"modern", false, "plain_1", "dark_1", "plain_1", "plain_1"},
        {"modern", true, "plain_1", "dark_1", "plain_1", "plain_1"},
    };
    for (const Case& c : cases) {
        activate(c.preset, c.dark);
        order->setPreset(c.preset);
        order->setDark(c.dark);
        EXPECT_EQ(summary.discountColorKey(), c.positive) << c.preset;
        // The currency sign follows the labels and not its figure. Basic light and classic dark
        // tell the two apart ("green" against "plain_2", "secondary" against "basic_1"); in the
        // modern rows they coincide.
        EXPECT_EQ(summary.discountCurrencyColorKey(), c.label) << c.preset;
        EXPECT_EQ(summary.pointsColorKey(), c.zero) << c.preset;
        EXPECT_EQ(summary.totalColorKey(), c.total) << c.preset;
    }
}

}  // namespace

// The colours are kept between calls; every change of the design, and a design service of
// its own, must show at once.
TEST_F(ColourKeysTest, ActiveColoursFollowEveryDesignChange) {
    // Works the colours out afresh from the active design's blocks, giving a reference to hold the
    // kept ones against. Keys for which a block has no colour are left out.
    const auto built = [] {
        QHash<QString, QRgb> colours;
        const auto collect = [&colours](const DesignBlockBase& block) {
            for (const QString& key : block.schema().colorKeys)
                if (const auto colour = block.color(key)) colours.insert(key, *colour);
        };
        // One handler is passed for each of the three kinds of design; the same one serves them
        // because it needs only the common block base.
        configSwitch(collect, collect, collect);
        return colours;
    };
    QSet<QRgb> pageColours;
    // Basic comes up twice, and light again after dark, so returning to an earlier design is
    // tested as well as moving on to a new one.
    for (const QString preset : {"basic", "classic", "modern", "basic"}) {
        for (const bool dark : {false, true, false}) {
            activate(preset, dark);
            EXPECT_EQ(activeDesignColors(), built()) << preset.toStdString() << dark;
            pageColours.insert(*activeDesignColor(QStringLiteral("basic_1")));
        }
    }
    // By the table above, "basic_1" takes four distinct values over the six combinations, so more
    // than two must be collected; colours stuck at one design would give a single value.
    EXPECT_GT(pageColours.size(), 2) << "the presets and themes differ";

    activate(QStringLiteral("classic"), true);
    // A copy, so it still holds classic dark after the service has been replaced.
    const QHash<QString, QRgb> classicDark = activeDesignColors();
    // A new service starts from the default design, not the kept one.
    di.unregister<ServiceTavlenDesign>();
    di.registerSingleton(std::make_shared<ServiceTavlenDesign>());
    EXPECT_EQ(activeDesignColors(), built());
    // Guards the comparison above: the new colours must also differ from those kept for the old
    // service.
    EXPECT_NE(activeDesignColors(), classicDark);
}
