#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QSizeF>
#include <QTimer>
#include <QVariantList>
#include <memory>

class EventBusSubscriber;

// The home screen's decisions: which picture the guest sees, service mode, and the
// retrying error alert of the link's start-up.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    Q_PROPERTY(bool paymentCardShown READ paymentCardShown NOTIFY changed)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY changed)
    Q_PROPERTY(bool hasPromoBar READ hasPromoBar NOTIFY changed)
    Q_PROPERTY(bool serviceMode READ serviceMode NOTIFY serviceModeChanged)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(bool isWideScreen READ isWideScreen WRITE setWideScreen NOTIFY changed)
    // The idle picture's greeting slides still to show: [{address, source}], `source` the
    // loadable URL or empty when the address can never load.
    Q_PROPERTY(QVariantList greetingImages READ greetingImages NOTIFY changed)

public:
    static constexpr int serviceModeMs = 5000;

    explicit HomeViewModel(QObject* parent = nullptr);
    ~HomeViewModel() override;

    // "idle" or "order".
    QString picture() const { return _picture; }
    bool paymentCardShown() const { return _paymentCardShown; }
    bool hasClient() const { return _hasClient; }
    bool hasPromoBar() const { return _hasPromoBar; }
    bool serviceMode() const { return _serviceMode; }
    QSizeF viewSize() const { return _viewSize; }
    void setViewSize(QSizeF size);
    bool isWideScreen() const { return _isWideScreen; }
    void setWideScreen(bool wide);

    // Shows the outcome of the link's first start-up; the view calls it once it is built.
    Q_INVOKABLE void start();
    Q_INVOKABLE void onDoubleTap();
    // What the screen shows support staff through its debug button (a DebugPayload).
    Q_INVOKABLE QVariant debugPayload() const;
    QVariantList greetingImages() const { return _greetingImages; }
    // A slide did not load: it leaves the show for the rest of the run.
    Q_INVOKABLE void reportGreetingImageFailed(const QString& address);

    // Shows the outcome of the link's start-up (its first run, or a new one `again`) and a
    // retrying alert when it failed.
    QCoro::Task<void> checkConfig(bool again);

signals:
    void changed();
    void serviceModeChanged();
    void viewSizeChanged();

private:
    void rebuild();

    QString _picture = QStringLiteral("order");
    bool _paymentCardShown = false;
    bool _hasClient = false;
    bool _hasPromoBar = false;
    bool _serviceMode = false;
    bool _isWideScreen = true;
    bool _started = false;
    QSizeF _viewSize;
    QVariantList _greetingImages;
    QTimer _serviceModeTimer;
    std::shared_ptr<EventBusSubscriber> _designSubscription;
    std::shared_ptr<EventBusSubscriber> _contextSubscription;
};
