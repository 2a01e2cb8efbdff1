/*
 * Decides from the OpenGL device name whether Qt Quick should draw with its software renderer.
 * apply() takes the name from an ini file, or probes when none is stored, and leaves its decision
 * as text for description(). recheck() probes again and updates the file, which affects the next
 * start and not the running one. It does so only if apply() got as far as looking at OpenGL.
 */
#include "shell/renderer_choice.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>

namespace {

QString& decided() {
    static QString text;
    return text;
}

// GL_RENDERER of a throw-away context; "" when OpenGL is not available at all.
QString openGlRendererName() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    // The surface takes the format the context really got, since makeCurrent() needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // The characters belong to the OpenGL implementation, so they are copied while the context is
    // still current.
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

// The OpenGL device of the last probe, kept beside the program's settings.
QSettings deviceMemo() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QStringLiteral("renderer"));
}
const QString deviceKey = QStringLiteral("glRenderer");

QString probeAndKeep() {
    const QString renderer = openGlRendererName();
    // A failed probe gives an empty name and is not stored: an earlier device stays on file, and
    // with none there the next start probes again.
    if (!renderer.isEmpty()) deviceMemo().setValue(deviceKey, renderer);
    return renderer;
}

bool& usesOpenGl() {
    static bool value = false;
    return value;
}

}  // namespace

bool RendererChoice::isSoftwareRasterizer(const QString& glRenderer) {
    const QString lower = glRenderer.toLower();
    // Matches a part of the name in any case, so "LLVMpipe (256 bits)" counts as software. An
    // empty name matches nothing.
    return lower.contains(QLatin1String("llvmpipe")) || lower.contains(QLatin1String("softpipe")) ||
           lower.contains(QLatin1String("swiftshader")) ||
           lower.contains(QLatin1String("software rasterizer"));
}

void RendererChoice::apply() {
    // A variable counts as soon as it is set, even to an empty value.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        decided() = QStringLiteral("Renderer chosen by the environment");
        return;
    }
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
        decided() = QStringLiteral("Renderer: the platform's default graphics API");
        return;
    }
    usesOpenGl() = true;
    const QString known = deviceMemo().value(deviceKey).toString();
    const QString renderer = known.isEmpty() ? probeAndKeep() : known;
    const QString source =
        known.isEmpty() ? QString() : QStringLiteral(" (the device found at an earlier start)");
    // A device that could not be named ends up here too, so OpenGL stays in use when the probe
    // fails.
    if (!isSoftwareRasterizer(renderer)) {
        decided() = QStringLiteral("Renderer: OpenGL on ") +
                    (renderer.isEmpty() ? QStringLiteral("an unknown device") : renderer) + source;
        return;
    }
    // Has to happen before the first window sets up its scene graph; later the choice has no
    // effect.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    decided() = QStringLiteral(
                    "Renderer: Qt Quick software renderer, as OpenGL is only the "
                    "software rasterizer ") +
                renderer + source;
}

QString RendererChoice::recheck() {
    if (!usesOpenGl()) return {};
    // Read before the probe, which overwrites the stored name and would leave nothing to compare
    // with.
    const QString known = deviceMemo().value(deviceKey).toString();
    const QString renderer = probeAndKeep();
    if (renderer == known) return {};
    return QStringLiteral("Renderer: the OpenGL device is now ") +
           (renderer.isEmpty() ? QStringLiteral("unknown") : renderer) +
           QStringLiteral("; the next start draws for it");
}

QString RendererChoice::description() {
    return decided();
}
