#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One picture of the POS the scenario shows: a context as the terminal would send it.
struct ScenarioScene {
    QString name;        // the file name without its number and ".json", e.g. "line-pizza"
    QByteArray context;  // compact JSON text with the members in the order written
};

namespace ScenarioScenes {

// Marks the stand's own address in the scene files; picture addresses point at it.
inline constexpr auto standPlaceholder = "{stand}";

// The built-in scenes in file-name order, "{stand}" replaced by `standBaseUrl`
// (e.g. "http://127.0.0.1:18080"). Empty with a message when a file is not one object.
QList<ScenarioScene> load(const QString& standBaseUrl, QString* error);

// The scene's file name ("03-line-pizza.json") without its number and extension.
QString nameOf(const QString& fileName);

// JSON text without the blanks between tokens; strings stay as written.
QByteArray compact(const QByteArray& json);

}  // namespace ScenarioScenes
