#pragma once

#include "support/tools/debug_payload.h"

// The support staff's screens as the views that lead to them see them: the debug screen (behind
// the settings PIN) and the data viewer of a screen's debug payload.
class DebugScreens {
public:
    virtual ~DebugScreens() = default;
    virtual void openDebugScreen() = 0;
    virtual void openData(const DebugPayload& payload) = 0;
};
