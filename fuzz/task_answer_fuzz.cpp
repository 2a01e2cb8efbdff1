// Any bytes give a task answer or a JsonReadError, read as the terminals client reads
// its body; a succeeded subscribe carries its context in "result", read as the
// terminals service reads it.
#include <cstdint>
#include <cstdlib>

#include "backend/models/task_models.h"

namespace {

TaskResponse read(const QByteArray& bytes) {
    return TaskResponse::fromJson(JsonReader(JsonReader::parseObject(bytes)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const TaskResponse answer = read(bytes);
        const QByteArray written = answer.toJson().toJsonText();
        if (read(written).toJson().toJsonText() != written) std::abort();
        if (answer.is(TaskStatus::succeeded) && answer.result && answer.result->isObject())
            (void)AppContext::fromJson(answer.result->toObject());
    } catch (const JsonReadError&) {
    }
    return 0;
}
