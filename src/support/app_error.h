#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

#include "support/async/stack_trace.h"

// Base of the program's own error objects; text() is their text form in log lines.
// Each keeps the stack where it was made, so a report shows where it came from.
class AppError : public std::exception {
public:
    explicit AppError(QString text)
        : _text(std::move(text)), _utf8(_text.toUtf8()), _trace(StackTrace::capture(1)) {}
    virtual QString text() const { return _text; }
    const char* what() const noexcept override { return _utf8.constData(); }
    const StackTrace& trace() const { return _trace; }

private:
    QString _text;
    QByteArray _utf8;
    StackTrace _trace;
};
