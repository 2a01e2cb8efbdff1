#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common/test_support.h"
#include "link/service_app_context.h"
#include "shell/memory_give_back.h"
#include "shell/platform/freed_memory.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"

namespace {

using namespace std::chrono_literals;

class MemoryGiveBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        di.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        di.registerLazySingleton<ServiceAppContext>(
            [] { return std::make_shared<ServiceAppContext>(); });
        release = std::make_unique<MemoryGiveBack>([this] { ++givenBack; }, 50ms);
    }
    void TearDown() override {
        release.reset();
        di.reset();
    }
    static void show(const QByteArray& json) {
        di.get<ServiceAppContext>()->setContext(AppContext::fromBytes(json));
    }

    int givenBack = 0;
    std::unique_ptr<MemoryGiveBack> release;
};

// Only an order's closing hands memory back, once and a moment later; an order opening
// before then keeps it.
TEST_F(MemoryGiveBackTest, AClosedOrderGivesMemoryBackOnce) {
    const QByteArray order = R"({"order":{"number":"1"}})";
    const QByteArray idle = R"({"greetingPromoImages":[]})";
    show(idle);
    show(order);
    show(order);
    QTest::qWait(120);
    EXPECT_EQ(givenBack, 0) << "no order closed yet";

    show(idle);
    show(idle);
    EXPECT_EQ(givenBack, 0) << "not at once: the views still hold the rows";
    EXPECT_TRUE(waitUntil([&] { return givenBack == 1; }, 2000));
    QTest::qWait(120);
    EXPECT_EQ(givenBack, 1);

    show(order);
    show(idle);
    show(order);
    QTest::qWait(120);
    EXPECT_EQ(givenBack, 1) << "an order opened again before the moment passed";
}

}  // namespace

#if defined(__GLIBC__)
// Large blocks freed one after another, each with a small block made after it that stays (a
// picture decoded, then the next order's row): the heap does not grow by the large ones.
TEST(FreedMemory, LargeBlocksFreedLeaveTheHeapAsItWas) {
    FreedMemory::keepLargeBlocksApart();
    const auto touched = [](std::size_t size) {
        char* block = static_cast<char*>(std::malloc(size));
        std::memset(block, 1, size);
        return block;
    };
    const std::size_t before = mallinfo2().arena;
    std::vector<char*> small;
    for (int i = 0; i < 8; ++i) {
        char* large = touched((std::size_t(8) << 20) - i * (std::size_t(256) << 10));
        small.push_back(touched(64));
        std::free(large);
    }
    const std::size_t grown = mallinfo2().arena - before;
    for (char* block : small) std::free(block);
    EXPECT_LT(grown, std::size_t(1) << 20) << "bytes the heap grew by";
    EXPECT_TRUE(FreedMemory::giveBack()) << "glibc can hand freed memory back";
}
#endif
