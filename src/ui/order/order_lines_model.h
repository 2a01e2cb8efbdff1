#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "backend/models/app_context.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"

// The lines of the open order, one row per order line, ready to draw. A new context
// changes only the rows that differ: a line added at the end is one inserted row.
//
// Roles: name, quantityText ("" when the quantity is exactly 1), priceText, twoProducts,
// modifiers (list of {name, quantityText, priceText, hasPrice, priceColorKey}; for a
// simple line the line's and the product's own), products (two-product lines: list of
// {name, quantityText, priceText, modifiers}), hasModifiers, isFirst, isLast, dividerAfter,
// markKind ("added", "changed" or "") and markedAt (on the ChangeMarks clock).
// Every price cell is followed by `currencyText`; all price cells share a column as wide
// as the widest of `priceTexts` drawn in `priceFont` (`priceColumnWidth`, measured; the
// view keeps it 70 w at least).
class OrderLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by OrderViewModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString currencyText READ currencyText NOTIFY presentationChanged)
    Q_PROPERTY(QString widestPriceText READ widestPriceText NOTIFY priceTextsChanged)
    Q_PROPERTY(QFont priceFont READ priceFont WRITE setPriceFont NOTIFY priceFontChanged)
    // Every row's price cells bind to it: it changes only when the widest price's width does.
    Q_PROPERTY(qreal priceColumnWidth READ priceColumnWidth NOTIFY priceColumnWidthChanged)
    Q_PROPERTY(QStringList priceTexts READ priceTexts NOTIFY priceTextsChanged)
    // The soft fill of a marked row or figure: the accent over the page, faint enough for
    // every text of the row to keep its contrast.
    Q_PROPERTY(QColor markFill READ markFill NOTIFY markFillChanged)
    // Style and colour keys, per preset, resolved in QML through Design.fonts / Design.colors.
    Q_PROPERTY(QString nameStyleKey READ nameStyleKey CONSTANT)
    Q_PROPERTY(QString textColorKey READ textColorKey NOTIFY presentationChanged)
    Q_PROPERTY(QString figureStyleKey READ figureStyleKey NOTIFY presentationChanged)
    Q_PROPERTY(QString modifiersTitleKey READ modifiersTitleKey CONSTANT)
    Q_PROPERTY(
        QString modifiersTitleStyleKey READ modifiersTitleStyleKey NOTIFY presentationChanged)
    Q_PROPERTY(
        QString modifiersTitleColorKey READ modifiersTitleColorKey NOTIFY presentationChanged)
    Q_PROPERTY(
        QString modifiersDividerColorKey READ modifiersDividerColorKey NOTIFY presentationChanged)
    Q_PROPERTY(
        qreal modifiersDividerThickness READ modifiersDividerThickness NOTIFY presentationChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        QuantityTextRole,
        PriceTextRole,
        TwoProductsRole,
        ModifiersRole,
        ProductsRole,
        HasModifiersRole,
        IsFirstRole,
        IsLastRole,
        DividerAfterRole,
        MarkKindRole,
        MarkedAtRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString name, quantityText, priceText;
        bool twoProducts = false;
        QVariantList modifiers, products;
        bool isFirst = false, isLast = false;
        // Every price cell's text of the row, without the currency: what the column measures.
        QStringList priceTexts;
        QString markKind;
        qint64 markedAt = 0;
        bool operator==(const Row&) const = default;
    };

    explicit OrderLinesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // With `markChanges` (the same order went on), lines added or changed since the last
    // call are marked. Lines carry no id: a line is the same line when its product (and
    // second half's product) is the same at the same place, or found unused elsewhere.
    void setItems(const QList<OrderItem>& items, bool markChanges = false);
    void setPresentation(DesignPreset preset, bool upperCase, const QString& currencySign);

    const Row& row(int index) const { return _rows.at(index); }
    // Rows the model has room for; tests watch that a huge order gives its room back.
    qsizetype rowCapacity() const { return _rows.capacity(); }
    QString currencyText() const;
    QString widestPriceText() const { return _widestPriceText; }
    QFont priceFont() const { return _priceFont; }
    void setPriceFont(const QFont& font);
    qreal priceColumnWidth() const { return _priceColumnWidth; }
    QStringList priceTexts() const { return _priceTexts; }
    QColor markFill() const { return _markFill; }
    QString nameStyleKey() const { return QStringLiteral("small_2"); }
    QString textColorKey() const;
    QString figureStyleKey() const;
    QString modifiersTitleKey() const { return QStringLiteral("orderModifiersTitle"); }
    QString modifiersTitleStyleKey() const;
    QString modifiersTitleColorKey() const;
    // A text key as it reads on the page the lines are drawn on.
    QString onPage(const QString& textKey, TextTone tone = TextTone::regular) const;
    QString modifiersDividerColorKey() const;
    qreal modifiersDividerThickness() const;

    // The dish name without its bracketed parts: "Pizza [30 cm] Margherita" → "Pizza Margherita".
    static QString productName(const QString& name);

signals:
    void countChanged();
    void presentationChanged();
    void priceTextsChanged();
    void priceFontChanged();
    void priceColumnWidthChanged();
    void markFillChanged();

private:
    // Figures already formatted in this context, by value.
    using FormattedPrices = QHash<Decimal, QString>;
    static QString priceText(const Decimal& value, FormattedPrices& formatted);
    static QString quantityText(const Decimal& quantity, FormattedPrices& formatted);
    // Each adds the price cells it makes to `priceTexts`.
    Row makeRow(const OrderItem& item, int index, int count, FormattedPrices& formatted) const;
    QVariantMap makeProduct(const ProductItem& product, QStringList& priceTexts,
                            FormattedPrices& formatted) const;
    QVariantList makeModifiers(const QList<ModifierItem>& modifiers, QStringList& priceTexts,
                               FormattedPrices& formatted) const;
    QString casedName(const QString& name) const;
    void rebuild(bool markChanges = false);
    void updateMarkFill();
    void updatePriceTexts();

    QList<OrderItem> _items;
    QList<Row> _rows;
    // The lines `_rows` were made from; empty when the rows must all be made anew.
    QList<OrderItem> _builtItems;
    DesignPreset _preset = DesignPreset::basic;
    bool _upperCase = false;
    QString _currencySign;
    QString _widestPriceText;
    QFont _priceFont;
    QString _freePriceColorKey, _chargedPriceColorKey;
    qreal _priceColumnWidth = 0;
    // Drawn widths in `_priceFont`: a context measures only the prices it brings new.
    mutable QHash<QString, qreal> _priceWidths;
    QStringList _priceTexts;
    QColor _markFill;
};
