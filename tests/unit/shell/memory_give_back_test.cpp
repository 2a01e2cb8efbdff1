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

// Memory goes back once the screen has rested on a context for a moment: once for each rest,
// however many contexts came before it.
TEST_F(MemoryGiveBackTest, MemoryGoesBackOnceTheScreenRests) {
    const QByteArray order = R"({"order":{"number":"1"}})";
    const QByteArray idle = R"({"greetingPromoImages":[]})";
    for (int i = 0; i < 5; ++i) {
        show(i % 2 ? idle : order);
        QTest::qWait(20);
    }
    EXPECT_EQ(givenBack, 0) << "not while contexts keep coming";
    EXPECT_TRUE(waitUntil([&] { return givenBack == 1; }, 2000));
    QTest::qWait(120);
    EXPECT_EQ(givenBack, 1) << "once for the rest";

    show(idle);
    EXPECT_EQ(givenBack, 1) << "not at once: the views still hold what they drew";
    EXPECT_TRUE(waitUntil([&] { return givenBack == 2; }, 2000));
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
