#pragma once

#include <QString>

#include "support/async/async_primitives.h"

// Keeps the display from blanking for as long as it lives: a guest looks at the screen
// without touching anything. Where the system offers no way to ask, it says so once in the
// log and the program goes on. One implementation per platform.
class ScreenKeepAwake {
public:
    ScreenKeepAwake(const QString& applicationName, const QString& reason);
    ~ScreenKeepAwake();
    ScreenKeepAwake(const ScreenKeepAwake&) = delete;
    ScreenKeepAwake& operator=(const ScreenKeepAwake&) = delete;

    // Whether the system agreed (where it answers later, once it has).
    bool holding() const { return _holding; }

private:
    bool _holding = false;
    // What the system handed back to end the request with.
    quint32 _cookie = 0;
    // Where the system answers later, its answer finds out whether this still lives.
    LifetimeWatch _lifetime;
};
