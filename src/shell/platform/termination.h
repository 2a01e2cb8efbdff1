#pragma once

#include <functional>

// A request from the system to end the program (a service manager's stop, the session
// ending), delivered on the event loop so that the program can quit in order: pending
// storage writes are then flushed like at any normal exit.
namespace Termination {

// Installs the hook once; `onRequest` runs on the event loop for every request.
void onRequest(std::function<void()> onRequest);

}  // namespace Termination
