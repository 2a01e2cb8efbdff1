/*
 * Turns GS_VERSION, a macro that must expand to a string literal, into a QString.
 */
#include "support/build_version.h"

QString BuildVersion::text() {
    return QStringLiteral(GS_VERSION);
}
