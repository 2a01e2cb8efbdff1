#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QWindow>
#include <memory>

class ServiceDisplayScale;

// The display scale for QML: sizes are written as 20 * Scale.w, 16 * Scale.h, 14 * Scale.f.
// QtQuick's Scale transform has the same name and the earlier import wins it: files that
// use this singleton import GuestScreen.Controls qualified ("as Ui").
class ScaleBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Scale)
    QML_SINGLETON
    Q_PROPERTY(qreal w READ w NOTIFY changed)
    Q_PROPERTY(qreal h READ h NOTIFY changed)
    Q_PROPERTY(qreal f READ f NOTIFY changed)
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY changed)

public:
    explicit ScaleBridge(QObject* parent = nullptr);
    static ScaleBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    qreal w() const;
    qreal h() const;
    qreal f() const;
    bool isWideScreen() const;

    // The root window calls this whenever its size or screen changes.
    Q_INVOKABLE void init(QWindow* window);

signals:
    void changed();

private:
    std::shared_ptr<ServiceDisplayScale> _scale;
};
