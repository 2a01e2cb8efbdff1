/*
 * Builds the list of pictures from one bundled JSON resource, making variants of a single base
 * order so that pictures differ only in what they are meant to show. Contexts are plain JSON
 * values, and changing a copy leaves the base as it was. Dialogs are stored as callbacks that run
 * much later, when the preview reaches their picture, so they own all they need. Some of them
 * change the shared pairing, which makes the order of the list matter.
 */
#include "sample_pictures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "backend/models/terminal_models.h"
#include "link/service_payloads.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/dialogs/connect_dialog.h"
#include "ui/dialogs/settings_pin_dialog.h"
#include "ui/dialogs/status_dialog.h"

namespace {

// Read and parsed anew on each call. If the resource is missing or is not valid JSON, the result
// is an empty object and each lookup in it gives an empty value.
QJsonObject samples() {
    QFile file(QStringLiteral(":/preview/contexts.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The sample order with `change` made to its order part.
QJsonObject withOrder(const QJsonObject& context,
                      const std::function<void(QJsonObject& order, QJsonObject& loyalty)>& change) {
    QJsonObject result = context;
    QJsonObject order = result.value(QStringLiteral("order")).toObject();
    QJsonObject loyalty = order.value(QStringLiteral("loyalty")).toObject();
    change(order, loyalty);
    // toObject() handed out copies, so both must be written back, loyalty into order first and
    // then order into the result; the other way round the change to loyalty would be lost. An
    // order without loyalty comes out with an empty one, and a "loyalty" that `change` puts
    // directly into `order` is overwritten here.
    order.insert(QStringLiteral("loyalty"), loyalty);
    result.insert(QStringLiteral("order"), order);
    return result;
}

// Stops at the end of a shorter array: asking for 4 of 3 gives 3.
QJsonArray firstOf(const QJsonArray& array, qsizetype count) {
    QJsonArray part;
    for (qsizetype i = 0; i < count && i < array.size(); ++i) part.append(array.at(i));
    return part;
}

}  // namespace

// Needed twice: runPreview() sets it before the screen opens, and "14-status" sets it again after
// "12-connect" has cleared it.
RootPayload samplePairing() {
    RootPayload root;
    root.seconds_left = 1;
    root.payload = PayloadData::fromJson(samples().value(QStringLiteral("pairing")).toObject());
    return root;
}

// The names become file names and contact sheet columns, so they must be unique and valid in a
// path.
QList<SamplePicture> samplePictures() {
    const QJsonObject all = samples();
    const QJsonObject order = all.value(QStringLiteral("order")).toObject();
    const QJsonValue client = all.value(QStringLiteral("client"));
    const QJsonArray promotions = all.value(QStringLiteral("promotions")).toArray();
    const QJsonArray recommendations = all.value(QStringLiteral("recommendations")).toArray();
    const QJsonValue linesBefore = all.value(QStringLiteral("linesBefore"));
    const QJsonValue qrData = all.value(QStringLiteral("anonymousQrData"));
    const QString retryError = all.value(QStringLiteral("retryError")).toString();
    const QString pin = all.value(QStringLiteral("settingsPin")).toString();
    const RootPayload pairing = samplePairing();

    const QJsonObject withClient =
        withOrder(order, [&](QJsonObject& o, QJsonObject&) { o.insert("client", client); });
    // The screen name sits beside the order and not inside it, so withOrder() is no help here. The
    // context is taken by value, which leaves the caller's untouched.
    const auto onScreen = [](const QString& screen, QJsonObject context) {
        context.insert(QStringLiteral("currentIikoScreen"), screen);
        return context;
    };
    // The dialogs open over the client's order, as staff would meet them.
    const auto dialog = [&](const QString& name, std::function<void()> open) {
        // contextBefore stays empty on purpose: runPreview() calls the opener only for pictures
        // without one.
        return SamplePicture{name, withClient, {}, std::move(open)};
    };
    // The fields are name, context, contextBefore and openDialog. "03-order-changed" is the one
    // entry with a contextBefore: the same order with its earlier lines, so that going to `order`
    // is a change the screen can mark.
    return {
        {"01-idle", all.value(QStringLiteral("idle")).toObject(), {}, {}},
        {"02-order", order, {}, {}},
        {"03-order-changed",
         order,
         withOrder(order,
                   [&](QJsonObject& o, QJsonObject&) { o.insert("orderItems", linesBefore); }),
         {}},
        {"04-client", withClient, {}, {}},
        {"05-anonymous-qr",
         withOrder(order,
                   [&](QJsonObject&, QJsonObject& l) { l.insert("anonymousQrData", qrData); }),
         {},
         {}},
        {"06-promotions",
         withOrder(withClient,
                   [&](QJsonObject&, QJsonObject& l) { l.insert("promotions", promotions); }),
         {},
         {}},
        {"07-recommendation",
         withOrder(order,
                   [&](QJsonObject&, QJsonObject& l) {
                       // Starts from the order without a client, so the QR data and a single
                       // recommendation go out together; "08-recommendations" has the client and
                       // up to four.
                       l.insert("anonymousQrData", qrData);
                       l.insert("recommendations", firstOf(recommendations, 1));
                   }),
         {},
         {}},
        {"08-recommendations",
         withOrder(withClient,
                   [&](QJsonObject&, QJsonObject& l) {
                       l.insert("recommendations", firstOf(recommendations, 4));
                   }),
         {},
         {}},
        {"09-payment", onScreen(QStringLiteral("OrderPayScreen"), withClient), {}, {}},
        {"10-paid",
         withOrder(withClient, [](QJsonObject& o, QJsonObject&) { o.insert("status", "Closed"); }),
         {},
         {}},
        dialog("11-retry-alert",
               [retryError] {
                   // The text is a parameter and not a capture, because the lambda object is gone
                   // once the coroutine first suspends, while parameters live on in its frame.
                   // Running it detached lets the opener return with the dialog still open, so the
                   // preview can settle and grab.
                   runDetached([](QString text) -> QCoro::Task<void> {
                       AlertParams params = AlertParams::errorRetry(text, [] {});
                       const auto presenter = di.get<AlertPresenter>();
                       co_await presenter->show(std::move(params), false);
                   }(retryError));
               }),
        dialog("12-connect",
               [] {
                   // Takes the pairing away for this picture and the next; "14-status" puts it
                   // back, so the following round starts with it again. Moving or dropping either
                   // entry changes what the others are drawn with.
                   di.get<ServicePayloads>()->clear();
                   runDetached([]() -> QCoro::Task<void> { co_await ConnectDialog::show(true); }());
               }),
        dialog("13-settings-pin",
               [pin] {
                   runDetached([](QString shown) -> QCoro::Task<void> {
                       const auto dialog = di.get<SettingsPinDialog>();
                       co_await dialog->show(shown);
                   }(pin));
               }),
        dialog("14-status",
               [pairing] {
                   di.get<ServicePayloads>()->setData(pairing);
                   runDetached(StatusDialog::show());
               }),
    };
}

// Empties the whole back stack, so the caller need not know which dialog is open, and may call it
// when none is.
void closeDialogs() {
    di.get<ToolsNavigator>()->clearBackStack();
}
