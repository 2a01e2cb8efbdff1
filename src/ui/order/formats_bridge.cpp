#include "ui/order/formats_bridge.h"

#include "ui/order/tools_mapper.h"

QString FormatsBridge::counterText(double value, int decimals, const QString& prefix,
                                   const QString& suffix) {
    return prefix + ToolsMapper::fixed(value, decimals) + suffix;
}

QString FormatsBridge::fill(const QString& pattern, const QString& value) {
    QString result = pattern;
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0) result.replace(at, 2, value);
    return result;
}
