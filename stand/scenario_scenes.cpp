/*
 * Loads the scenario's scenes from the program's Qt resources: each file is stripped of blanks,
 * gets the stand's address and is then checked to be one JSON object. The text is kept and not the
 * parsed object, because QJsonObject would sort the members.
 */
#include "scenario_scenes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "json_text.h"

namespace ScenarioScenes {

QString nameOf(const QString& fileName) {
    static const QRegularExpression numbered(QStringLiteral("^\\d+-(.+)\\.json$"));
    const auto match = numbered.match(fileName);
    if (match.hasMatch()) return match.captured(1);
    // A name without a number loses only its extension: "idle.json" gives "idle".
    return fileName.endsWith(QLatin1String(".json")) ? fileName.chopped(5) : fileName;
}

QByteArray compact(const QByteArray& json) {
    QByteArray out;
    out.reserve(json.size());
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            // An escape is copied as a pair, so in "a\"b" the middle quote does not end the
            // string.
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    return out;
}

QList<ScenarioScene> load(const QString& standBaseUrl, QString* error) {
    const QDir folder(QStringLiteral(":/scenario"));
    QList<ScenarioScene> scenes;
    // Names sort as text, so the numbers need equal width: "10-" comes before "9-" but after
    // "09-".
    for (const QString& file :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile source(folder.filePath(file));
        if (!source.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read scene ") + file;
            return {};
        }
        QByteArray text = compact(source.readAll());
        // The address goes in before the check, so the text checked is the text kept.
        text.replace(standPlaceholder, standBaseUrl.toUtf8());
        if (!JsonText::parseObject(text)) {
            *error = QStringLiteral("scene ") + file + QStringLiteral(" is not one JSON object");
            return {};
        }
        scenes.append({nameOf(file), text});
    }
    if (scenes.isEmpty()) *error = QStringLiteral("no scenes are built in");
    return scenes;
}

}  // namespace ScenarioScenes
