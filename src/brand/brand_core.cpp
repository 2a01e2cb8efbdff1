#include "brand_core.h"

#include <cstdio>

void tavlenLog(const QString& text) {
    const QByteArray line = (QStringLiteral("[TAVLEN SDK] ") + text).toUtf8();
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}
