/*
 * Turns order lines into drawable rows and brings the shown list up to date with few row signals.
 * A new order or a new look leads to rebuild, which settles the colour keys, reuses the rows of
 * unchanged lines, makes and marks the others, then signals the stretch that differs from the rows
 * on show. The price column is measured last, from texts the rows collected. Between calls the
 * built lines are either empty or match the rows one to one, so clearing them forces fresh rows
 * while the old ones stay for comparison.
 */
#include "ui/order/order_lines_model.h"

#include "backend/json/display_text.h"
#include "ui/controls/design_grounds.h"

#include <QFontMetricsF>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "ui/order/change_marks.h"
#include "ui/order/tools_mapper_decimal.h"

namespace {

bool isOne(const Decimal& value) {
    return value == Decimal::fromInteger(1);
}

// Whether two lines show the same: names and the figures a row is made of.
bool sameModifiers(const QList<ModifierItem>& a, const QList<ModifierItem>& b) {
    // With both end iterators given, lists of different length compare unequal. Order counts: the
    // same modifiers in another order make a different line.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ModifierItem& x, const ModifierItem& y) {
                          return x.name == y.name && x.quantity == y.quantity && x.cost == y.cost;
                      });
}

bool sameProduct(const ProductItem& a, const ProductItem& b) {
    return a.name == b.name && a.quantity == b.quantity && a.cost == b.cost &&
           sameModifiers(a.modifiers, b.modifiers);
}

// The same dish, whatever its figures: how a line is recognised across contexts.
bool sameDish(const OrderItem& a, const OrderItem& b) {
    // Raw names are compared, so two sizes written in brackets are different dishes even though
    // both show the same name. A line with a second half does not match one without.
    return a.primary.name == b.primary.name && a.secondary.has_value() == b.secondary.has_value() &&
           (!a.secondary || a.secondary->name == b.secondary->name);
}

bool sameLine(const OrderItem& a, const OrderItem& b) {
    // Rows are reused on the strength of this test, so it has to cover every order field makeRow
    // reads; one left out would leave an outdated row on screen. Equal has_value() on both sides
    // comes first, which makes both dereferences valid.
    return sameProduct(a.primary, b.primary) &&
           a.secondary.has_value() == b.secondary.has_value() &&
           (!a.secondary || sameProduct(*a.secondary, *b.secondary)) &&
           sameModifiers(a.modifiers, b.modifiers);
}

}  // namespace

OrderLinesModel::OrderLinesModel(QObject* parent) : QAbstractListModel(parent) {}

int OrderLinesModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = _rows.at(index.row());
    switch (role) {
        case NameRole:
            return row.name;
        case QuantityTextRole:
            return row.quantityText;
        case PriceTextRole:
            return row.priceText;
        case TwoProductsRole:
            return row.twoProducts;
        case ModifiersRole:
            return row.modifiers;
        case ProductsRole:
            return row.products;
        case HasModifiersRole:
            return !row.modifiers.isEmpty();
        case IsFirstRole:
            return row.isFirst;
        case IsLastRole:
            return row.isLast;
        case DividerAfterRole:
            return !row.isLast;
        case MarkKindRole:
            return row.markKind;
        case MarkedAtRole:
            return row.markedAt;
        default:
            return {};
    }
}

QHash<int, QByteArray> OrderLinesModel::roleNames() const {
    return {
        {NameRole, "name"},
        {QuantityTextRole, "quantityText"},
        {PriceTextRole, "priceText"},
        {TwoProductsRole, "twoProducts"},
        {ModifiersRole, "modifiers"},
        {ProductsRole, "products"},
        {HasModifiersRole, "hasModifiers"},
        {IsFirstRole, "isFirst"},
        {IsLastRole, "isLast"},
        {DividerAfterRole, "dividerAfter"},
        {MarkKindRole, "markKind"},
        {MarkedAtRole, "markedAt"},
    };
}

