#pragma once

#include <QString>
#include <QStringList>

// The texts of the UI come from the translation service once it is registered;
// until then (and in tests) every key gives its default text.
class TextProvider {
public:
    virtual ~TextProvider() = default;
    virtual QString text(const QString& key, const QString& defaultText) const = 0;
};

QString appText(const QString& key, const QString& defaultText);

// The first "%s" of `pattern` replaced by `value`, taken literally.
QString fillPlaceholder(const QString& pattern, const QString& value);
// The "%s" of `pattern` replaced in order by `values`, taken literally: a "%s" inside a
// value is not filled by the next one.
QString fillPlaceholders(const QString& pattern, const QStringList& values);
