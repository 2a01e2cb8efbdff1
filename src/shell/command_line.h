#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line. Everything that is not an option is the
// pairing payload (a JSON object, possibly split by the shell into several arguments).
struct CommandLine {
    enum class Action { run, help, version, error };
    static constexpr int errorExitCode = 2;

    Action action = Action::run;
    // The help or version text, or what was wrong.
    QString text;
    // The payload's pieces, in order.
    QStringList payload;
    // The display asked for by name, or none.
    QString screen;

    // `arguments` without the program's own path.
    static CommandLine parse(const QStringList& arguments);
};
