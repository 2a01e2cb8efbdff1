#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// The support staff's debug settings, kept across restarts (the design reads the default-config
// switch), and the process-wide slow-request option they drive. Debugging counts as off while the
// service is blocked (until start-up unblocks it).
class ServiceTavlenDebug {
public:
    static inline const QString keyDebugEnabled =
        QStringLiteral("ServiceTavlenDebug.keyDebugEnabled");
    static inline const QString keyUseDefaultConfig =
        QStringLiteral("ServiceTavlenDebug.keyUseDefaultConfig");
    static inline const QString keyCachedLogsInFile =
        QStringLiteral("ServiceDebug.keyCachedLogsInFile");
    static inline const QString keySlowRequests = QStringLiteral("ServiceDebug.keySlowRequests");
    static inline const QString keySlowRequestsUrl =
        QStringLiteral("ServiceDebug.keySlowRequestsUrl");
    static inline const QString keySlowRequestsMs =
        QStringLiteral("ServiceDebug.keySlowRequestsMs");

    void unblock() { _blocked = false; }

    bool isDebugEnabled() const;
    void setDebugEnabled(bool value);
    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool value);
    bool isSavedLogsInFile() const;
    // Stores the opposite and rebuilds the logger with or without the log file.
    QCoro::Task<void> switchSavedLogsInFile();

    bool isSlowRequests() const;
    void setSlowRequests(bool value);
    QString getSlowRequestsUrl() const;
    void setSlowRequestsUrl(const QString& text);
    QString getSlowRequestsMs() const;
    void setSlowRequestsMs(const QString& text);
    // The option becomes (filter, delay) when switched on with a filter and a positive delay,
    // ("", 0) otherwise. Only the setters run it: after a restart the option is off.
    void updateSlowRequests();

private:
    bool _blocked = true;
};
