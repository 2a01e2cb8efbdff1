#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class EventBusSubscriber;

// What an alert says and does; built by the caller, shown by AlertPresenter.
struct AlertParams {
    QString title;
    std::optional<QString> message;
    QString debugMessage;
    std::optional<QString> buttonText;
    std::function<void()> onButtonTap;
    std::optional<QString> onButtonTapResult;
    bool isError = false;
    std::optional<QString> secondaryButtonText;
    std::optional<int> autoTapButtonAfterMs;

    // The bootstrap's alert: presses its own button every 10 s until the link works.
    static AlertParams errorRetry(const QString& message, std::function<void()> retry);
    // A question: the main button accepts (the text "true"), "Отмена" beside it does not.
    static AlertParams confirm(QString title, QString message, QString acceptText);
    // Closed with the text "true"; the close icon's boolean true is not an acceptance.
    static bool isAccepted(const QVariant& result);
};

// One shown alert: the countdown, its own closing and the buttons' actions. The view
// only draws these properties and forwards presses.
class AlertState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    Q_PROPERTY(QString debugMessage READ debugMessage CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(bool isError READ isError CONSTANT)
    Q_PROPERTY(QString secondaryButtonText READ secondaryButtonText CONSTANT)
    Q_PROPERTY(bool hasSecondaryButton READ hasSecondaryButton CONSTANT)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)

public:
    explicit AlertState(AlertParams params, QObject* parent = nullptr);
    ~AlertState() override;

    QString title() const { return _params.title; }
    QString message() const { return _params.message.value_or(QString()); }
    bool hasMessage() const { return _params.message.has_value(); }
    QString debugMessage() const { return _params.debugMessage; }
    QString buttonText() const;
    bool isError() const { return _params.isError; }
    QString secondaryButtonText() const { return _params.secondaryButtonText.value_or(QString()); }
    bool hasSecondaryButton() const { return _params.secondaryButtonText.has_value(); }
    // Empty while no countdown runs.
    QString countdownText() const;
    std::optional<int> remainingSeconds() const { return _remainingSeconds; }
    void setRouteId(int routeId) { _routeId = routeId; }

    Q_INVOKABLE void onButtonTap();
    Q_INVOKABLE void onSecondaryButtonClicked();
    // The route went away by other means (cancel, background); stops everything.
    void onClosed();

    static QString formatAutoTapCountdown(int seconds);

signals:
    void countdownChanged();

private:
    void startAutoTapTimer();
    void onTick();
    void dismissIfOperational();
    void stopCountdown();
    void closeRoute(const QVariant& result);

    AlertParams _params;
    int _routeId = 0;
    bool _shown = true;
    std::optional<int> _remainingSeconds;
    QTimer _autoTapTimer;
    std::shared_ptr<EventBusSubscriber> _contextSubscription;
};
