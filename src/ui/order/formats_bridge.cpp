/*
 * Offers QML number and placeholder formatting by forwarding to ToolsMapper::fixed() and
 * fillPlaceholder(); it keeps no state.
 */
#include "ui/order/formats_bridge.h"

#include "support/text_provider.h"
#include "ui/order/tools_mapper.h"

QString FormatsBridge::counterText(double value, int decimals, const QString& prefix,
                                   const QString& suffix) {
    return prefix + ToolsMapper::fixed(value, decimals) + suffix;
}

QString FormatsBridge::fill(const QString& pattern, const QString& value) {
    return fillPlaceholder(pattern, value);
}
