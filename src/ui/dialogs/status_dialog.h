#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "ui/dialogs/alert_state.h"

// The status card of a paired screen: which terminal and restaurant, and unlinking.
class StatusDialog {
public:
    static inline const QString routeName = QStringLiteral("status");

    static QCoro::Task<void> show();
    // The card for the stored pairing ("" for its parts without one).
    static AlertParams build();
    // Asks first; then forgets the pairing, the connect answer and the context, and opens
    // the connect dialog that cannot be closed.
    static QCoro::Task<void> unlink();
    // Forgets the pairing, the connect answer and the context, closes every route and opens the
    // connect dialog that cannot be closed.
    static QCoro::Task<void> forgetPairingAndReconnect();
};
