/*
 * Sends toasts to the view as toastRequested signals with one shared duration; errors and messages
 * differ only in colour.
 */
#include "support/tools/tools_flushbar.h"

#include "support/app_support.h"

void ToolsFlushbar::show(const QString& text, const QColor& color) {
    emit toastRequested(text, color, durationMs);
}

void ToolsFlushbar::showError(const QString& text) {
    show(text, AppSupport::color_flushbar_error);
}

void ToolsFlushbar::showMessage(const QString& text) {
    show(text, AppSupport::color_flushbar_message);
}
