/*
 * Reads form fields out of a multipart/form-data request in two calls: boundary() takes the
 * separator from the Content-Type, and parse() cuts the body up with it. parse() moves one
 * position from delimiter to delimiter and hands each part's header block to fieldName(). A body
 * that breaks off before the closing delimiter gives none, not the fields read so far.
 */
#include "multipart_form.h"

#include <QList>

namespace {

QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    // The size check keeps a lone quote, which is both first and last character, from being cut.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The value of a "; key=value" parameter of a header value.
QByteArray parameter(const QByteArray& headerValue, QByteArrayView key) {
    const QList<QByteArray> parts = headerValue.split(';');
    // Part 0 is the value itself, such as form-data, so the search begins at 1. Names are
    // lowercased before comparing, so key must be lowercase.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0) continue;
        if (parts[i].left(equals).trimmed().toLower() == key)
            return unquoted(parts[i].mid(equals + 1));
    }
    return {};
}

// The field name from a part's header block.
QString fieldName(const QByteArray& headerBlock) {
    // Splitting on the newline can leave a carriage return at a line's end; the trimming below
    // removes it.
    for (const QByteArray& line : headerBlock.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        if (line.left(colon).trimmed().toLower() != "content-disposition") continue;
        return QString::fromUtf8(parameter(line.mid(colon + 1).trimmed(), "name"));
    }
    return {};
}

}  // namespace

namespace MultipartForm {

QByteArray boundary(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    if (contentType.left(semicolon).trimmed().toLower() != "multipart/form-data") return {};
    return parameter(contentType, "boundary");
}

std::optional<QHash<QString, QByteArray>> parse(const QByteArray& body,
                                                const QByteArray& boundary) {
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The line break before a delimiter belongs to the delimiter, so it never ends up in a field's
    // content.
    const QByteArray partEnd = "\r\n" + delimiter;

    // Anything before the first delimiter is a preamble to skip.
    qsizetype pos = 0;
    if (!body.startsWith(delimiter)) {
        pos = body.indexOf(partEnd);
        if (pos < 0) return std::nullopt;
        // Steps over the line break only, so pos stands on the delimiter just as it does without a
        // preamble.
        pos += 2;
    }
    pos += delimiter.size();

    QHash<QString, QByteArray> fields;
    while (true) {
        if (body.mid(pos, 2) == "--") return fields;  // the closing delimiter
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        if (lineEnd < 0) return std::nullopt;
        pos = lineEnd + 2;

        QByteArray headers;
        qsizetype contentStart = pos + 2;
        // A part may have no headers: the blank line then comes at once and the content starts 2
        // bytes on.
        if (body.mid(pos, 2) != "\r\n") {
            const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
            if (headersEnd < 0) return std::nullopt;
            headers = body.mid(pos, headersEnd - pos);
            contentStart = headersEnd + 4;
        }
        const qsizetype contentEnd = body.indexOf(partEnd, contentStart);
        if (contentEnd < 0) return std::nullopt;

        const QString name = fieldName(headers);
        // A part without a name is dropped, and of repeated names the first is kept.
        if (!name.isEmpty() && !fields.contains(name))
            fields.insert(name, body.mid(contentStart, contentEnd - contentStart));
        pos = contentEnd + partEnd.size();
    }
}

}  // namespace MultipartForm
