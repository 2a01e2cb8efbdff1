#pragma once

#include <QList>
#include <QString>

#include "backend/models/text_item.h"

// A promotion name as written in the back office, broken into its runs: an empty code
// vanishes, "\n" and "/n" break lines, a leading promo code stands on a line of its own,
// only the first `maxLines` lines are kept (0 or less: all), then hidden parts, codes and
// colour marks are parsed.
QList<TextItem> promotionNameTextItems(const QString& name, int maxLines);
