#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QQuickItem>
#include <QSize>
#include <memory>
#include <ostream>

#include "common/stand_process.h"
#include "common/test_support.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class QQmlApplicationEngine;
class QQuickWindow;
class EventBusSubscriber;

// Sizes the screens are drawn at: the wide reference, full HD, the 5 : 4 monitors common
// beside POS terminals, and the square reference.
inline const QSize wideSize(1024, 768);
inline const QSize fullHdSize(1920, 1080);
inline const QSize sxgaSize(1280, 1024);
inline const QSize squareSize(768, 768);

// The real guest screen in a real window: the program's start-up with the protected store
// in memory and every address on the given stand, paired with the stand's terminal by the
// launch payload (or not paired at all), its own bootstrap connecting it to the stand and
// the broker.
class GuestScreenHarness {
public:
    // `linkedBeforeViews`: paired, and the link's first start-up has applied the terminal's
    // context before the views are made, as a fast back end has it at a cold start.
    enum class Start { paired, unpaired, linkedBeforeViews };

    // `configChanges` replace members of the product configuration, e.g. shorter periods.
    explicit GuestScreenHarness(StandProcess& stand, QSize size = wideSize,
                                Start start = Start::paired, const QJsonObject& configChanges = {});
    ~GuestScreenHarness();
    GuestScreenHarness(const GuestScreenHarness&) = delete;
    GuestScreenHarness& operator=(const GuestScreenHarness&) = delete;

    // The launch payload naming the pairing the stand hands out for its fixed code.
    static QString launchPayloadArgument();

    QQuickWindow* window() const { return _window; }
    // Resizes the window and waits until the scale and a new frame follow.
    bool resize(QSize size);
    // The bootstrap's connect and subscribe went through and the listener runs.
    bool waitOperational(int timeoutMs = 20000);
    // Publishes the context over the broker and waits until the screen took it and drew it.
    bool publish(const QJsonObject& context, int timeoutMs = 10000);
    // Switches the preset ("basic", "classic", "modern") and theme ("light", "dark").
    void setDesign(const QString& preset, const QString& theme);

    // Items of the visual tree by objectName, dialogs and list delegates included.
    QList<QQuickItem*> items(const QString& name) const;
    QQuickItem* item(const QString& name) const;
    // Drawn: visible through its parents, not transparent, with an area inside the window.
    bool isShown(const QQuickItem* item) const;
    bool isShown(const QString& name) const;
    QStringList shownOf(const QStringList& names) const;
    // The item's box in window pixels.
    QRectF windowRect(const QQuickItem* item) const;

    // A press and release at the middle of the shown item; false when none is shown.
    bool tap(const QString& name);
    // Key presses into the window, as a keyboard or a scanner that types sends them
    // (Latin-1 characters; "\n" is Enter).
    void typeKeys(const QString& keys);
    // The names of the routes above the home screen, bottom first.
    static QStringList routes();

    // Waits for the given number of new frames; false when none came in time.
    bool waitFrames(int count = 2, int timeoutMs = 5000);
    int framesSwapped() const { return _frames; }
    QImage grab();
    // Saves into the artifacts folder; returns the file's path.
    static QString save(const QImage& image, const QString& name);

    int contextsApplied() const { return _applied; }
    QString queue() const;
    QString logText() const { return capture->lines.join(QLatin1Char('\n')); }
    // Log lines of problems the program caught (QML errors included).
    QStringList unhandledErrors() const;

    std::shared_ptr<CapturingOutput> capture;

private:
    StandProcess& _stand;
    QQmlApplicationEngine* _engine = nullptr;
    QQuickWindow* _window = nullptr;
    std::shared_ptr<EventBusSubscriber> _contextSubscription;
    int _applied = 0;
    int _frames = 0;
    std::unique_ptr<class QTemporaryDir> _home;
};

// Contexts for the screens, with picture addresses on the stand.
struct RenderContexts {
    // A scene of stand/scenario by its file name without ".json", e.g. "08-promotions".
    static QJsonObject scene(const StandProcess& stand, const QString& name);
    // tests/fixtures/context/order.json: an open order of a loyalty client.
    static QJsonObject order(const StandProcess& stand);
    // The scene's order with `count` plain lines named "Позиция N".
    static QJsonObject withLines(const StandProcess& stand, int count);
};
