// Any bytes give a connect answer or a JsonReadError, read as the terminals client reads
// its body; the answer is stored as written and read again at the next start, so
// reading it back must give the same answer.
#include <cstdint>
#include <cstdlib>

#include "backend/models/terminal_models.h"

namespace {

ConnectResponse read(const QByteArray& bytes) {
    return ConnectResponse::fromJson(JsonReader(JsonReader::parseObject(bytes)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ConnectResponse answer = read(bytes);
        const QByteArray written = answer.toJson().toJsonText();
        if (read(written).toJson().toJsonText() != written) std::abort();
    } catch (const JsonReadError&) {
    }
    return 0;
}
