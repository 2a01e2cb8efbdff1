#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of the program's own error objects; text() is their text form in log lines.
class AppError : public std::exception {
public:
    explicit AppError(QString text) : _text(std::move(text)), _utf8(_text.toUtf8()) {}
    virtual QString text() const { return _text; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _text;
    QByteArray _utf8;
};
