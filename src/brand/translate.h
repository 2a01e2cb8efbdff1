#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QString>
#include <optional>

#include "brand/translator_service.h"
#include "support/text_provider.h"

// The UI language and the translated texts by key, read from the translation table.
// Registered as the program's TextProvider, so every appText() goes through it.
class Translate : public TextProvider {
public:
    explicit Translate(QString language = QStringLiteral("ru")) : _language(std::move(language)) {}

    // Fails when the table cannot be read; malformed lines only cost their texts.
    QCoro::Task<void> init();
    void apply(const ReadTranslateFileResult& result);

    const QString& language() const { return _language; }
    std::optional<QString> getTranslate(const QString& key) const;
    QString text(const QString& key, const QString& defaultText) const override;

private:
    QString _language;
    QHash<QString, QString> _table;
};
