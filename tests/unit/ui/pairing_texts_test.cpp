/*
 * Compares the two Russian messages of terminal pairing, the confirmation question and the status
 * card, as exact strings. The confirmation gets its payload as an argument, while the status card
 * takes it from the ServicePayloads singleton. The fixture therefore builds a fresh registry
 * before each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "common/test_support.h"
#include "link/service_payloads.h"
#include "support/di/registry.h"
#include "support/storage/tools_storage.h"
#include "ui/dialogs/connect_dialog.h"
#include "ui/dialogs/status_dialog.h"

namespace {

RootPayload payloadOf(const QString& terminal, const QString& restaurant) {
    RootPayload root;
    root.payload.terminal_info.terminal.id = terminal;
    root.payload.terminal_info.restaurant.name = restaurant;
    return root;
}

class PairingTexts : public ::testing::Test {
protected:
    void SetUp() override {
        resetRegistryWithCapturingLogger();
        registerMemoryStorage(folder.path());
        di.registerSingleton<ServicePayloads>(std::make_shared<ServicePayloads>());
    }
    void TearDown() override { di.reset(); }

    // Outlives the registry contents: TearDown resets di before the fixture's members are
    // destroyed, so the storage folder still exists then.
    QTemporaryDir folder;
};

// The restaurant's name goes in as it stands; only the whole message is trimmed.
TEST_F(PairingTexts, ConfirmationNamesTheRestaurantAndIsTrimmedAsAWhole) {
    // The three spaces before Кафе are one from the sentence plus two from the name; the two after
    // it survive because the question mark ends the message.
    const std::pair<const char*, const char*> cases[] = {
        {"Демо", "Вы хотите подключить терминал в\u00a0ресторане Демо?"},
        {"  Кафе  ", "Вы хотите подключить терминал в\u00a0ресторане   Кафе  ?"},
        {"", "Вы хотите подключить терминал в\u00a0ресторане ?"},
        {"%s и %s", "Вы хотите подключить терминал в\u00a0ресторане %s и %s?"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ConnectState::confirmMessage(payloadOf("t", QString::fromUtf8(name))),
                  QString::fromUtf8(expected))
            << name;
}

TEST_F(PairingTexts, StatusCardNamesTerminalAndRestaurantOrNothingWithoutAPairing) {
    const AlertParams unpaired = StatusDialog::build();
    // Both values are empty here, and trimming takes the space that would otherwise end the text.
    EXPECT_EQ(unpaired.message, QString::fromUtf8("Терминал №\u2028в ресторане"));
    EXPECT_TRUE(unpaired.onButtonTap) << "the button unlinks";
    EXPECT_FALSE(unpaired.secondaryButtonText.has_value());

    di.get<ServicePayloads>()->setData(payloadOf("term-7", QString::fromUtf8(" Демо ")));
    // One space of the sentence plus the name's leading one make two; the trailing one falls to
    // the trim.
    EXPECT_EQ(StatusDialog::build().message,
              QString::fromUtf8("Терминал №term-7\u2028в ресторане  Демо"));
    // A "%s" in the terminal's id is its own text, not the restaurant's place.
    di.get<ServicePayloads>()->setData(payloadOf("t%s", QString::fromUtf8("Демо")));
    EXPECT_EQ(StatusDialog::build().message,
              QString::fromUtf8("Терминал №t%s\u2028в ресторане Демо"));
}

}  // namespace
