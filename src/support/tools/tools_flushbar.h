/*
 * Declares a toast source that stores nothing: a toast requested while no view is connected is
 * lost, not shown later.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Top-of-screen toasts; the view listens to toastRequested.
class ToolsFlushbar : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMs = 7000;

    void show(const QString& text, const QColor& color);
    void showError(const QString& text);
    void showMessage(const QString& text);

signals:
    void toastRequested(const QString& text, const QColor& color, int durationMs);
};
