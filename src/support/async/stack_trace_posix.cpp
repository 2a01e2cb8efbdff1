/*
 * Records return addresses with backtrace() and looks up their names only in text(); without
 * execinfo.h the trace stays empty.
 */
#include "support/async/stack_trace.h"

#include <QStringList>
#include <cstdlib>

// glibc's own unwinder and dladdr naming: cheap enough for every error the program makes.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define GS_HAS_EXECINFO 1
#endif

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
#ifdef GS_HAS_EXECINFO
    void* frames[48];
    const int count = backtrace(frames, 48);
    // Frame 0 is capture() itself, so a skip of 1 starts copying at frame 2. Skipped frames count
    // towards the 48.
    for (int i = 1 + skip; i < count; ++i) trace._frames.push_back(frames[i]);
#else
    Q_UNUSED(skip);
#endif
    return trace;
}

QString StackTrace::text() const {
    QStringList lines;
#ifdef GS_HAS_EXECINFO
    char** symbols = backtrace_symbols(_frames.data(), static_cast<int>(_frames.size()));
    for (size_t i = 0; symbols && i < _frames.size(); ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The array and its strings are one block, freed once; it is null on failure, which the loop
    // checks.
    std::free(symbols);
#endif
    return lines.join(QLatin1Char('\n'));
}
