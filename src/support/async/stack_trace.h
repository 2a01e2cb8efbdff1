#pragma once

#include <QString>
#include <vector>

// The call stack where it was captured, turned into text only when it is reported.
// Empty on platforms without a stack walker.
class StackTrace {
public:
    // Skips this function's own frame and `skip` more.
    static StackTrace capture(int skip = 0);
    bool isEmpty() const { return _frames.empty(); }
    QString text() const;

private:
    std::vector<void*> _frames;
};
