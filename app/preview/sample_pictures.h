#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

class PreviewScreen;

// One picture of the guest screen as the preview draws it: the context on screen, and what
// opens over it.
struct SamplePicture {
    QString name;  // "01-idle"
    QJsonObject context;
    // The context just before, for pictures of a change: the marks show on the picture.
    QJsonObject contextBefore;
    // Opens a dialog through the program's navigation; none for a plain screen.
    std::function<void()> openDialog;
};

struct RootPayload;

// The pairing the samples show (the status card names its terminal and restaurant).
RootPayload samplePairing();
// The pictures of the bundled samples, in the order of their file names.
QList<SamplePicture> samplePictures();
// Whatever a picture opened is closed.
void closeDialogs();
