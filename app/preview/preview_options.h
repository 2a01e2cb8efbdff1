#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// What the preview was asked to draw and where, read from its command line.
struct PreviewOptions {
    enum class Action { run, help, error };

    Action action = Action::run;
    QString text;  // the help, or what was wrong
    QString configPath;
    QString assetsDir;  // empty: the packaged assets only
    QString outDir;
    QStringList presets{"basic", "classic", "modern"};
    QStringList themes{"light", "dark"};
    QList<QSize> sizes{{1024, 768}, {1280, 1024}, {1920, 1080}};

    static constexpr int errorExitCode = 2;
    static PreviewOptions parse(const QStringList& arguments);
};
