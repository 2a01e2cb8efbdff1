// Any bytes give a build configuration or a JsonReadError, read as the packaged file
// and the back end's answer are read. Every text override answers or fails with a
// JsonReadError, and the design the configuration carries reads again from its own
// writing, as the design service reads it.
#include <cstdint>
#include <cstdlib>

#include "brand/build_config.h"

namespace {

void readDesignBack(const DesignConfig& design) {
    (void)DesignConfig::fromJson(design.toJsonObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BuildConfig config;
    try {
        config = BuildConfig::fromJson(JsonReader::parseObject(bytes));
    } catch (const JsonReadError&) {
        return 0;
    }
    for (auto it = config.textsModel.begin(); it != config.textsModel.end(); ++it) {
        try {
            (void)config.getTranslate(it.key());
        } catch (const JsonReadError&) {
        }
    }
    // What the program accepted once it must accept again.
    readDesignBack(config.generalConfig.config);
    for (const Localization& localization : config.localizations) {
        if (!localization.serverUrl.endsWith(QLatin1Char('/'))) std::abort();
        readDesignBack(localization.config);
        for (const Brand& brand : localization.brands) readDesignBack(brand.config);
    }
    (void)BuildConfig::fromJson(config.toJson().toJsonValue().toObject());
    return 0;
}
