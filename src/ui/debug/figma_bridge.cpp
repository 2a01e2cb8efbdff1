/*
 * Feeds the fetched design frame and its settings to QML. Settings are read from and written to
 * ToolsFigma on each call, while the frame is mirrored here as a PNG in a temporary folder. Update
 * events from the bus lead to update(), which rewrites the file when the frame differs and then
 * signals QML.
 */
#include "ui/debug/figma_bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "diagnostics/tools_figma.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/log.h"

namespace {

std::shared_ptr<ToolsFigma> tools() {
    return di.get<ToolsFigma>();
}

}  // namespace

FigmaBridge::FigmaBridge() {
    _subscription = di.get<ToolsEventBus>()->subscribe<EventFigmaUpdate>(
        [this](const EventFigmaUpdate&) { update(); });
    update();
}

FigmaBridge::~FigmaBridge() {
    // The handler captures a raw this, so it must not outlive the bridge.
    _subscription->unsubscribe();
}

bool FigmaBridge::enabled() const {
    return tools()->isFigmaEnabled();
}

void FigmaBridge::setEnabled(bool value) {
    if (value != enabled()) tools()->setFigmaEnabled(value);
}

QString FigmaBridge::url() const {
    return tools()->getFigmaUrl();
}

bool FigmaBridge::loading() const {
    return tools()->loading();
}

QString FigmaBridge::errorText() const {
    return tools()->error().value_or(QString());
}

void FigmaBridge::setUrl(const QString& url) {
    // The url is a parameter because the coroutine frame keeps parameters; a capture would die
    // with the temporary lambda.
    runDetached([](QString url) -> QCoro::Task<void> { co_await tools()->setFigmaUrl(url); }(url));
}

void FigmaBridge::update() {
    const auto& image = tools()->image();
    const QByteArray bytes = image.value_or(QByteArray());
    // Copies of one frame share their bytes: comparing where they sit is enough.
    if (bytes.constData() != _shownBytes.constData() || bytes.size() != _shownBytes.size()) {
        // Holding the shown bytes also keeps their buffer alive, so a later frame cannot reuse the
        // address and pass for the same one.
        _shownBytes = bytes;
        _imageSource.clear();
        if (!_folder) _folder = std::make_unique<QTemporaryDir>();
        // A new name for every frame: the image element would show its cached one.
        QDir(_folder->path()).removeRecursively();
        QDir().mkpath(_folder->path());
        if (!bytes.isEmpty() && _folder->isValid()) {
            QFile file(_folder->filePath(QStringLiteral("frame-%1.png").arg(++_imageSerial)));
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                _imageSource = QUrl::fromLocalFile(file.fileName());
            else
                logE(QStringLiteral("Figma frame not saved: ") + file.errorString());
        }
    }
    emit changed();
}
