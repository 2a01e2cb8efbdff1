#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QWindow;

// Hides the mouse pointer over the guest screen once it has rested for a while; the next
// movement shows it again. Events are only watched, never taken.
class PointerAutoHide : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultRest{3000};

    explicit PointerAutoHide(QWindow* window, std::chrono::milliseconds rest = defaultRest);
    ~PointerAutoHide() override;
    bool isHidden() const { return _hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hide();
    void show();

    QTimer _rest;
    bool _hidden = false;
};
