/*
 * Loads the translation table and answers lookups for the one language the object was made with.
 * init() waits for TranslatorService and hands the result to apply(), which rebuilds _table for
 * getTranslate() to read. When the read throws, apply() is not reached and the table stays as it
 * was.
 */
#include "brand/translate.h"

#include "brand/app_translates.h"
#include "support/logging/log.h"

QCoro::Task<void> Translate::init() {
    TranslatorService service;
    const ReadTranslateFileResult result = co_await service.readTranslate();
    apply(result);
}

void Translate::apply(const ReadTranslateFileResult& result) {
    // Cleared before the early return below, so texts of an earlier load do not outlive a file
    // without the language.
    _table.clear();
    if (!result.error.isEmpty()) logW(QStringLiteral("Ошибки в файле переводов: ") + result.error);
    // parse() lowercases the header's languages, so _language matches only when it is lower case
    // too.
    if (!result.languages.contains(_language)) {
        logW(QStringLiteral("В файле переводов нет языка [") + _language +
             QStringLiteral("], используются тексты по умолчанию"));
        return;
    }
    for (const TranslateRow& row : result.rows) {
        // A short line has no text for this language: it must not blank the default.
        if (row.missingLanguages.contains(_language)) {
            logW(QStringLiteral("Неполная строка в файле переводов key[") + row.key +
                 QStringLiteral("] language[") + _language +
                 QStringLiteral("], используется текст по умолчанию"));
            continue;
        }
        // A repeated key keeps its last row. A cell that is present but empty is stored as an
        // empty text.
        _table.insert(row.key, row.texts.value(_language));
    }
    logI(QStringLiteral("Переводы загружены language[") + _language + QStringLiteral("] count[") +
         QString::number(_table.size()) + QLatin1Char(']'));
}

std::optional<QString> Translate::getTranslate(const QString& key) const {
    const auto it = _table.constFind(key);
    if (it == _table.constEnd()) return std::nullopt;
    return *it;
}

QString Translate::text(const QString& key, const QString& defaultText) const {
    return resolveAppText(key, defaultText);
}
