// Any bytes give a design configuration or a JsonReadError. An accepted design reads
// again from its own writing (the design service merges written designs and reads them
// back), and each preset block completes from the preset defaults and takes the font
// and colour overlays.
#include <cstdint>
#include <cstdlib>

#include "brand/design_config.h"

namespace {

template <DesignPreset P>
void complete(const std::optional<DesignConfigBlockOptional<P>>& block,
              const DesignConfig& design) {
    if (!block) return;
    const DesignConfigBlockOptional<P> overlaid =
        block->copyWithFontStyle(design.fontStyles).copyWithColorStyle(design.colorStyles);
    const DesignConfigBlock<P> full = DesignConfigBlock<P>::fromOptional(overlaid);
    for (const QString& key : full.schema().colorKeys)
        if (!full.color(key)) std::abort();
    for (const QString& key : full.schema().styleKeys)
        if (!full.style(key)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DesignConfig design;
    try {
        design = DesignConfig::fromJson(JsonReader::parseObject(bytes));
    } catch (const JsonReadError&) {
        return 0;
    }
    // What the program accepted once it must accept again.
    (void)DesignConfig::fromJson(design.toJsonObject());
    (void)design.isDefaultUpperCase();
    (void)design.getProductImageShape();
    complete(design.designConfigBasic, design);
    complete(design.designConfigClassic, design);
    complete(design.designConfigModern, design);
    return 0;
}
