#include <windows.h>

#include "shell/platform/screen_keep_awake.h"
#include "support/logging/log.h"

// The request holds for the calling thread until it is reset: made and reset on the GUI
// thread, which lives as long as the program.
ScreenKeepAwake::ScreenKeepAwake(const QString&, const QString&) {
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) == 0) {
        logI(QStringLiteral("The system refused to keep the display on, it may blank"));
        return;
    }
    _holding = true;
}

ScreenKeepAwake::~ScreenKeepAwake() {
    if (_holding) SetThreadExecutionState(ES_CONTINUOUS);
}
