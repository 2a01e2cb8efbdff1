// Any bytes give a translation table or a TranslateFileError (not UTF-8); a line that
// is short of cells keys its missing languages to empty texts.
#include <cstdint>
#include <cstdlib>

#include "brand/translator_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ReadTranslateFileResult table = TranslatorService::read(bytes);
        for (const TranslateRow& row : table.rows) {
            if (row.key.isEmpty()) std::abort();
            for (const QString& language : row.missingLanguages)
                if (!row.texts.contains(language) || !row.texts.value(language).isEmpty())
                    std::abort();
        }
    } catch (const TranslateFileError&) {
    }
    return 0;
}
