/*
 * Gathers the colours, the corner radius and the text style keys that the designed controls draw
 * with into one plain value, and offers that value to QML as read-only properties.
 * ControlsLook::of is static and receives the preset, the theme, the design and a colour lookup as
 * arguments, so calling it needs no ControlsStyle object. ControlsStyle holds one look in _look,
 * and each property getter reads one field of it. The properties share a single notify signal, so
 * a replaced look reaches all bindings in one step.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

#include "brand/design_blocks.h"

// Forward declarations are enough here because the header uses these types only by reference, by
// pointer or through unique_ptr.
class DesignConfig;
class DesignWatch;
class QQmlEngine;
class QJSEngine;

// What the designed controls draw, decided per preset, theme and brand option: the
// controls bind to it and choose nothing themselves.
struct ControlsLook {
    // A default-constructed QColor is invalid, so the colour fields carry no meaning until a look
    // has been filled in. The bool and qreal fields have initialisers because they would otherwise
    // start with indeterminate values.
    QColor progressOverlay;  // the full-screen progress veil
    QColor progressMark;     // the default indicator's marks
    bool progressMarksRound = true;
    qreal buttonCornerRadius = 0;
    // Holds the key of a text style rather than a font, so a look carries no font size and does
    // not depend on the display scale.
    QString buttonTextStyleKey;
    QColor primaryFill, primaryDisabledFill;
    QColor primaryText, primaryDisabledText;
    bool primaryDisabledVeil = false;  // a veil over the disabled primary button
    QColor secondaryText;              // also the secondary button's border
    QColor divider, emphasisedDivider;
    QColor icon;
    QColor fieldText, fieldLabel, fieldFocusedUnderline;
    // The empty field's hint: faint, yet readable on the dialog card the fields sit on.
    QColor fieldHint;
    QString fieldLabelStyleKey;
    QColor navigationBar;
    // The support staff's corner button: the bug icon and the faint circle behind it.
    QColor debugIcon, debugIconBackground;

    // `color` answers a colour key of the active design.
    static ControlsLook of(DesignPreset preset, bool dark, const DesignConfig& design,
                           const std::function<QColor(const QString&)>& color);
};

class ControlsStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor progressOverlay READ progressOverlay NOTIFY changed)
    Q_PROPERTY(QColor progressMark READ progressMark NOTIFY changed)
    Q_PROPERTY(bool progressMarksRound READ progressMarksRound NOTIFY changed)
    Q_PROPERTY(qreal buttonCornerRadius READ buttonCornerRadius NOTIFY changed)
    Q_PROPERTY(QString buttonTextStyleKey READ buttonTextStyleKey NOTIFY changed)
    Q_PROPERTY(QColor primaryFill READ primaryFill NOTIFY changed)
    Q_PROPERTY(QColor primaryDisabledFill READ primaryDisabledFill NOTIFY changed)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(QColor primaryDisabledText READ primaryDisabledText NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(bool primaryDisabledVeil READ primaryDisabledVeil NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor emphasisedDivider READ emphasisedDivider NOTIFY changed)
    Q_PROPERTY(QColor icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(QColor fieldLabel READ fieldLabel NOTIFY changed)
    Q_PROPERTY(QColor fieldHint READ fieldHint NOTIFY changed)
    Q_PROPERTY(QColor fieldFocusedUnderline READ fieldFocusedUnderline NOTIFY changed)
    Q_PROPERTY(QString fieldLabelStyleKey READ fieldLabelStyleKey NOTIFY changed)
    Q_PROPERTY(QColor navigationBar READ navigationBar NOTIFY changed)
    Q_PROPERTY(QColor debugIcon READ debugIcon NOTIFY changed)
    Q_PROPERTY(QColor debugIconBackground READ debugIconBackground NOTIFY changed)

public:
    explicit ControlsStyle(QObject* parent = nullptr);
    // Defined out of line because destroying _watch needs the complete DesignWatch type, which is
    // only declared here.
    ~ControlsStyle() override;
    static ControlsStyle* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The reference is to the member itself: it follows later changes of the look and ends with
    // this object, so copy the look to keep one state of it.
    const ControlsLook& look() const { return _look; }
    QColor progressOverlay() const { return _look.progressOverlay; }
    QColor progressMark() const { return _look.progressMark; }
    bool progressMarksRound() const { return _look.progressMarksRound; }
    qreal buttonCornerRadius() const { return _look.buttonCornerRadius; }
    QString buttonTextStyleKey() const { return _look.buttonTextStyleKey; }
    QColor primaryFill() const { return _look.primaryFill; }
    QColor primaryDisabledFill() const { return _look.primaryDisabledFill; }
    QColor primaryText() const { return _look.primaryText; }
    QColor primaryDisabledText() const { return _look.primaryDisabledText; }
    QColor secondaryText() const { return _look.secondaryText; }
    bool primaryDisabledVeil() const { return _look.primaryDisabledVeil; }
    QColor divider() const { return _look.divider; }
    QColor emphasisedDivider() const { return _look.emphasisedDivider; }
    QColor icon() const { return _look.icon; }
    QColor fieldText() const { return _look.fieldText; }
    QColor fieldLabel() const { return _look.fieldLabel; }
    QColor fieldHint() const { return _look.fieldHint; }
    QColor fieldFocusedUnderline() const { return _look.fieldFocusedUnderline; }
    QString fieldLabelStyleKey() const { return _look.fieldLabelStyleKey; }
    QColor navigationBar() const { return _look.navigationBar; }
    QColor debugIcon() const { return _look.debugIcon; }
    QColor debugIconBackground() const { return _look.debugIconBackground; }

signals:
    // QML re-evaluates the bindings on these properties at each emission, even where the value
    // stayed the same. Emit it only after _look holds the new values, or the bindings read the old
    // ones again.
    void changed();

private:
    void refresh();

    ControlsLook _look;
    // Owned by this object. Members are destroyed in reverse order of declaration, so the watch
    // goes before the look does.
    std::unique_ptr<DesignWatch> _watch;
};
