/*
 * Draws barcodes and reads them back with ZXing, so the tests judge what a scanner would see and
 * not the drawing steps. generate() gives the symbol or an error, render() gives a picture, and
 * the item keeps a symbol up to date as its properties change. The captured log tells a proper
 * linear code from a fallback to QR, because the fallback logs an error.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "common/barcode_reading.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "ui/controls/widget_barcode.h"

namespace {

std::vector<std::pair<ZXing::BarcodeFormat, QString>> decode(const QImage& picture,
                                                             bool requireAddOn = false) {
    ZXing::DecodeHints hints;
    // One matching scan line is enough for a result; decodeLine() depends on this, as its picture
    // is a single pixel high.
    hints.setMinLineCount(1);
    // With Require, an EAN code without its add-on is not reported, so a lost add-on makes the
    // result empty.
    if (requireAddOn) hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    return readBarcodes(picture, hints);
}

// Linear symbols are read along the middle line only: zxing-cpp 1.4 fails an assertion
// when it merges the results of several lines.
std::vector<std::pair<ZXing::BarcodeFormat, QString>> decodeLine(const QImage& picture,
                                                                 bool requireAddOn = false) {
    return decode(picture.copy(0, picture.height() / 2, picture.width(), 1), requireAddOn);
}

QString longPayload(int length) {
    QString text = QStringLiteral("https://example.invalid/join?ref=");
    // Steps through the 38 characters by 7. As 7 and 38 share no factor, all of them come up
    // before the sequence repeats, giving varied data that is the same on each run. A length below
    // that of the prefix returns the prefix whole.
    for (int i = 0; text.size() < length; ++i)
        text += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789-_"[i * 7 % 38]);
    return text;
}

class WidgetBarcodeTest : public ::testing::Test {
protected:
    void SetUp() override { output = resetRegistryWithCapturingLogger(); }
    void TearDown() override { di.reset(); }
    std::shared_ptr<CapturingOutput> output;
};

// "  QR " shows that case and surrounding spaces in the type are ignored, and the Cyrillic text
// that it survives encoding and decoding.
TEST_F(WidgetBarcodeTest, QrCodesReadBackOnAnyGround) {
    struct Case {
        QString text, type;
        int side;
    };
    const std::vector<Case> cases = {
        {"https://example.invalid/join?ref=7", "qr", 200},
        {"https://example.invalid/join?ref=7", "  QR ", 168},
        {"Станьте нашим гостем: 7 баллов", "qr", 300},
        {longPayload(2000), "qr", 1000},
        {"anything", "aztec", 200},  // unknown types draw a QR code
    };
    for (const Case& c : cases) {
        const auto found = decode(WidgetBarcode::render(c.text, c.type, c.side));
        ASSERT_EQ(found.size(), 1u) << c.text.left(40).toStdString();
        EXPECT_EQ(found[0].first, ZXing::BarcodeFormat::QRCode);
        EXPECT_EQ(found[0].second, c.text);
    }
}

TEST_F(WidgetBarcodeTest, QrKeepsAWhiteQuietZoneOfFourModules) {
    const WidgetBarcode::Symbol symbol = WidgetBarcode::generate("x", "qr");
    ASSERT_TRUE(symbol.isValid());
    EXPECT_EQ(symbol.size, QSizeF(21 + 8, 21 + 8));  // version 1 and 4 modules each side
    // 29 modules at 4 pixels each make 116 pixels, so every module is a whole number of pixels and
    // the quiet zone is exactly 16 wide. Column and row 58 run through the middle, where the loop
    // checks the left and the bottom band.
    const QImage picture = WidgetBarcode::render("x", "qr", 29 * 4);
    for (int i = 0; i < 16; ++i) {  // the 4-module band all round is white
        EXPECT_EQ(picture.pixel(i, 58), qRgb(255, 255, 255));
        EXPECT_EQ(picture.pixel(58, 29 * 4 - 1 - i), qRgb(255, 255, 255));
    }
    // Pixel 16 is the first one after the quiet zone, so it must already be dark.
    EXPECT_EQ(picture.pixel(16, 16), qRgb(0, 0, 0));  // finder pattern corner
}

// The twelve-digit EAN-13 gets its check digit added: the digits weighted 1 and 3 in turn sum to
// 83, and 7 more make 90, hence the final 7.
TEST_F(WidgetBarcodeTest, LinearSymbologiesIncludingAddOns) {
    struct Case {
        const char* text;
        const char* type;
        ZXing::BarcodeFormat format;
        const char* read;
    };
    const std::vector<Case> cases = {
        {"5901234123457", "ean13", ZXing::BarcodeFormat::EAN13, "5901234123457"},
        {"96385074", "ean8", ZXing::BarcodeFormat::EAN8, "96385074"},
        {"590123412345", "ean13", ZXing::BarcodeFormat::EAN13, "5901234123457"},  // check added
        {"012345678905", "upca", ZXing::BarcodeFormat::UPCA, "012345678905"},
        {"01234565", "upce", ZXing::BarcodeFormat::UPCE, "01234565"},
        {"GS-SCREEN 42", "code128", ZXing::BarcodeFormat::Code128, "GS-SCREEN 42"},
        {"GS42", "code39", ZXing::BarcodeFormat::Code39, "GS42"},
    };
    for (const Case& c : cases) {
        const auto found = decodeLine(WidgetBarcode::render(c.text, c.type, 600));
        ASSERT_FALSE(found.empty()) << c.type;
        EXPECT_EQ(found[0].first, c.format) << c.type;
        EXPECT_EQ(found[0].second, QString::fromLatin1(c.read)) << c.type;
    }
    // The part after the plus sign is drawn as a separate two-digit symbol. The reader returns
    // both in one text, so its start and its end are checked apart.
    const auto withAddOn =
        decodeLine(WidgetBarcode::render("5901234123457+12", "ean13", 600), true);
    ASSERT_FALSE(withAddOn.empty());
    EXPECT_EQ(withAddOn[0].first, ZXing::BarcodeFormat::EAN13);
    EXPECT_TRUE(withAddOn[0].second.startsWith("5901234123457"))
        << withAddOn[0].second.toStdString();
    EXPECT_TRUE(withAddOn[0].second.endsWith("12")) << withAddOn[0].second.toStdString();
    // Reading the right format is not the whole check: the log must also show that no symbol was
    // refused on the way.
    EXPECT_TRUE(output->lines.filter("Barcode error").isEmpty());
}

TEST_F(WidgetBarcodeTest, DataTheSymbologyCannotHoldFallsBackToQr) {
    const auto found = decode(WidgetBarcode::render("letters", "ean13", 300));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, ZXing::BarcodeFormat::QRCode);
    EXPECT_EQ(found[0].second, QStringLiteral("letters"));
    // The fallback still gives a readable code, and the refusal is logged just once for the one
    // render.
    EXPECT_EQ(output->lines.filter("Barcode error").size(), 1);
}

TEST_F(WidgetBarcodeTest, TooMuchForAQrCodeDrawsAnEmptyBoxWithoutCrashing) {
    // Each of these characters takes two bytes in UTF-8. The largest QR code holds 2953 bytes, so
    // 4000 can't fit in any version.
    const QString tooLong(2000, QChar(0x0416));  // 4000 bytes of UTF-8
    const WidgetBarcode::Symbol symbol = WidgetBarcode::generate(tooLong, "qr");
    EXPECT_FALSE(symbol.isValid());
    EXPECT_FALSE(symbol.error.isEmpty());
    const QImage picture = WidgetBarcode::render(tooLong, "qr", 200);
    // The error has no further fallback: render() still returns a picture, white at this point and
    // with nothing in it to decode.
    EXPECT_EQ(picture.pixel(100, 40), qRgb(255, 255, 255));
    EXPECT_TRUE(decode(picture).empty());
}

TEST_F(WidgetBarcodeTest, ItemRegeneratesWhenTextOrTypeChanges) {
    WidgetBarcode item;
    QSignalSpy regenerated(&item, &WidgetBarcode::symbolChanged);
    // A separate item, so that its changes do not add to the count kept for the first one.
    WidgetBarcode empty;
    empty.setType("code128");  // no text yet: an empty box, and no error logged
    EXPECT_FALSE(empty.valid());
    EXPECT_TRUE(output->lines.filter("Barcode error").isEmpty());
    item.setText("one");
    EXPECT_TRUE(item.valid());
    item.setType("code128");
    item.setText("one");  // unchanged: nothing to do
    // The first text and the change of type count once each; setting the same text again emits
    // nothing.
    EXPECT_EQ(regenerated.size(), 2);
    item.setType("ean13");  // letters: back to a QR code of them
    // valid() tells whether something can be drawn, not whether the requested type was used, so it
    // stays true after the fallback.
    EXPECT_TRUE(item.valid());
    EXPECT_EQ(regenerated.size(), 3);
}

}  // namespace
