#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Starts the keyring helper before the application object exists, which QProcess needs: its
// start is most of the time the stored pairing takes to read, and it then overlaps the
// screen's own. Where this is not supported, the helper starts with the first request.
namespace KeyringHelperLaunch {

struct Launched {
    qintptr socket = -1;  // our end of the helper's standard input and output
    qint64 pid = 0;
};

// The folder of the running program, read without the application object; empty when unknown.
QString programFolder();

// Starts `path` with one end of a socket pair as its standard input and output; none when
// it could not, or where not supported.
std::optional<Launched> launch(const QString& path);

// Closes our sending side: the helper answers what it was asked and leaves.
void endInput(qintptr socket);

// The helper's exit code once it left (waiting up to a moment for it), or none when it had
// to be killed. A helper given up on is killed at once.
std::optional<int> reap(qint64 pid, bool kill);

}  // namespace KeyringHelperLaunch
