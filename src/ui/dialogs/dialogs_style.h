#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

#include "brand/design_blocks.h"

class DesignWatch;
class QQmlEngine;
class QJSEngine;

// What the service dialogs draw, decided per preset and theme: the frame, its card and
// the message card's texts and buttons bind to it and choose nothing themselves.
struct DialogsLook {
    QColor scrim;  // the dimming barrier under the card
    QColor card;
    QColor text;       // title and message
    QColor closeIcon;  // the close icon on the card
    QColor errorLabel;
    bool errorAboveTitle = true;
    Qt::Alignment errorAlignment = Qt::AlignHCenter;
    qreal countdownBorderOpacity = 0.3;  // of the main button's text colour
    bool secondaryOutlined = false;      // an outlined second button, else a designed one

    // `color` answers a colour key of the active design; `readable` turns a text key into
    // one that reads on the given ground.
    static DialogsLook of(DesignPreset preset, bool dark,
                          const std::function<QColor(const QString&)>& color,
                          const std::function<QString(const QString&, const QString&)>& readable);
};

class DialogsStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor closeIcon READ closeIcon NOTIFY changed)
    Q_PROPERTY(QColor errorLabel READ errorLabel NOTIFY changed)
    Q_PROPERTY(bool errorAboveTitle READ errorAboveTitle NOTIFY changed)
    Q_PROPERTY(int errorAlignment READ errorAlignment NOTIFY changed)
    Q_PROPERTY(qreal countdownBorderOpacity READ countdownBorderOpacity NOTIFY changed)
    Q_PROPERTY(bool secondaryOutlined READ secondaryOutlined NOTIFY changed)

public:
    explicit DialogsStyle(QObject* parent = nullptr);
    ~DialogsStyle() override;
    static DialogsStyle* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    const DialogsLook& look() const { return _look; }
    QColor scrim() const { return _look.scrim; }
    QColor card() const { return _look.card; }
    QColor text() const { return _look.text; }
    QColor closeIcon() const { return _look.closeIcon; }
    QColor errorLabel() const { return _look.errorLabel; }
    bool errorAboveTitle() const { return _look.errorAboveTitle; }
    int errorAlignment() const { return int(_look.errorAlignment); }
    qreal countdownBorderOpacity() const { return _look.countdownBorderOpacity; }
    bool secondaryOutlined() const { return _look.secondaryOutlined; }

signals:
    void changed();

private:
    void refresh();

    DialogsLook _look;
    std::unique_ptr<DesignWatch> _watch;
};
