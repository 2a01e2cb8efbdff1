/*
 * Pins down how a promotion card looks and what it does when its picture fails. The look tests
 * build a PromoCardLook from a preset, a theme, brand design JSON, a colour lookup and a stub
 * source, then compare colours, tag labels, gaps and the stub address. The last test drives
 * PromoCardStyle objects through registered services instead, and there the order matters:
 * failures are reported first, and their events arrive once the event loop runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include "brand/design_config.h"
#include "common/test_support.h"
#include "link/service_app_context.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "ui/promo/promo_card_style.h"

namespace {

// Every key its own colour, so a test sees which key a part draws with.
QColor keyed(const QString& key) {
    // The mask keeps 24 bits for red, green and blue; fromRgb makes the colour opaque, so a faded
    // or transparent part cannot compare equal to it.
    return QColor::fromRgb(qHash(key) & 0xFFFFFF);
}

// Keeps the key's red, green and blue and changes the opacity, which counts in the checks because
// QColor equality compares alpha as well.
QColor faded(const char* key, qreal alpha) {
    QColor colour = keyed(key);
    colour.setAlphaF(alpha);
    return colour;
}

// Black with zero alpha, yet a valid colour: a default-constructed QColor is invalid and would not
// compare equal.
const QColor none(Qt::transparent);

// The defaults give the light theme, an empty brand design and an empty stub source, so a test
// names just what it varies.
PromoCardLook lookOf(DesignPreset preset, bool dark = false, const QJsonObject& design = {},
                     const PromoStubSource& stub = {}) {
    return PromoCardLook::of(preset, dark, DesignConfig::fromJson(design), keyed, stub);
}

TEST(PromoCardLook, EachPresetAndThemeHasItsOwnCard) {
    // Classic is the one preset here whose expected values depend on the theme: its tone goes from
    // basic_1 twice to plain_1 and basic_3 in the dark, at the same 0.3 and 0.6 opacity.
    const struct {
        DesignPreset preset;
        bool dark;
        const char* layout;
        QColor ground, frame, toneBase, toneGradient;
        const char* labelStyle;
        qreal radius;
        int nameLines;
    } cases[] = {
        {DesignPreset::basic, false, "basic", none, none, none, none, "small", 4, 3},
        {DesignPreset::basic, true, "basic", none, none, none, none, "small", 4, 3},
        {DesignPreset::classic, false, "classic", keyed("plain_1"), keyed("secondary"),
         faded("basic_1", 0.3), faded("basic_1", 0.6), "small", 0, 3},
        {DesignPreset::classic, true, "classic", keyed("plain_1"), keyed("secondary"),
         faded("plain_1", 0.3), faded("basic_3", 0.6), "small", 0, 3},
        {DesignPreset::modern, false, "modern", none, keyed("basic_2"), none, none, "small_2", 0,
         2},
        {DesignPreset::modern, true, "modern", none, keyed("basic_2"), none, none, "small_2", 0, 2},
    };
    for (const auto& c : cases) {
        const PromoCardLook look = lookOf(c.preset, c.dark);
        SCOPED_TRACE(std::string(c.layout) + (c.dark ? " dark" : " light"));
        EXPECT_EQ(look.layout, c.layout);
        EXPECT_EQ(look.ground, c.ground);
        EXPECT_EQ(look.frame, c.frame);
        EXPECT_EQ(look.toneBase, c.toneBase);
        EXPECT_EQ(look.toneGradient, c.toneGradient);
        EXPECT_EQ(look.labelStyleKey, c.labelStyle);
        EXPECT_EQ(look.labelRadius, c.radius);
        EXPECT_EQ(look.nameMaxLines, c.nameLines);
    }
}

TEST(PromoCardLook, FirstTagStandsOutAndOnlyModernWritesTagsInCapitals) {
    const QStringList tags{"New", "Vegan", "Hot"};
    const struct {
        DesignPreset preset;
        QColor firstFill, otherFill, firstBorder, otherBorder, firstText, otherText;
    } cases[] = {
        {DesignPreset::basic, keyed("general"), keyed("basic_3"), none, none, keyed("basic_1"),
         keyed("basic_1")},
        {DesignPreset::classic, keyed("general"), keyed("basic_3"), none, none, keyed("basic_2"),
         keyed("basic_2")},
        {DesignPreset::modern, none, none, keyed("general"), keyed("secondary"), keyed("general"),
         keyed("secondary")},
    };
    for (const auto& c : cases) {
        const PromoCardLook capsOn = lookOf(c.preset);
        const QList<PromoTagLabel> labels = capsOn.labels(tags);
        SCOPED_TRACE(capsOn.layout.toStdString());
        ASSERT_EQ(labels.size(), 3);
        EXPECT_EQ(labels[0].fill, c.firstFill);
        EXPECT_EQ(labels[0].border, c.firstBorder);
        EXPECT_EQ(labels[0].textColor, c.firstText);
        // Labels 1 and 2 must look alike, so being first is what sets a tag apart, not its
        // position in general.
        for (const int other : {1, 2}) {
            EXPECT_EQ(labels[other].fill, c.otherFill);
            EXPECT_EQ(labels[other].border, c.otherBorder);
            EXPECT_EQ(labels[other].textColor, c.otherText);
        }
        const bool modern = c.preset == DesignPreset::modern;
        EXPECT_EQ(labels[1].text, modern ? "VEGAN" : "Vegan");
        // The brand's "caps" off keeps every tag as written.
        EXPECT_EQ(lookOf(c.preset, false, {{"caps", false}}).labels(tags)[1].text, "Vegan");
        EXPECT_TRUE(capsOn.labels({}).isEmpty());
    }
}

TEST(PromoCardLook, BrandLabelTextColourWritesThePlainTagsOfClassicAndModern) {
    const QJsonObject branded{{"banner_label_text_color", "#123456"}};
    const QColor brand("#123456");
    const QStringList tags{"First", "Second"};
    const QList<PromoTagLabel> classic = lookOf(DesignPreset::classic, false, branded).labels(tags);
    // Both classic tags take the brand colour, as classic writes its first tag in the same text
    // colour as the others.
    EXPECT_EQ(classic[0].textColor, brand);
    EXPECT_EQ(classic[1].textColor, brand);
    // Modern's first tag keeps the brand's main colour; basic ignores the option.
    const QList<PromoTagLabel> modern = lookOf(DesignPreset::modern, true, branded).labels(tags);
    EXPECT_EQ(modern[0].textColor, keyed("general"));
    EXPECT_EQ(modern[1].textColor, brand);
    EXPECT_EQ(modern[1].border, keyed("secondary"));
    EXPECT_EQ(lookOf(DesignPreset::basic, false, branded).labels(tags)[1].textColor,
              keyed("basic_1"));
}

TEST(PromoCardLook, BasicLeavesRoomForThePageIndicatorUnlessAlone) {
    // The argument says whether the card is alone; a basic card among others gets 40 more at the
    // bottom.
    EXPECT_EQ(lookOf(DesignPreset::basic).bottomGap(true), 20);
    EXPECT_EQ(lookOf(DesignPreset::basic).bottomGap(false), 60);
    for (const DesignPreset preset : {DesignPreset::classic, DesignPreset::modern})
        EXPECT_EQ(lookOf(preset).bottomGap(true), lookOf(preset).bottomGap(false));
}

TEST(PromoCardLook, StubIsTheBrandPlaceholderElseThePresetPicture) {
    // Stands in for the lookup of packaged files and knows a single path. The brand's
    // /uploads/brand/promo.png is looked up by its file name under assets/images, so promo.png
    // matches and other.svg does not.
    const auto packaged = [](const QString& path) { return path == "assets/images/promo.png"; };
    const struct {
        const char* placeholder;  // nullptr: the design names none
        const char* debugHost;
        const char* expected;  // "<preset>" stands for the preset picture
    } cases[] = {
        {nullptr, "", "<preset>"},
        {"", "", "<preset>"},
        {"/uploads/brand/promo.png", "", "qrc:/assets/images/promo.png"},
        // Named but not packaged: the preset's picture rather than nothing.
        {"/uploads/brand/other.svg", "", "<preset>"},
        {"/uploads/brand/promo.png", "config.example.org:8443",
         "https://config.example.org:8443/uploads/brand/promo.png"},
        {"http://cdn.example.org/promo.svg", "config.example.org",
         "http://cdn.example.org/promo.svg"},
    };
    for (const DesignPreset preset :
         {DesignPreset::basic, DesignPreset::classic, DesignPreset::modern}) {
        const QString presetPicture = "qrc:/assets/" + lookOf(preset).layout + "/image_promo.png";
        for (const auto& c : cases) {
            PromoStubSource stub{
                c.placeholder ? std::optional<QString>(c.placeholder) : std::nullopt, c.debugHost,
                packaged};
            const QString expected =
                QString(c.expected) == "<preset>" ? presetPicture : QString(c.expected);
            EXPECT_EQ(lookOf(preset, false, {}, stub).stub.toString(), expected)
                << (c.placeholder ? c.placeholder : "none") << " via " << c.debugHost;
        }
    }
}

// The real style object against the registry: a picture that cannot be shown is logged each
// time, recorded and announced once, and the card falls back to its stub.
TEST(PromoCardStyle, AFailedPictureIsRecordedOnceAndTheCardShowsItsStub) {
    const auto capture = resetRegistryWithCapturingLogger();
    registerViewServices();
    int events = 0;
    // The handler writes to the local counter by reference, so the subscription is ended before
    // the test returns.
    const auto subscription = di.get<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [&events](const EventAppContextChanged&) { ++events; });

    PromoCardStyle remote;
    remote.setImageUrl("http://127.0.0.1:1/promo.png");
    EXPECT_FALSE(remote.showsStub());
    EXPECT_EQ(remote.picture(), QUrl("http://127.0.0.1:1/promo.png"));
    remote.pictureFailed("refused");
    // The repeat on the same card adds nothing: three reports of this address, two here and one
    // from twin, leave two log lines.
    remote.pictureFailed("refused");
    EXPECT_TRUE(remote.showsStub());
    EXPECT_TRUE(remote.picture().isEmpty());
    // A second card of the same promotion fails too: logged, not announced again.
    PromoCardStyle twin;
    twin.setImageUrl("http://127.0.0.1:1/promo.png");
    twin.pictureFailed("refused");
    // Never asked for: counts as failed at once.
    PromoCardStyle local;
    local.setImageUrl("file:///etc/passwd");
    EXPECT_TRUE(local.showsStub());
    // No picture at all is no failure.
    PromoCardStyle empty;
    // Leaves no log line, no event and no entry in the failed list, as the totals below show.
    empty.setImageUrl("");
    EXPECT_TRUE(empty.showsStub());

    EXPECT_EQ(events, 0) << "announced after a zero delay, not inside the card's handler";
    // Runs the zero-delay announcements; until then the counter stays at 0.
    QCoreApplication::processEvents();
    // One event per distinct address: the http one, shared by remote and twin, and the file one.
    EXPECT_EQ(events, 2);
    EXPECT_EQ(di.get<ServiceAppContext>()->failedImageUrls(),
              QStringList({"http://127.0.0.1:1/promo.png", "file:///etc/passwd"}));
    EXPECT_EQ(capture->lines.filter("Failed show http://127.0.0.1:1/promo.png").size(), 2);
    EXPECT_EQ(capture->lines.filter("Failed show file:///etc/passwd").size(), 1);
    EXPECT_EQ(capture->lines.filter("Failed show").size(), 3);
    subscription->unsubscribe();
}

}  // namespace
