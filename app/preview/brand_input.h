#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "brand/build_config.h"

// One thing wrong with what the designer handed in, as stderr shows it: file, key, what.
struct InputProblem {
    QString file;
    QString key;  // empty when the whole file is meant
    QString what;

    QString text() const;
};

// The longest text of a build configuration the preview draws; longer ones are cut.
inline constexpr qsizetype maximumConfigTextLength = 2000;

// Reads the build configuration, leaving out each value `accept` (or the reading itself)
// rejects, one by one, and reporting it; the default design when nothing usable is left.
BuildConfig readBuildConfig(const QString& path,
                            const std::function<void(const BuildConfig&)>& accept,
                            QList<InputProblem>& problems);

// A folder holding "assets/…": the packaged assets with the designer's folder laid over
// them, each broken picture, font or JSON file of it reported and left out. The packaged
// resources' root when no folder is given.
QString prepareAssets(const QString& assetsDir, const QString& workDir,
                      QList<InputProblem>& problems);
