#pragma once

#include <QtGlobal>

// scripts/test runs every benchmark once with GS_BENCH_SHORT set: few samples, so that a
// broken benchmark fails CI; the figure then means nothing.
inline int benchSamples(int full, int brief) {
    return qEnvironmentVariableIsSet("GS_BENCH_SHORT") ? brief : full;
}
