#pragma once

#include <gtest/gtest.h>
#include <QCoroTask>
#include <QTemporaryDir>
#include <memory>

#include "common/stand_process.h"
#include "common/test_support.h"

// A real stand on loopback and the program's registry pointed at it, with the
// protected store in memory and preferences in a temporary folder.
class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fails the test when no broker listens on 127.0.0.1:5672 (scripts/test starts one).
    static bool brokerAvailable();
    // The terminal link restored and paired with the stand's POS terminal 7 (a restaurant
    // without an address).
    void pairWithStandTerminal();

    // Every line logged so far, joined.
    QString logText() const { return capture->lines.join(QLatin1Char('\n')); }

    std::unique_ptr<StandProcess> stand;
    std::shared_ptr<CapturingOutput> capture;
    std::shared_ptr<MemorySecretStore> secrets;
    QTemporaryDir folder;
};