QString OrderLinesModel::productName(const QString& name) {
    if (!name.contains(QLatin1Char('['))) return name.trimmed();
    // A removed bracketed part leaves one blank, so the words around it stay apart.
    static const QRegularExpression brackets(QStringLiteral("(\\s*\\[[^\\]]*\\]\\s*)+"));
    // One match takes a whole run of bracketed parts with the blanks around it: "Pizza [30 cm]
    // [thin] Margherita" becomes "Pizza Margherita". A "[" without its "]" does not match and
    // stays; a name made of brackets alone ends up empty.
    QString result = name;
    result.replace(brackets, QStringLiteral(" "));
    return result.trimmed();
}

QString OrderLinesModel::casedName(const QString& name) const {
    // A name shows on four lines at the most, then it is elided.
    const QString shown = shownPart(name, 4 * charactersPerShownLine);
    return _upperCase ? shown.toUpper() : shown;
}

// Quantities go through here too and share the cache with prices, since both are formatted alike.
// The cached text carries neither sign nor currency; callers add those to their own copy.
QString OrderLinesModel::priceText(const Decimal& value, FormattedPrices& formatted) {
    // Lines of one order share most of their figures: each is formatted once per context.
    auto it = formatted.constFind(value);
    if (it == formatted.constEnd())
        it = formatted.insert(value, ToolsMapperDecimal::roundPrice_optionalDot(value));
    return *it;
}

QVariantList OrderLinesModel::makeModifiers(const QList<ModifierItem>& modifiers,
                                            QStringList& priceTexts,
                                            FormattedPrices& formatted) const {
    QVariantList list;
    list.reserve(modifiers.size());
    for (const ModifierItem& modifier : modifiers) {
        // The quantity, not the cost, decides whether there are figures at all: quantity 2 at cost
        // 0 still shows a price, without the plus and in the free colour, while quantity 0 shows
        // the name alone.
        const bool hasPrice = modifier.quantity.sign() > 0;
        const bool charged = modifier.cost.sign() > 0;
        QString price;
        if (hasPrice) {
            price = priceText(modifier.cost, formatted);
            // The sign goes on a copy, so a product of the same cost still gets the bare figure
            // from the cache. It is added before the text is collected, because the column must be
            // wide enough for the sign too.
            if (charged) price.prepend(QStringLiteral("+ "));
            priceTexts.append(price);
        }
        list.append(QVariantMap{
            {QStringLiteral("name"), casedName(modifier.name)},
            {QStringLiteral("hasPrice"), hasPrice},
            {QStringLiteral("quantityText"),
             hasPrice ? priceText(modifier.quantity, formatted) : QString()},
            {QStringLiteral("priceText"), price},
            {QStringLiteral("priceColorKey"), _preset == DesignPreset::basic || !charged
                                                  ? _freePriceColorKey
                                                  : _chargedPriceColorKey},
        });
    }
    return list;
}

QString OrderLinesModel::quantityText(const Decimal& quantity, FormattedPrices& formatted) {
    return isOne(quantity) ? QString() : priceText(quantity, formatted);
}

QVariantMap OrderLinesModel::makeProduct(const ProductItem& product, QStringList& priceTexts,
                                         FormattedPrices& formatted) const {
    const QString price = priceText(product.cost, formatted);
    priceTexts.append(price);
    return {
        {QStringLiteral("name"), casedName(productName(product.name))},
        {QStringLiteral("quantityText"), quantityText(product.quantity, formatted)},
        {QStringLiteral("priceText"), price},
        {QStringLiteral("modifiers"), makeModifiers(product.modifiers, priceTexts, formatted)},
    };
}

OrderLinesModel::Row OrderLinesModel::makeRow(const OrderItem& item, int index, int count,
                                              FormattedPrices& formatted) const {
    Row row;
    row.isFirst = index == 0;
    row.isLast = index == count - 1;
    // A second half that is present but empty counts as none, and the line is drawn as a simple
    // one.
    row.twoProducts = item.secondary && !item.secondary->isEmpty();
    row.name = casedName(productName(item.primary.name));
    if (row.twoProducts) {
        // The first row names the dish; both halves follow with their own figures.
        row.modifiers = makeModifiers(item.modifiers, row.priceTexts, formatted);
        // The row's own quantity and price stay empty here, and each half keeps its own modifiers;
        // only the line's modifiers belong to the row.
        row.products = {makeProduct(item.primary, row.priceTexts, formatted),
                        makeProduct(*item.secondary, row.priceTexts, formatted)};
        return row;
    }
    row.quantityText = quantityText(item.primary.quantity, formatted);
    row.priceText = priceText(item.primary.cost, formatted);
    row.priceTexts.append(row.priceText);
    row.modifiers =
        makeModifiers(item.modifiers + item.primary.modifiers, row.priceTexts, formatted);
    return row;
}

