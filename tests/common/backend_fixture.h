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

    // Every line logged so far, joined.
    QString logText() const { return capture->lines.join(QLatin1Char('\n')); }

    std::unique_ptr<StandProcess> stand;
    std::shared_ptr<CapturingOutput> capture;
    std::shared_ptr<MemorySecretStore> secrets;
    QTemporaryDir folder;
};
