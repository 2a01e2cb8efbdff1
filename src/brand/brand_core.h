#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <exception>

#include "support/app_error.h"
#include "support/logging/source_location.h"

// Console line of the brand core library; deliberately not the tagged product log.
void tavlenLog(const QString& text);

// The failure type of the brand core library; its text form is a banner.
class AppBuilderException : public AppError {
public:
    AppBuilderException(QString message, QString cause, QString stackTrace);

    const QString& message() const { return _message; }
    const QString& cause() const { return _cause; }
    const QString& stackTrace() const { return _stackTrace; }

    static QString banner(const QString& message, const QString& cause);

private:
    QString _message;
    QString _cause;
    QString _stackTrace;
};

// Throws an AppBuilderException; a cause that is one already gives its own cause
// and stack trace, so wrapping never nests. Without a stack trace the call site is used.
[[noreturn]] void throwError(const QString& message, const QString& cause,
                             const QString& stackTrace = {},
                             SourceLocation caller = SourceLocation::current());
[[noreturn]] void throwError(const QString& message, std::exception_ptr cause,
                             const QString& stackTrace = {},
                             SourceLocation caller = SourceLocation::current());

// The bytes at useGlobalLinkIfNeed(path, baseUrl); fails with AppBuilderException.
QCoro::Task<QByteArray> loadFile(QString baseUrl, QString path);
// Writes the bytes to a file whose folder must exist; returns its path.
QCoro::Task<QString> saveFile(QByteArray bytes, QString path);

// A relative link is appended to the base as it stands; then "///" becomes "//".
QString useGlobalLinkIfNeed(const QString& link, const QString& base);
// As above, but a base ending in "/" and a link starting with "/" share one "/".
QString useGlobalLinkIfNeedApp(const QString& link, const QString& base);
