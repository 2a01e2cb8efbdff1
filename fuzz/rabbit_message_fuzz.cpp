// Any bytes give a message or a JsonReadError; a message read back from its own
// writing is equal to it.
#include <cstdint>
#include <cstdlib>

#include "backend/models/task_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const RabbitMessage message = RabbitMessage::fromBytes(bytes);
        const QByteArray written = message.toJson().toJsonText();
        if (!(RabbitMessage::fromBytes(written) == message)) std::abort();
        (void)message.isGsUpdateContext();
    } catch (const JsonReadError&) {
    }
    return 0;
}
