#include "shell/platform/termination.h"

// On Windows the session's end reaches a GUI program as window messages, which Qt turns
// into closing its windows and leaving the event loop; nothing more to hook.
void Termination::onRequest(std::function<void()> onRequest) {
    static std::function<void()> kept;
    kept = std::move(onRequest);
}
