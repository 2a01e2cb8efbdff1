// Any bytes give a pairing payload or a JsonReadError, read as the start-up reads its
// arguments: joined with blanks, parsed as one object, then read as a payload.
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

#include "backend/models/terminal_models.h"

namespace {

PayloadData read(const QByteArray& bytes) {
    return PayloadData::fromJson(JsonReader::parseObject(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A NUL ends an argument on the command line.
    const QStringList args =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .split(QChar());
    try {
        const QJsonObject object = JsonReader::parseObject(args.join(QLatin1Char(' ')).toUtf8());
        (void)QJsonDocument(object).toJson(QJsonDocument::Compact);
        const QByteArray written = PayloadData::fromJson(object).toJson().toJsonText();
        if (read(written).toJson().toJsonText() != written) std::abort();
    } catch (const JsonReadError&) {
    }
    return 0;
}
