#pragma once

#include <QString>
#include <exception>

class QWindow;

// What the operator sees when the start-up fails: a full-screen window with one plain
// line saying so and where the log is, instead of nothing at all. The log of the start
// is written to that file; closing the window ends the program with exit code 1.
namespace StartupFailure {

// Logs the failure, reports it when the crash client can be started, writes the log
// file and shows the window.
void show(std::exception_ptr error);

// The file the log of a failed start is written to.
QString logFilePath();
// The window of the last failure, or null.
QWindow* window();

}  // namespace StartupFailure
