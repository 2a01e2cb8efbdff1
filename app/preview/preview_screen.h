#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <memory>

#include "brand/build_config.h"

class LogOutput;
class PreviewClock;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// The guest screen's own services and root view in an offscreen window, fed by the preview
// instead of a terminal: pairing and secrets in memory, no live link, pictures from the
// bundled samples, animations on a clock the preview moves on by hand.
class PreviewScreen {
public:
    // `assetsRoot` holds "assets/…"; `home` is an empty folder for preferences and caches.
    PreviewScreen(const QString& home, const QString& assetsRoot, std::shared_ptr<LogOutput> log);
    ~PreviewScreen();
    PreviewScreen(const PreviewScreen&) = delete;
    PreviewScreen& operator=(const PreviewScreen&) = delete;

    // Makes `config` the brand's; throws as the program's own reading does.
    static void acceptBuildConfig(const BuildConfig& config);
    // Starts the services and loads the root view; false with `error` set when it did not.
    bool open(QSize size, QString& error);

    QQuickWindow* window() const { return _window; }
    bool resize(QSize size);
    void setDesign(const QString& preset, const QString& theme);
    // As an accepted live context would.
    void setContext(const QJsonObject& context);
    // Moves the animations on by `ms` and waits until the pictures shown have loaded.
    void settle(int ms);
    QImage grab();
    // The item the guest sees on top (an open dialog or the payment card), else the window's.
    QQuickItem* topLayer() const;

private:
    void waitPictures();

    QQmlApplicationEngine* _engine = nullptr;
    QQuickWindow* _window = nullptr;
    std::unique_ptr<PreviewClock> _clock;
};
