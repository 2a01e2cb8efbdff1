#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <memory>

#include "backend/models/app_context.h"
#include "ui/controls/design_grounds.h"
#include "ui/controls/design_preset.h"

class ContextWatcher;

// The guest greeting at the top of the left panel: the client card (WidgetClient) when
// the order has a loyalty client, else the invitation card (WidgetAnonym). Follows the
// current context; QML binds preset / dark / upperCase from Design.
class GreetingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString preset READ preset WRITE setPreset NOTIFY presentationChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY presentationChanged)
    Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase NOTIFY presentationChanged)

    Q_PROPERTY(QString cardColorKey READ cardColorKey CONSTANT)
    // Texts on the card's ground; differ from the bare preset keys where those vanish on it.
    Q_PROPERTY(QString textColorKey READ textColorKey NOTIFY presentationChanged)
    Q_PROPERTY(QString messageColorKey READ messageColorKey NOTIFY presentationChanged)
    Q_PROPERTY(QString messageStyleKey READ messageStyleKey CONSTANT)

    // Client card.
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY changed)
    Q_PROPERTY(bool tall READ tall NOTIFY changed)  // 208 h, else 100 h
    Q_PROPERTY(QString greetingTextKey READ greetingTextKey CONSTANT)
    Q_PROPERTY(QString clientName READ clientName NOTIFY changed)
    Q_PROPERTY(bool showPoints READ showPoints NOTIFY changed)
    Q_PROPERTY(QString pointsTitleKey READ pointsTitleKey CONSTANT)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY changed)
    // The message: Texts.caps(messageTextKey) when that key is set, else `message`.
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString messageTextKey READ messageTextKey NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // Empty when there is no loadable photo: the view shows the placeholder.
    Q_PROPERTY(QUrl profileImageUrl READ profileImageUrl NOTIFY changed)

    // Invitation card.
    Q_PROPERTY(bool anonymousVisible READ anonymousVisible NOTIFY changed)
    Q_PROPERTY(QString anonymousGreeting READ anonymousGreeting NOTIFY changed)
    // Runs of the loyalty text: [{text, colorKey}], digits in "general", all in style "name".
    Q_PROPERTY(QVariantList loyaltySpans READ loyaltySpans NOTIFY changed)
    Q_PROPERTY(QString spanStyleKey READ spanStyleKey CONSTANT)
    // The same runs as one styled text in the active design's colours, for a text item that
    // fits its size to the card.
    Q_PROPERTY(QString loyaltyMarkup READ loyaltyMarkup NOTIFY changed)
    Q_PROPERTY(bool showQr READ showQr NOTIFY changed)
    Q_PROPERTY(QString qrData READ qrData NOTIFY changed)
    Q_PROPERTY(QString qrType READ qrType CONSTANT)

public:
    explicit GreetingViewModel(QObject* parent = nullptr);
    ~GreetingViewModel() override;

    QString preset() const { return _presetName; }
    void setPreset(const QString& preset);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    bool upperCase() const { return _upperCase; }
    void setUpperCase(bool upperCase);

    QString cardColorKey() const { return DesignGrounds::card(_preset); }
    QString textColorKey() const;
    QString messageColorKey() const;
    QString messageStyleKey() const { return QStringLiteral("medium"); }

    bool hasClient() const { return _order.client.has_value(); }
    bool tall() const;
    QString greetingTextKey() const { return QStringLiteral("profileGreeting"); }
    QString clientName() const;
    bool showPoints() const { return _order.loyalty.bonusEarnEnabled; }
    QString pointsTitleKey() const { return QStringLiteral("pluralBonusZero"); }
    QString pointsText() const;
    bool hasMessage() const;
    QString messageTextKey() const;
    QString message() const;
    QUrl profileImageUrl() const;

    bool anonymousVisible() const;
    QString anonymousGreeting() const;
    QString anonymousLoyaltyText() const;
    QVariantList loyaltySpans() const;
    QString loyaltyMarkup() const;
    QString spanStyleKey() const { return QStringLiteral("name"); }
    bool showQr() const { return !_order.loyalty.anonymousQrData.isEmpty(); }
    QString qrData() const { return _order.loyalty.anonymousQrData; }
    QString qrType() const { return QStringLiteral("qr"); }

    // The photo did not load: recorded for the rest of the run, the placeholder shows.
    Q_INVOKABLE void reportProfileImageFailed();

    // Digit runs and the text between them, empty stretches dropped.
    static QStringList spans(const QString& text);

    void refresh();

signals:
    void changed();
    void presentationChanged();

private:
    QString caps(const QString& text) const { return _upperCase ? text.toUpper() : text; }
    bool showRecommendationsTitle() const;

    std::unique_ptr<ContextWatcher> _watcher;
    bool _hasContext = false;
    Order _order;
    QString _presetName = QStringLiteral("basic");
    DesignPreset _preset = DesignPreset::basic;
    bool _dark = false;
    bool _upperCase = true;
};
