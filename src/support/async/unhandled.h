#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <exception>
#include <functional>

// Errors nobody caught: logged with "Unhandled error: " and handed to the crash
// reporter once one is installed.
void reportUnhandledError(const QString& error);
void reportUnhandledError(std::exception_ptr error);
void setUnhandledErrorReporter(std::function<void(const QString&)> reporter);

// Starts a coroutine nobody awaits; its failure is reported instead of vanishing.
void runDetached(QCoro::Task<void> task);
