#pragma once

#include <QString>

// The renderer for this machine. Where Qt Quick would draw through OpenGL and that OpenGL is
// only a software rasterizer, Qt Quick's own software renderer draws the same views at a
// fraction of the cost; with a real GPU, and whenever the operator chose a renderer through
// QT_QUICK_BACKEND or QSG_RHI_BACKEND, nothing changes.
namespace RendererChoice {

// Whether an OpenGL renderer name (GL_RENDERER) is a software rasterizer.
bool isSoftwareRasterizer(const QString& glRenderer);

// Runs once after the application object exists and before the first window. Looks at
// OpenGL only where Qt Quick would use it; the device found at an earlier start is trusted,
// so that the first frame does not wait for a throw-away OpenGL context.
void apply();

// Probes OpenGL again once the screen shows and keeps what it found for the next start;
// says what changed, "" when nothing did.
QString recheck();

// What apply() decided, for the log ("" before it ran).
QString description();

}  // namespace RendererChoice
