#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <exception>
#include <functional>

// Errors nobody caught: logged with "Unhandled error: " and the error's own stack trace
// (when it has one), and handed to the crash reporter once one is installed.
void reportUnhandledError(const QString& error, const QString& trace = {});
void reportUnhandledError(std::exception_ptr error);
// The stack where the error was made, for the program's own errors; empty otherwise.
QString errorTrace(std::exception_ptr error);
using UnhandledErrorReporter = std::function<void(const QString& error, const QString& trace)>;
void setUnhandledErrorReporter(UnhandledErrorReporter reporter);

// Starts a coroutine nobody awaits; its failure is reported instead of vanishing.
void runDetached(QCoro::Task<void> task);