void OrderLinesModel::setItems(const QList<OrderItem>& items, bool markChanges) {
    _items = items;
    rebuild(markChanges);
}

void OrderLinesModel::setPresentation(DesignPreset preset, bool upperCase,
                                      const QString& currencySign) {
    if (preset == _preset && upperCase == _upperCase && currencySign == _currencySign) return;
    _preset = preset;
    _upperCase = upperCase;
    _currencySign = currencySign;
    // Letter case and colour keys are baked into the rows, so none can be reused. The rows
    // themselves stay, and rebuild signals just those that come out different.
    _builtItems.clear();
    emit presentationChanged();
    rebuild();
}

void OrderLinesModel::rebuild(bool markChanges) {
    // Once per context: every modifier takes one of the two.
    const QString freeKey = onPage(QStringLiteral("dark_1"), TextTone::faint);
    const QString chargedKey = onPage(QStringLiteral("tertiary"));
    if (freeKey != _freePriceColorKey || chargedKey != _chargedPriceColorKey) _builtItems.clear();
    _freePriceColorKey = freeKey;
    _chargedPriceColorKey = chargedKey;
    // Has to follow the two assignments above: the fill is checked against both price colours.
    updateMarkFill();
    // Rows made anew for the design mark nothing: nothing the cashier did changed.
    if (_builtItems.isEmpty()) markChanges = markChanges && _rows.isEmpty();

    // An update mostly adds or changes one line of many: the rows of the unchanged lines at
    // either end are kept, only the lines between are made anew.
    const int count = int(_items.size());
    const int built = int(_builtItems.size());
    int keptHead = 0;
    while (keptHead < built && keptHead < count &&
           sameLine(_builtItems.at(keptHead), _items.at(keptHead)))
        ++keptHead;
    // The bounds keep head and tail from claiming one line twice. Going from two equal lines to
    // three, the head takes both old ones, the tail gets none, and the third line is made anew.
    int keptTail = 0;
    while (keptTail < built - keptHead && keptTail < count - keptHead &&
           sameLine(_builtItems.at(built - 1 - keptTail), _items.at(count - 1 - keptTail)))
        ++keptTail;
    // The lines between: each is the old line at its place when the dish is the same, or
    // an unused old one shown the same (moved), or one of the same dish (changed); any
    // other is new. Long reorders are not searched: every line there counts as new.
    const int oldLines = built - keptHead - keptTail;
    // 200 old lines against 200 new ones are still searched, 201 against 200 are not. Above the
    // limit only the same-place test of markOf remains. The product is taken in 64 bits so that
    // long orders cannot overflow it.
    const bool search = qint64(oldLines) * (count - keptHead - keptTail) <= 40000;
    QList<bool> used(std::max(oldLines, 0), false);
    // One reading serves the whole update, so lines changed together fade together.
    const qint64 now = markChanges ? ChangeMarks::now() : 0;
    // Claims an old line for each new one, so it must run once per line. Exact matches are tried
    // before dish matches, so a moved line is not taken for a changed one: when Tea, Cake becomes
    // Cake, Tea, each finds its old self and neither is marked. Tea going from one to two is
    // "changed".
    const auto markOf = [&](int j) -> QString {
        const OrderItem& line = _items.at(keptHead + j);
        const auto old = [&](int k) -> const OrderItem& { return _builtItems.at(keptHead + k); };
        int match = j < oldLines && !used[j] && sameDish(old(j), line) ? j : -1;
        for (int k = 0; match < 0 && search && k < oldLines; ++k)
            if (!used[k] && sameLine(old(k), line)) match = k;
        for (int k = 0; match < 0 && search && k < oldLines; ++k)
            if (!used[k] && sameDish(old(k), line)) match = k;
        if (match < 0) return QStringLiteral("added");
        used[match] = true;
        return sameLine(old(match), line) ? QString() : QStringLiteral("changed");
    };
    QList<Row> rows;
    rows.reserve(count);
    FormattedPrices formatted;
    for (int i = 0; i < count; ++i) {
        // A kept tail row is found by its distance from the end: with 5 old lines and 6 new ones,
        // row 5 comes from old row 4. Kept rows bring their marks along, so a fade under way goes
        // on.
        Row row = i < keptHead            ? _rows.at(i)
                  : i >= count - keptTail ? _rows.at(built - (count - i))
                                          : makeRow(_items.at(i), i, count, formatted);
        if (markChanges && i >= keptHead && i < count - keptTail) {
            row.markKind = markOf(i - keptHead);
            row.markedAt = row.markKind.isEmpty() ? 0 : now;
        }
        // Set again for kept rows as well, since a line added or removed at an end changes which
        // row is first or last.
        row.isFirst = i == 0;
        row.isLast = i == count - 1;
        rows.append(std::move(row));
    }
    // Only now, because the matching above still reads the old lines.
    _builtItems = _items;

    // Only the stretch between the unchanged head and the unchanged tail is touched.
    const int oldCount = int(_rows.size());
    // This pass compares finished rows, not order lines, so it also catches changed flags and
    // marks. Adding a fourth, different line to three gives a head of 2: row 2 is no longer last
    // and is rewritten, then row 3 is inserted.
    int head = 0;
    while (head < oldCount && head < count && _rows.at(head) == rows.at(head)) ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < count - head &&
           _rows.at(oldCount - 1 - tail) == rows.at(count - 1 - tail))
        ++tail;
    const int oldMiddle = oldCount - head - tail;
    const int newMiddle = count - head - tail;
    const int replaced = qMin(oldMiddle, newMiddle);

    // The overlap is rewritten in place before rows are inserted or removed, so these positions
    // hold in both the old list and the new. Without a role list, dataChanged makes views read all
    // roles again.
    for (int i = 0; i < replaced; ++i) _rows[head + i] = rows.at(head + i);
    if (replaced > 0) emit dataChanged(index(head), index(head + replaced - 1));
    if (newMiddle > oldMiddle) {
        // Views must hear of the insertion before _rows grows, as rowCount reads its size. Both
        // ends of the range are inclusive.
        beginInsertRows({}, head + replaced, head + newMiddle - 1);
        for (int i = replaced; i < newMiddle; ++i) _rows.insert(head + i, rows.at(head + i));
        endInsertRows();
    } else if (oldMiddle > newMiddle) {
        // With head 2, three old rows and one new between the ends, row 2 is rewritten and rows 3
        // to 4 are removed.
        beginRemoveRows({}, head + replaced, head + oldMiddle - 1);
        _rows.remove(head + replaced, oldMiddle - newMiddle);
        endRemoveRows();
        // A huge order cut short would otherwise keep room for all its rows until the end.
        if (_rows.capacity() > 2 * _rows.size() + 64) _rows.squeeze();
    }
    if (oldCount != count) emit countChanged();
    // Runs even when no row changed, because the currency may have.
    updatePriceTexts();
}

