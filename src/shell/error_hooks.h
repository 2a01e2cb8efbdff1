#pragma once

// Routes Qt's critical messages, QML errors, std::terminate and exceptions
// that escape the event loop to "Unhandled error: " log lines.
void installErrorHooks();
