#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class ContextWatcher;

// A context that replaces a larger one (an order closed, a long order cut short, pictures
// left behind) frees much at once: once the screen has rested on a context for a moment, and
// the views have let go of what they drew before, the freed memory is handed back to the
// system. Contexts in quick succession put it off; it costs a few milliseconds at most.
class MemoryGiveBack : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultDelay{1500};

    explicit MemoryGiveBack(std::function<void()> giveBack,
                            std::chrono::milliseconds delay = defaultDelay,
                            QObject* parent = nullptr);
    ~MemoryGiveBack() override;

private:
    void onContext();

    std::function<void()> _giveBack;
    std::unique_ptr<ContextWatcher> _watcher;
    QTimer _later;
};
