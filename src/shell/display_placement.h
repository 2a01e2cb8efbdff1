#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QScreen;
class QWindow;

// Which display the guest screen fills. The POS terminal's own display is the primary one,
// so by default the window takes another; an operator may name one instead. The window
// follows displays being unplugged and plugged back.
class DisplayPlacement : public QObject {
public:
    static constexpr const char* environmentVariable = "GUEST_SCREEN_DISPLAY";

    struct Screen {
        QString name;
        bool primary = false;
        QRect geometry;
    };
    // The screen to fill: the one named `wanted` when present, else a non-primary one that
    // does not overlap the primary (a clone or a span shows the terminal's own picture),
    // else any non-primary, else the primary. -1 only when there is no screen.
    static int choose(const QList<Screen>& screens, const QString& wanted);

    // The name asked for: the command line's, else the environment's, else none.
    static QString wantedName(const QString& fromCommandLine);

    // Owned by `window`; places it full screen now and whenever screens come and go.
    DisplayPlacement(QWindow* window, const QString& wanted);

    // Where the window was last placed, null before.
    QScreen* screen() const { return _placedOn; }

private:
    void place();

    QWindow* _window;
    QString _wanted;
    QScreen* _placedOn = nullptr;
    QRect _placedAt;
    bool _reportedMissing = false;
};
