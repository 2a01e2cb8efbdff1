/*
 * Checks a table of GL renderer names against the test for software rasterizers; the AMD row
 * contains "LLVM" and must still be false, so that word alone proves nothing, and an empty name is
 * not software either.
 */
#include <gtest/gtest.h>

#include "shell/renderer_choice.h"

namespace {

TEST(RendererChoice, SoftwareRasterizersAreKnownByTheirGlRendererName) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Mesa Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1050/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& [name, software] : cases)
        EXPECT_EQ(RendererChoice::isSoftwareRasterizer(name), software) << name;
}

}  // namespace
