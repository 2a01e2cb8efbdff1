#pragma once

// Reads barcodes drawn on screen back with zxing-cpp (header only: only the tests that read
// barcodes link zxing).
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8  // text() as UTF-8
#endif
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Every symbol zxing finds with `hints` (made to try harder), with its format.
inline std::vector<std::pair<ZXing::BarcodeFormat, QString>> readBarcodes(
    const QImage& picture, ZXing::DecodeHints hints) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    hints.setTryHarder(true);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    std::vector<std::pair<ZXing::BarcodeFormat, QString>> found;
    for (const auto& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            found.emplace_back(result.format(), QString::fromStdString(result.text()));
    return found;
}

// The texts of the QR codes in the picture.
inline QStringList readQrCodes(const QImage& picture) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    QStringList texts;
    for (const auto& [format, text] : readBarcodes(picture, hints)) texts << text;
    return texts;
}
