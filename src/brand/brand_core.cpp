/*
 * Loads and saves brand files, completes relative links, and reports failures as
 * AppBuilderException with a banner that stands out in the log. loadFile and saveFile are
 * coroutines that return the result or throw through throwError. The overload that takes an
 * exception_ptr turns any caught error into an AppBuilderException, so callers of loadFile meet
 * one error type for a failed request or a bad status.
 */
#include "brand/brand_core.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <cstdio>

#include "support/http/http_client.h"
#include "support/logging/caller_name.h"
#include "support/logging/log.h"

void tavlenLog(const QString& text) {
    const QByteArray line = (QStringLiteral("[TAVLEN SDK] ") + text).toUtf8();
    std::fprintf(stdout, "%s\n", line.constData());
    // Flushed per line, because piped output is buffered in blocks and a crash would lose the last
    // lines.
    std::fflush(stdout);
}

namespace {

const QString bangs = QString(62, QLatin1Char('!'));

QString reasonPhrase(int status) {
    switch (status) {
        case 400:
            return QStringLiteral("Bad Request");
        case 401:
            return QStringLiteral("Unauthorized");
        case 403:
            return QStringLiteral("Forbidden");
        case 404:
            return QStringLiteral("Not Found");
        case 405:
            return QStringLiteral("Method Not Allowed");
        case 408:
            return QStringLiteral("Request Timeout");
        case 429:
            return QStringLiteral("Too Many Requests");
        case 500:
            return QStringLiteral("Internal Server Error");
        case 502:
            return QStringLiteral("Bad Gateway");
        case 503:
            return QStringLiteral("Service Unavailable");
        case 504:
            return QStringLiteral("Gateway Timeout");
        default:
            // Other codes get no phrase, so the message then ends with the number and a space.
            return {};
    }
}

QString callSite(const QString& stackTrace, const SourceLocation& caller) {
    // A stack trace that was passed in wins; the caller's function name is only the substitute.
    if (!stackTrace.isEmpty()) return stackTrace;
    return callerNameFromSignature(caller.function_name());
}

void printLine(const QString& text) {
    const QByteArray line = text.toUtf8();
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

}  // namespace

// The base class is built before the members, so banner must read message and cause by reference
// here; the moves that empty them come afterwards.
AppBuilderException::AppBuilderException(QString message, QString cause, QString stackTrace)
    : AppError(banner(message, cause)),
      _message(std::move(message)),
      _cause(std::move(cause)),
      _stackTrace(std::move(stackTrace)) {}

QString AppBuilderException::banner(const QString& message, const QString& cause) {
    const QChar nl = QLatin1Char('\n');
    return QStringLiteral("[TAVLEN SDK]") + nl + bangs + nl + bangs + nl + message + nl +
           QStringLiteral("Exception:") + nl + cause + nl + bangs + nl + bangs + nl;
}

void throwError(const QString& message, const QString& cause, const QString& stackTrace,
                SourceLocation caller) {
    throw AppBuilderException(message, cause, callSite(stackTrace, caller));
}

void throwError(const QString& message, std::exception_ptr cause, const QString& stackTrace,
                SourceLocation caller) {
    try {
        // Rethrown only to sort the error by type. A null pointer throws nothing and falls through
        // to "unknown error" at the end.
        if (cause) std::rethrow_exception(cause);
    } catch (const AppBuilderException& inner) {
        // Keeps the inner cause and stack trace and replaces only the message, so banners do not
        // pile up inside each other.
        throw AppBuilderException(message, inner.cause(), inner.stackTrace());
    } catch (const std::exception& other) {
        throw AppBuilderException(message, errorText(other), callSite(stackTrace, caller));
    } catch (...) {
    }
    throw AppBuilderException(message, QStringLiteral("unknown error"),
                              callSite(stackTrace, caller));
}

// The parameters are taken by value because the coroutine may be suspended and resume after the
// caller's own strings are gone.
QCoro::Task<QByteArray> loadFile(QString baseUrl, QString path) {
    const QString url = useGlobalLinkIfNeed(path, baseUrl);
    tavlenLog(QStringLiteral("loading file from url: [") + url + QLatin1Char(']'));
    const QString message = QStringLiteral("CAN NOT LOAD FILE WITH URL[") + url +
                            QStringLiteral("]. PLEASE CHECK URL GETTING");
    std::exception_ptr failure;
    QByteArray body;
    try {
        HttpClient client;
        HttpRequest request;
        request.url = QUrl(url);
        HttpResponse response;
        try {
            response = co_await client.send(request);
        } catch (const HttpError& error) {
            // An error that carries a response is handled as an ordinary answer, so the status
            // check below can name the code. One without a response goes on to the outer handler.
            if (!error.response()) throw;
            response = *error.response();
        }
        // A 404 gives the cause "<url> - 404 Not Found". The throw is caught by the handler below
        // and wrapped again with the same message, which leaves that cause intact.
        if (response.statusCode > 399)
            throwError(message, url + QStringLiteral(" - ") + QString::number(response.statusCode) +
                                    QLatin1Char(' ') + reasonPhrase(response.statusCode));
        body = response.body;
        QStringDecoder decode(QStringDecoder::Utf8);
        // Decoded for the log only; the caller gets the raw bytes. Binary or short bodies are
        // logged by length.
        const QString text = decode(body);
        if (text.size() >= 100 && !decode.hasError())
            tavlenLog(QStringLiteral("loaded response[") + url + QStringLiteral("]: ") +
                      text.left(100));
        else
            tavlenLog(QStringLiteral("loaded response[") + url + QStringLiteral("] length ") +
                      QString::number(body.size()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throwError(message, failure);
    co_return body;
}

QCoro::Task<QString> saveFile(QByteArray bytes, QString path) {
    const QString line = QStringLiteral("saving file with path [") + path + QLatin1Char(']');
    printLine(line);
    tavlenLog(line);
    // Written aside and renamed: a crash or a full disk never leaves half a file to load.
    QSaveFile file(path);
    // The checks run in order, so commit is reached only after a full write. If any step fails, a
    // file already at path stays as it was. QSaveFile does not create folders, so the target
    // folder must exist.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throwError(QStringLiteral("CAN NOT SAVE FILE WITH PATH[") + path + QLatin1Char(']'),
                   file.errorString());
    co_return path;
}

// An empty link stays empty, and one that begins with "http" in any case counts as complete.
// Others are appended to base as they are: "a.png" with base "x/" gives "x/a.png".
QString useGlobalLinkIfNeed(const QString& link, const QString& base) {
    QString result = link;
    if (!link.isEmpty() && !link.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        result = base + link;
    return result.replace(QLatin1String("///"), QLatin1String("//"));
}

// Drops one of two meeting slashes first: base "x/" and link "/a.png" give "x/a.png", where the
// plain version gives "x//a.png".
QString useGlobalLinkIfNeedApp(const QString& link, const QString& base) {
    QString relative = link;
    if (base.endsWith(QLatin1Char('/')) && relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return useGlobalLinkIfNeed(relative, base);
}
