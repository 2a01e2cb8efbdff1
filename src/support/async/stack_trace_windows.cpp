/*
 * Records the addresses of the stack through Boost.Stacktrace and resolves them in text(), one
 * line per frame, with file and line number where the source is known.
 */
#include "support/async/stack_trace.h"

// Named through the debugger engine (DbgHelp), which Windows has no cheaper stand-in for.

#include <QStringList>
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/stacktrace.hpp>

StackTrace StackTrace::capture(int skip) {
    StackTrace trace;
    // The extra 1 leaves out capture() itself; AppError's skip of 1 becomes 2 and drops its
    // constructor as well.
    for (const boost::stacktrace::frame& frame : boost::stacktrace::stacktrace(1 + skip, 48))
        trace._frames.push_back(const_cast<void*>(frame.address()));
    return trace;
}

QString StackTrace::text() const {
    QStringList lines;
    for (void* address : _frames) {
        const boost::stacktrace::frame frame(address);
        QString line = QString::fromStdString(frame.name());
        // An address without a name is kept in hexadecimal, 4096 as 0x1000, so the frame is not
        // lost.
        if (line.isEmpty()) line = QStringLiteral("0x") + QString::number(quintptr(address), 16);
        if (const std::string file = frame.source_file(); !file.empty())
            line += QStringLiteral(" at ") + QString::fromStdString(file) + QLatin1Char(':') +
                    QString::number(frame.source_line());
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
