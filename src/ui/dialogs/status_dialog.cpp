/*
 * Shows which terminal and restaurant this screen is paired with and carries out the unlinking.
 * The card's button starts unlink, which asks for confirmation and then hands over to
 * forgetPairingAndReconnect. That step empties the stored pairing, connect answer and context
 * before it opens the connect dialog. The card's texts are taken from the pairing when the card is
 * built, so they do not follow later changes.
 */
#include "ui/dialogs/status_dialog.h"

#include "link/service_app_context.h"
#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/text_provider.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialogs/alert_presenter.h"
#include "ui/dialogs/connect_dialog.h"

namespace {

QString pairedRestaurantName() {
    const auto& pairing = di.get<ServicePayloads>()->data();
    return pairing ? pairing->payload.terminal_info.restaurant.name : QString();
}

}  // namespace

AlertParams StatusDialog::build() {
    const auto& pairing = di.get<ServicePayloads>()->data();
    const QString terminal = pairing ? pairing->payload.terminal_info.terminal.id : QString();
    AlertParams params;
    params.title = appText(QStringLiteral("connectSuccessTitle"),
                           QStringLiteral("Вы подключены\nк\u00a0терминалу"));
    // The placeholders are filled in order, terminal id and then restaurant name. Without a
    // pairing both are empty, and trimming drops the space the default text would end with.
    params.message = fillPlaceholders(appText(QStringLiteral("connectSuccessMessage"),
                                              QStringLiteral("Терминал №%s\u2028в ресторане %s")),
                                      {terminal, pairedRestaurantName()})
                         .trimmed();
    params.buttonText =
        appText(QStringLiteral("connectSuccessAction"), QStringLiteral("Отвязать терминал"));
    // The card closes first, then the unlinking asks.
    params.onButtonTap = [] { runDetached(unlink()); };
    return params;
}

QCoro::Task<void> StatusDialog::show() {
    co_await di.get<AlertPresenter>()->show(build(), true, routeName);
}

QCoro::Task<void> StatusDialog::unlink() {
    // Both the question and the later closing of routes depend on the navigator, so without one
    // nothing is asked and nothing is forgotten.
    if (!di.isRegistered<ToolsNavigator>()) co_return;
    AlertParams confirm = AlertParams::confirm(
        appText(QStringLiteral("disconnectTitle"), QStringLiteral("Подключение")),
        fillPlaceholder(appText(QStringLiteral("disconnectMessage"),
                                QStringLiteral("Вы хотите отключить терминал в ресторане %s")),
                        pairedRestaurantName())
            .trimmed(),
        appText(QStringLiteral("disconnectAccept"), QStringLiteral("Да, отключить")));
    const QVariant answer = co_await di.get<AlertPresenter>()->show(std::move(confirm));
    // Any other answer, including a plain close, leaves the pairing untouched.
    if (!AlertParams::isAccepted(answer)) co_return;
    logI(QStringLiteral("Отвязка терминала: данные подключения забыты"));
    co_await forgetPairingAndReconnect();
}

QCoro::Task<void> StatusDialog::forgetPairingAndReconnect() {
    di.get<ServicePayloads>()->clear();
    di.get<ServiceTerminals>()->clear();
    di.get<ServiceAppContext>()->clear();
    // The routes are cleared before the connect dialog opens, since clearing afterwards would
    // close that dialog too. The false below makes it one that cannot be cancelled, as the screen
    // now has no pairing to return to.
    di.get<ToolsNavigator>()->clearBackStack();
    co_await ConnectDialog::show(false);
}
