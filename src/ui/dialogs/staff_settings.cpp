/*
 * Leads staff to the settings: the PIN check first, then the status card if a pairing is stored,
 * or else a connect dialog that can be cancelled.
 */
#include "ui/dialogs/staff_settings.h"

#include "link/service_payloads.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "ui/dialogs/alert_state.h"
#include "ui/dialogs/connect_dialog.h"
#include "ui/dialogs/settings_pin_dialog.h"
#include "ui/dialogs/status_dialog.h"

QCoro::Task<bool> StaffSettings::passSettingsPin() {
    // Until the stored connect answer is read, its PIN is unknown: never the default then.
    const auto terminals = di.get<ServiceTerminals>();
    co_await terminals->restore();
    const QString pin = terminals->getSettingsPin();
    if (pin.isEmpty()) co_return true;
    // Closing the dialog without the right PIN also ends here, as a result that is not accepted.
    const QVariant result = co_await di.get<SettingsPinDialog>()->show(pin);
    co_return AlertParams::isAccepted(result);
}

void StaffSettings::openSettings() {
    // QML cannot await, so the work runs detached. The lambda captures nothing on purpose: its
    // closure is gone after this statement, while the coroutine may still be suspended.
    runDetached([]() -> QCoro::Task<void> {
        if (!co_await passSettingsPin()) co_return;
        if (di.get<ServicePayloads>()->data())
            co_await StatusDialog::show();
        else
            co_await ConnectDialog::show(true);
    }());
}
