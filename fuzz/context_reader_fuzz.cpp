// Any bytes give a context or a JsonReadError; a context read back from its own
// writing is equal to it.
#include <cstdint>
#include <cstdlib>

#include "backend/models/app_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const AppContext context = AppContext::fromBytes(bytes);
        const QByteArray written = context.toJson().toJsonText();
        if (!(AppContext::fromBytes(written) == context)) std::abort();
        if (context.order) (void)context.order->getTotalPrice();
    } catch (const JsonReadError&) {
    }
    return 0;
}
