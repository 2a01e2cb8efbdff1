#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QUrl>

#include "support/tools/debug_screens.h"

// Opens the support staff's screens as routes of the main navigator. The debug screen can reset
// the pairing and read the logs, so it opens only behind the settings PIN.
class DebugRoutes : public DebugScreens {
public:
    static inline const QString debugRoute = QStringLiteral("debug");
    static inline const QString dataRoute = QStringLiteral("debugData");
    static inline const QString logsRoute = QStringLiteral("logs");

    void openDebugScreen() override;
    void openData(const DebugPayload& payload) override;
    // The log viewer with its filter chips.
    static void openLogs(const QStringList& tags);

private:
    static QCoro::Task<void> showDebugScreen();
    static void push(const QString& route, const QString& view, QVariantMap properties = {});
};
