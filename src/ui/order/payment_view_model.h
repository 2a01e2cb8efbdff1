#pragma once

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <memory>

#include "backend/models/app_context.h"
#include "ui/controls/design_preset.h"

class ContextWatcher;

// The payment card over the home screen: shown while the POS is on its payment screen or
// the order is paid; asks to pay, then thanks the guest and names the points credited.
// Sizes are design units (gaps scale by Scale.h). Texts: Texts.caps(titleTextKey);
// the message is Formats.fill(Texts.text(messageTextKey), messageName).
class PaymentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString preset READ preset WRITE setPreset NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool paid READ paid NOTIFY changed)
    Q_PROPERTY(bool showPoints READ showPoints NOTIFY changed)
    Q_PROPERTY(QString titleTextKey READ titleTextKey NOTIFY changed)
    Q_PROPERTY(QString messageTextKey READ messageTextKey NOTIFY changed)
    Q_PROPERTY(QString messageName READ messageName NOTIFY changed)
    Q_PROPERTY(int pointsEarned READ pointsEarned NOTIFY changed)
    Q_PROPERTY(QString pointsFigureText READ pointsFigureText NOTIFY changed)  // "+50"
    // The lower-cased plural word; empty until the translations wire ToolsMapper::setPluralBonus.
    Q_PROPERTY(QString pointsWord READ pointsWord NOTIFY changed)
    Q_PROPERTY(qreal pointsSizeFactor READ pointsSizeFactor CONSTANT)  // × the message size
    Q_PROPERTY(int titleGap READ titleGap NOTIFY changed)
    Q_PROPERTY(int iconGap READ iconGap NOTIFY changed)

    Q_PROPERTY(QString scrimColorKey READ scrimColorKey NOTIFY changed)
    Q_PROPERTY(int scrimAlpha READ scrimAlpha NOTIFY changed)  // of 255
    Q_PROPERTY(QString cardColorKey READ cardColorKey NOTIFY changed)
    Q_PROPERTY(QString textColorKey READ textColorKey NOTIFY changed)  // title and message
    Q_PROPERTY(QString pointsColorKey READ pointsColorKey NOTIFY changed)
    Q_PROPERTY(QString iconColorKey READ iconColorKey CONSTANT)
    Q_PROPERTY(QString titleStyleKey READ titleStyleKey CONSTANT)
    // Basic draws the title at its font's own line height, the others as designed.
    Q_PROPERTY(bool titleKeepsDesignedLineHeight READ titleKeepsDesignedLineHeight NOTIFY changed)
    Q_PROPERTY(QString messageStyleKey READ messageStyleKey CONSTANT)
    // Weights drawn over the styles' own (QFont::Weight); 0 keeps the style's.
    Q_PROPERTY(int titleWeight READ titleWeight NOTIFY changed)
    Q_PROPERTY(int messageWeight READ messageWeight NOTIFY changed)

public:
    explicit PaymentViewModel(QObject* parent = nullptr);
    ~PaymentViewModel() override;

    QString preset() const { return _presetName; }
    void setPreset(const QString& preset);
    bool dark() const { return _dark; }
    void setDark(bool dark);

    bool shown() const { return _card.shown; }
    bool paid() const { return _card.paid; }
    bool showPoints() const;
    QString titleTextKey() const;
    QString messageTextKey() const;
    QString messageName() const;
    int pointsEarned() const { return int(_card.pointsEarned); }
    QString pointsFigureText() const;
    QString pointsWord() const;
    qreal pointsSizeFactor() const { return 24.0 / 20.0; }
    int titleGap() const { return showPoints() ? 18 : 10; }
    int iconGap() const { return showPoints() ? 26 : 40; }

    QString scrimColorKey() const;
    int scrimAlpha() const;
    QString cardColorKey() const;
    QString textColorKey() const;
    QString pointsColorKey() const;
    QString iconColorKey() const { return QStringLiteral("success"); }
    QString titleStyleKey() const { return QStringLiteral("name"); }
    bool titleKeepsDesignedLineHeight() const { return _preset != DesignPreset::basic; }
    QString messageStyleKey() const { return QStringLiteral("medium"); }
    int titleWeight() const { return _preset == DesignPreset::modern ? QFont::ExtraBold : 0; }
    int messageWeight() const { return _preset == DesignPreset::basic ? QFont::Medium : 0; }

    void refresh();

signals:
    void changed();

private:
    // What the card shows of the context: an order of hundreds of lines is not copied, and a
    // context that changes none of it changes nothing here.
    struct Card {
        bool shown = false;
        bool paid = false;
        qint64 pointsEarned = 0;
        std::optional<QString> clientName;
        bool operator==(const Card&) const = default;
    };

    std::unique_ptr<ContextWatcher> _watcher;
    Card _card;
    QString _presetName = QStringLiteral("basic");
    DesignPreset _preset = DesignPreset::basic;
    bool _dark = false;
};