void OrderLinesModel::updateMarkFill() {
    const QRgb page = activeColorOrBlack(DesignGrounds::page(_preset)).rgb();
    const QRgb accent =
        activeColorOrBlack(presetKey(_preset, "secondary", "general", "secondary")).rgb();
    const QList<QRgb> texts{activeColorOrBlack(textColorKey()).rgb(),
                            activeColorOrBlack(_freePriceColorKey).rgb(),
                            activeColorOrBlack(_chargedPriceColorKey).rgb()};
    // As strong as the texts on it allow, from a quarter of the accent down to a trace.
    QColor fill;
    // Tries the strongest fill first and stops at the first one that all three texts read well on.
    // If none passes, the fill of the last step, alpha 16, is what remains.
    for (int alpha = 64; alpha >= 16; alpha -= 8) {
        fill = QColor::fromRgb(page);
        // Mixes one channel into an opaque colour: a white page (255) under a black accent (0) at
        // alpha 64 gives 255 * 191 / 255 = 191.
        const auto blend = [alpha](int ground, int over) {
            return (over * alpha + ground * (255 - alpha)) / 255;
        };
        fill.setRgb(blend(qRed(page), qRed(accent)), blend(qGreen(page), qGreen(accent)),
                    blend(qBlue(page), qBlue(accent)));
        if (std::all_of(texts.begin(), texts.end(), [&fill](QRgb text) {
                return contrastRatio(text, fill.rgb()) >= minimumTextContrast;
            }))
            break;
    }
    if (fill == _markFill) return;
    _markFill = fill;
    emit markFillChanged();
}

