#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <map>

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

    void unblock();

    bool isDebugEnabled() const;
    void setDebugEnabled(bool value);
    // Called after every change of what isDebugEnabled() answers; returns an id for removal.
    int addDebugEnabledListener(std::function<void()> listener);
    void removeDebugEnabledListener(int id);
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
    void notifyDebugEnabled();

    bool _blocked = true;
    std::map<int, std::function<void()>> _listeners;
    int _nextListenerId = 0;
};
