#pragma once

#include <QString>

// Turns a compiler function signature (SourceLocation::function_name) into
// the caller part of a log line: "Type.method" for members, the plain name for free
// functions, "" when nothing can be made of it.
QString callerNameFromSignature(const char* signature);