void OrderLinesModel::updatePriceTexts() {
    const QString currency = currencyText();
    QStringList texts;
    // Orders of thousands of distinct prices stay linear; a price many lines share is
    // joined to the currency once.
    QSet<QString> seen;
    for (const Row& row : std::as_const(_rows)) {
        for (const QString& price : row.priceTexts) {
            if (seen.contains(price)) continue;
            seen.insert(price);
            texts.append(price + currency);
        }
    }
    QString widest;
    qreal widestWidth = 0;
    const QFontMetricsF metrics(_priceFont);
    for (const QString& text : std::as_const(texts)) {
        // Widths are stored under the text with its currency, so a new currency simply misses the
        // cache; only a new font makes stored widths wrong.
        auto width = _priceWidths.constFind(text);
        if (width == _priceWidths.constEnd())
            width = _priceWidths.insert(text, metrics.horizontalAdvance(text));
        // The first text is taken whatever its width, and a later one has to be strictly wider, so
        // equal widths keep the earlier text.
        if (widest.isEmpty() || *width > widestWidth) {
            widest = text;
            widestWidth = *width;
        }
    }
    // Texts of earlier orders are not kept for the whole run.
    if (_priceWidths.size() > 4 * std::max<qsizetype>(texts.size(), 64)) {
        // With 10 texts the cache may hold 256 widths, with 100 texts 400. Past that only the
        // current texts are carried over, all of them measured just above.
        QHash<QString, qreal> kept;
        for (const QString& text : std::as_const(texts))
            kept.insert(text, _priceWidths.value(text));
        _priceWidths.swap(kept);
    }
    if (texts != _priceTexts || widest != _widestPriceText) {
        _priceTexts = texts;
        _widestPriceText = widest;
        emit priceTextsChanged();
    }
    // qFuzzyCompare is relative and does not work against 0, which is the width of an empty order;
    // adding 1 to both sides keeps the comparison meaningful.
    if (!qFuzzyCompare(widestWidth + 1, _priceColumnWidth + 1)) {
        _priceColumnWidth = widestWidth;
        emit priceColumnWidthChanged();
    }
}

void OrderLinesModel::setPriceFont(const QFont& font) {
    if (font == _priceFont) return;
    _priceFont = font;
    // Has to come before the measuring below, which would otherwise find widths of the old font.
    // Rows hold no font and stay as they are.
    _priceWidths.clear();
    emit priceFontChanged();
    updatePriceTexts();
}

QString OrderLinesModel::currencyText() const {
    return ToolsMapperDecimal::currencySuffix(_currencySign, _upperCase);
}

QString OrderLinesModel::onPage(const QString& textKey, TextTone tone) const {
    return readableKey(textKey, DesignGrounds::page(_preset), _preset, tone);
}

QString OrderLinesModel::textColorKey() const {
    return onPage(presetKey(_preset, "basic_3", "basic_1", "basic_3"));
}

QString OrderLinesModel::figureStyleKey() const {
    return presetKey(_preset, "g_small_2", "small_2", "small_2");
}

QString OrderLinesModel::modifiersTitleStyleKey() const {
    return presetKey(_preset, "g_small_2", "small", "small");
}

QString OrderLinesModel::modifiersTitleColorKey() const {
    return onPage(presetKey(_preset, "dark_1", "dark_1", "basic_3"), TextTone::faint);
}

QString OrderLinesModel::modifiersDividerColorKey() const {
    // Used as it is, without onPage, which adapts text keys to the page.
    return presetKey(_preset, "basic_2", "secondary", "basic_3");
}

qreal OrderLinesModel::modifiersDividerThickness() const {
    // All three values are written as doubles because presetPick deduces a single type from them.
    return presetPick(_preset, 1.0, 1.5, 1.0);
}
