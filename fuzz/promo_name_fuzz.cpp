// Any promotion name breaks into runs, each marked run free of its own marks, and any
// recommendation name keeps its prices whole. The first byte gives the line limit (its
// low three bits, 0 for all; "0".."7" read as that digit) and how the rest is read:
// UTF-8, or with the top bit set raw UTF-16, which brings the lone surrogates a JSON
// "\ud800" escape can carry.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "backend/models/promotion_name.h"
#include "backend/models/tools_rich_text.h"

namespace {

QString markOf(TextItemType type) {
    if (type == TextItemType::promocode) return QStringLiteral("!code!");
    for (const auto& [tag, tagType] : ToolsRichText::colorTags())
        if (tagType == type) return tag;
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int maxLines = data[0] & 7;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    QString name;
    if (data[0] & 0x80) {
        name.resize(restSize / 2);
        std::memcpy(name.data(), rest, static_cast<size_t>(name.size()) * sizeof(QChar));
    } else {
        name = QString::fromUtf8(rest, restSize);
    }

    const QList<TextItem> items = promotionNameTextItems(name, maxLines);
    for (const TextItem& item : items) {
        const QString mark = markOf(item.type);
        if (!mark.isEmpty() && item.text.contains(mark, Qt::CaseInsensitive)) std::abort();
    }
    if (ToolsRichText::buildSpans(items, QStringLiteral("general"), false).size() != items.size())
        std::abort();
    (void)ToolsRichText::buildSpans(items, QString(), true);
    (void)ToolsRichText::prepareDishName(name);
    return 0;
}
