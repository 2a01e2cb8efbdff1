#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>
#include <QStringList>

#include "support/app_error.h"

struct TranslateRow {
    QString key;
    QMap<QString, QString> texts;  // language -> text
    // Languages the line had no cell for (their texts are "").
    QStringList missingLanguages;
};

struct ReadTranslateFileResult {
    QStringList languages;
    QList<TranslateRow> rows;
    QString error;
};

class TranslateFileError : public AppError {
public:
    using AppError::AppError;
};

// Reads the tab-separated translation table "assets/translate.txt".
class TranslatorService {
public:
    static constexpr auto assetPath = "assets/translate.txt";

    // Fails when the asset is missing or not valid UTF-8.
    QCoro::Task<ReadTranslateFileResult> readTranslate();

    // The table's bytes as the asset holds them; fails when they are not valid UTF-8.
    static ReadTranslateFileResult read(const QByteArray& bytes);
    static ReadTranslateFileResult parse(const QString& text);
};
