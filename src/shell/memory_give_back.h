#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class ContextWatcher;

// When an order closes, most of what its lines took is freed at once: a moment later,
// when the views have let go of their rows, it is handed back to the system.
class MemoryGiveBack : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultDelay{3000};

    explicit MemoryGiveBack(std::function<void()> giveBack,
                            std::chrono::milliseconds delay = defaultDelay,
                            QObject* parent = nullptr);
    ~MemoryGiveBack() override;

private:
    void onContext();

    std::function<void()> _giveBack;
    std::unique_ptr<ContextWatcher> _watcher;
    QTimer _later;
    bool _orderShown = false;
};
