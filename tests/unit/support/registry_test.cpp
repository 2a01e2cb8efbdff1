/*
 * Tests the registry that hands out objects by type, registered as a ready instance, a lazy
 * singleton or a factory with or without parameters. Counted keeps a static count of its
 * constructions, which tells a cached object from a new one, and the fixture sets it to zero
 * before each test. Each test works on a registry of its own, not on the shared di.
 */
#include <gtest/gtest.h>
#include <QString>

#include "support/di/registry.h"

namespace {

struct Counted {
    static inline int created = 0;
    Counted() { ++created; }
    // A virtual member makes the type polymorphic, which the dynamic_cast to Derived further down
    // requires.
    virtual ~Counted() = default;
};
struct Derived : Counted {};
struct Pair {
    Pair(int a, QString b) : number(a), text(std::move(b)) {}
    int number;
    QString text;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::created = 0; }
    Registry registry;
};

TEST_F(RegistryTest, EagerSingletonIsTheGivenInstance) {
    auto instance = std::make_shared<Derived>();
    registry.registerSingleton<Counted>(instance);
    EXPECT_EQ(registry.get<Counted>(), instance);
    EXPECT_EQ(registry.get<Counted>(), instance);
}

TEST_F(RegistryTest, LazySingletonIsCreatedOnFirstLookupOnly) {
    registry.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
    EXPECT_EQ(Counted::created, 0);
    auto first = registry.get<Counted>();
    auto second = registry.get<Counted>();
    EXPECT_EQ(Counted::created, 1);
    EXPECT_EQ(first, second);
}

TEST_F(RegistryTest, FactoryCreatesOnEveryLookup) {
    registry.registerFactory<Counted>([] { return std::make_shared<Counted>(); });
    // Both objects live until the comparison is done, so they cannot share an address.
    EXPECT_NE(registry.get<Counted>(), registry.get<Counted>());
    EXPECT_EQ(Counted::created, 2);
}

TEST_F(RegistryTest, FactoryWithTwoParametersPassesThem) {
    registry.registerFactoryParam<Pair, int, QString>(
        [](int a, QString b) { return std::make_shared<Pair>(a, std::move(b)); });
    auto made = registry.get<Pair, int, QString>(7, QStringLiteral("seven"));
    EXPECT_EQ(made->number, 7);
    EXPECT_EQ(made->text, QStringLiteral("seven"));
    // A factory with parameters is not found by a lookup without them, even though the type is the
    // same.
    EXPECT_THROW((registry.get<Pair>()), Registry::NotRegistered);
}

TEST_F(RegistryTest, UnregisteredLookupsThrowAndUnregisterForgets) {
    EXPECT_FALSE(registry.isRegistered<Counted>());
    EXPECT_THROW(registry.get<Counted>(), Registry::NotRegistered);
    registry.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
    EXPECT_TRUE(registry.isRegistered<Counted>());
    registry.unregister<Counted>();
    EXPECT_FALSE(registry.isRegistered<Counted>());
    EXPECT_THROW(registry.get<Counted>(), Registry::NotRegistered);
}

TEST_F(RegistryTest, ReRegisteringReplacesAndResetForgetsAll) {
    registry.registerLazySingleton<Counted>([] { return std::make_shared<Counted>(); });
    // Holding the old instance keeps its memory in use, so the new one cannot turn up at the same
    // address and look equal.
    auto old = registry.get<Counted>();
    registry.registerLazySingleton<Counted>([] { return std::make_shared<Derived>(); });
    EXPECT_NE(registry.get<Counted>(), old);
    EXPECT_NE(dynamic_cast<Derived*>(registry.get<Counted>().get()), nullptr);
    registry.reset();
    EXPECT_FALSE(registry.isRegistered<Counted>());
}

TEST_F(RegistryTest, ConstructorMayUseTheRegistry) {
    registry.registerLazySingleton<Pair>([] { return std::make_shared<Pair>(1, QString()); });
    // The creator calls get on the registry whose lookup is still running. A plain mutex held
    // while creating would deadlock here.
    registry.registerLazySingleton<Counted>([this] {
        registry.get<Pair>();  // a dependency created on the way
        return std::make_shared<Counted>();
    });
    EXPECT_EQ(registry.get<Counted>(), registry.get<Counted>());
    // The nested lookup must not upset the caching: two lookups of Counted still create one
    // object.
    EXPECT_EQ(Counted::created, 1);
}

}  // namespace
