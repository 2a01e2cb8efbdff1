#include "shell/renderer_choice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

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
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool RendererChoice::isSoftwareRasterizer(const QString& glRenderer) {
    const QString lower = glRenderer.toLower();
    return lower.contains(QLatin1String("llvmpipe")) || lower.contains(QLatin1String("softpipe")) ||
           lower.contains(QLatin1String("swiftshader")) ||
           lower.contains(QLatin1String("software rasterizer"));
}

void RendererChoice::apply() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        decided() = QStringLiteral("Renderer chosen by the environment");
        return;
    }
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
        decided() = QStringLiteral("Renderer: the platform's default graphics API");
        return;
    }
    const QString renderer = openGlRendererName();
    if (!isSoftwareRasterizer(renderer)) {
        decided() = QStringLiteral("Renderer: OpenGL on ") +
                    (renderer.isEmpty() ? QStringLiteral("an unknown device") : renderer);
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    decided() = QStringLiteral(
                    "Renderer: Qt Quick software renderer, as OpenGL is only the "
                    "software rasterizer ") +
                renderer;
}

QString RendererChoice::description() {
    return decided();
}
