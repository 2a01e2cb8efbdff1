#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>

// Downloads the fonts named by a development configuration answer; registered in `di`.
class FontDownloader {
public:
    virtual ~FontDownloader() = default;
    virtual QCoro::Task<void> download(QString host, QJsonObject answer) = 0;
};
