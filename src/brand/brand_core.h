#pragma once

#include <QString>

// Console line of the brand core library; deliberately not the tagged product log.
void tavlenLog(const QString& text);
