#pragma once

#include <QString>

// The version of this build: the project's version, with `git describe` of the sources
// when they were a git checkout ("0.1.0+66c08ae").
namespace BuildVersion {

QString text();

}  // namespace BuildVersion
