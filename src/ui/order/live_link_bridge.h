#pragma once

#include <QObject>
#include <QQmlEngine>

// The live link as the views see it: LiveLink.stale while the order on screen may be out
// of date (see StaleLinkGuard).
class LiveLinkBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LiveLink)
    QML_SINGLETON
    Q_PROPERTY(bool stale READ stale NOTIFY staleChanged)

public:
    explicit LiveLinkBridge(QObject* parent = nullptr);
    bool stale() const;

signals:
    void staleChanged();
};
