/*
 * Decides what the home screen shows and reports how the link's start-up went. Design and context
 * events, a new view size, a new screen width class and a failed slide all lead to rebuild(),
 * which derives the picture and its flags afresh from ServiceAppContext and emits changed. Service
 * mode runs apart from that, on a single-shot timer. start() takes effect once and launches
 * checkConfig(), which may open the connect dialog or an alert whose retry runs checkConfig()
 * again.
 */
#include "ui/home/home_view_model.h"

#include <QPointer>

#include "brand/service_tavlen_debug.h"
#include "link/link_bootstrap.h"
#include "link/service_app_context.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "support/tools/debug_payload.h"
#include "ui/controls/remote_images.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/dialogs/connect_dialog.h"

namespace {

QString sizeText(qreal value) {
    // Whole sizes still show their fraction, as 1920.0.
    QString text = QString::number(value, 'g', 12);
    // 1920 becomes "1920.0" and 1080.5 stays as it is; a number in exponent form is left alone,
    // since ".0" after the exponent would garble it.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

HomeViewModel::HomeViewModel(QObject* parent) : QObject(parent) {
    auto bus = di.get<ToolsEventBus>();
    _designSubscription =
        bus->subscribe<EventDesignUpdate>([this](const EventDesignUpdate&) { rebuild(); });
    _contextSubscription = bus->subscribe<EventAppContextChanged>(
        [this](const EventAppContextChanged&) { rebuild(); });
    // A coarse timer may end service mode up to 5 % early.
    _serviceModeTimer.setTimerType(Qt::PreciseTimer);
    _serviceModeTimer.setSingleShot(true);
    _serviceModeTimer.setInterval(serviceModeMs);
    connect(&_serviceModeTimer, &QTimer::timeout, this, [this] {
        _serviceMode = false;
        emit serviceModeChanged();
    });
    // Fills the properties before the first event; the event bus and ServiceAppContext must
    // therefore be registered before this object is built.
    rebuild();
}

HomeViewModel::~HomeViewModel() {
    // The handlers capture a bare this, so they must be off the bus before the object goes.
    _designSubscription->unsubscribe();
    _contextSubscription->unsubscribe();
}

void HomeViewModel::setViewSize(QSizeF size) {
    if (size == _viewSize) return;
    _viewSize = size;
    emit viewSizeChanged();
    // The size plays no part in choosing the picture; this run gets the new size into the log
    // while the order picture is up.
    rebuild();
}

void HomeViewModel::setWideScreen(bool wide) {
    if (wide == _isWideScreen) return;
    _isWideScreen = wide;
    rebuild();
}

void HomeViewModel::rebuild() {
    const auto store = di.get<ServiceAppContext>();
    const auto& context = store->context();
    const QStringList slides = store->getGreetingPromoImages();
    // Without slides the order picture stays, even when no order is open.
    const bool idle = context && context->orderOpened != true && !slides.isEmpty();
    // Cleared ahead of the choice, so the order picture leaves no slides behind.
    _greetingImages.clear();
    if (idle) {
        for (const QString& address : slides)
            _greetingImages.append(
                QVariantMap{{QStringLiteral("address"), address},
                            {QStringLiteral("source"), remoteImageUrl(address)}});
        _picture = QStringLiteral("idle");
        _paymentCardShown = false;
    } else {
        // Null without a context or an order; each use below checks it first.
        const Order* order = context && context->order ? &*context->order : nullptr;
        _picture = QStringLiteral("order");
        _hasClient = order && order->client.has_value();
        // Promotions raise the bar even without an order, recommendations only through one.
        _hasPromoBar = !store->getPromotions().isEmpty() ||
                       (order && !order->loyalty.recommendations.isEmpty());
        // Logged once the view has a size; before its first layout there is none.
        if (_viewSize.width() > 0 && _viewSize.height() > 0)
            logI(QStringLiteral("ScreenParams isWideScreen[") +
                 (_isWideScreen ? QStringLiteral("true") : QStringLiteral("false")) +
                 QStringLiteral("] width[") + sizeText(_viewSize.width()) +
                 QStringLiteral("] height[") + sizeText(_viewSize.height()) + QLatin1Char(']'));
        _paymentCardShown = context && (context->isPaymentScreen() || (order && order->isPayed()));
    }
    emit changed();
}

void HomeViewModel::reportGreetingImageFailed(const QString& address) {
    const auto store = di.get<ServiceAppContext>();
    // A repeated report of the same address stops here, without another log line or rebuild.
    if (store->isFailedImageUrl(address)) return;
    logE(QStringLiteral("Failed show ") + address);
    store->addFailedImageUrl(address);
    // Reads the slide list again; if it comes back empty, the picture turns from "idle" to
    // "order".
    rebuild();
}

void HomeViewModel::start() {
    if (_started) return;
    _started = true;
    // Every start begins with debug mode off.
    di.get<ServiceTavlenDebug>()->setDebugEnabled(false);
    // Detached, so the view's call returns while the start-up is still awaited.
    runDetached(checkConfig(false));
}

QVariant HomeViewModel::debugPayload() const {
    DebugPayload payload(QStringLiteral("ScreenHome"));
    const auto terminals = di.get<ServiceTerminals>();
    payload.put(QStringLiteral("terminalId"), terminals->terminalId());
    // Stays null when there is no connect answer or it carries no configuration.
    QJsonValue config;
    if (const auto& connect = terminals->connectData(); connect && connect->config.data) {
        // A copy, so that dropping the PIN from what the debug screen shows leaves the stored
        // configuration able to ask for it.
        TerminalConfigData data = *connect->config.data;
        data.settings_pin.reset();
        config = data.toJson().toJsonValue();
    }
    payload.put(QStringLiteral("config"), config);
    const auto& context = di.get<ServiceAppContext>()->context();
    payload.put(QStringLiteral("context"),
                context ? context->toJson().toJsonValue() : QJsonValue());
    const auto& launch = di.get<ServicePayloads>()->launchData;
    payload.put(QStringLiteral("startPayloadData"),
                launch ? launch->toJson().toJsonValue() : QJsonValue());
    return QVariant::fromValue(payload);
}

void HomeViewModel::onDoubleTap() {
    _serviceMode = !_serviceMode;
    // Stopped in both directions: if a second double tap ends service mode after 2 s, the old
    // timeout must not fire 3 s later; turning it on again gets the full 5 s.
    _serviceModeTimer.stop();
    if (_serviceMode) _serviceModeTimer.start();
    emit serviceModeChanged();
}

QCoro::Task<void> HomeViewModel::checkConfig(bool again) {
    // Taken before the first wait, because the view model may be destroyed while the coroutine is
    // suspended; members may be touched after a wait only once self has been checked.
    const QPointer<HomeViewModel> self(this);
    const auto bootstrap = di.get<LinkBootstrap>();
    LinkBootstrap::Result result;
    if (again)
        result = co_await bootstrap->run();
    else
        result = co_await bootstrap->firstOutcome();
    if (!self) co_return;
    // Retrying cannot help a terminal that was never paired, so it gets the connect dialog instead
    // of the alert.
    if (result.outcome == LinkBootstrap::Outcome::noPairing) {
        co_await ConnectDialog::show(false);
        co_return;
    }
    // Any other outcome needs nothing from the guest and ends here without a dialog.
    if (result.outcome != LinkBootstrap::Outcome::failed) co_return;
    // Runs when the alert's button is pressed, possibly after this object is gone, hence the
    // guarded pointer. Each retry is a new bootstrap run, and another failure shows a new alert,
    // so the cycle lasts until the outcome is no longer failed.
    auto retry = [self] {
        if (self) runDetached(self->checkConfig(true));
    };
    AlertParams params = AlertParams::errorRetry(result.errorText, retry);
    co_await di.get<AlertPresenter>()->show(std::move(params), false);
}
