#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQmlEngine;
class QJSEngine;
class ToolsNavigator;
class ToolsProgressIndicator;
class ToolsFlushbar;

// The main navigator, progress overlay and toasts as the root view sees them.
class NavigationBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigation)
    QML_SINGLETON
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY progressVisibleChanged)
    // The fade of every dialog route, from the product configuration.
    Q_PROPERTY(int dialogTransitionMs READ dialogTransitionMs CONSTANT)

public:
    NavigationBridge();
    static NavigationBridge* create(QQmlEngine*, QJSEngine*) { return new NavigationBridge; }

    bool progressVisible() const;
    int dialogTransitionMs() const;
    Q_INVOKABLE void popRoute(int routeId, const QVariant& result = {});
    // The system back action: only the progress overlay's cancelable entry reacts.
    Q_INVOKABLE void cancelProgress();

signals:
    void pushed(int routeId, const QString& routeName, const QUrl& view,
                const QVariantMap& properties);
    void popped(int routeId);
    void progressVisibleChanged();
    void toastRequested(const QString& text, const QColor& color, int durationMs);

private:
    std::shared_ptr<ToolsNavigator> _navigator;
    std::shared_ptr<ToolsProgressIndicator> _progress;
    std::shared_ptr<ToolsFlushbar> _flushbar;
};
