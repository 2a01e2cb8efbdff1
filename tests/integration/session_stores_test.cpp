/*
 * Checks how the token pair and the pairing payload are kept, restored, cleared and dropped,
 * against the stand's back end and the fixture's secret store. Values are set through the services
 * in the container. Restoring is tested on fresh service objects whose init() can only learn them
 * from storage. The last two tests make the token grant fail and look at which error comes out and
 * what is left of the session.
 */
#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "common/backend_fixture.h"
#include "link/service_auth.h"
#include "link/service_payloads.h"
#include "support/storage/tools_storage.h"

namespace {

AuthData authData(const QString& access, const QString& refresh) {
    AuthData data;
    data.access_token = access;
    data.refresh_token = refresh;
    data.token_type = "Bearer";
    return data;
}

// Gives equal values on each call, which lets the restart test compare the restored payload with a
// new one.
RootPayload payload() {
    return RootPayload::fromJson(JsonReader::parseObject(
        R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"pos-terminal-7","component_name":"plugin"},
        "terminal_info":{"terminal":{"id":"1","name":"Касса"},"terminal_group":{"id":"g","name":"Зал"},
        "restaurant":{"name":"R","company_name":"C","address":"A"}}}})"));
}

using SessionStores = BackendFixture;

TEST_F(SessionStores, TokenPresence) {
    auto auth = di.get<ServiceAuth>();
    EXPECT_FALSE(auth->isContainsToken());
    // Either token is enough to count as holding one, yet accessToken() follows the access token
    // alone: with "" and "r" the first is true and the second is empty.
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"a", "r", true}, {"", "r", true}, {"a", "", true}, {"", "", false}};
    for (const auto& [access, refresh, expected] : cases) {
        auth->setAuthData(authData(access, refresh));
        EXPECT_EQ(auth->isContainsToken(), expected)
            << access.toStdString() << "/" << refresh.toStdString();
        EXPECT_EQ(auth->accessToken().has_value(), !access.isEmpty());
    }
}

TEST_F(SessionStores, StateSurvivesARestartAndSecretsStayOutOfTheLog) {
    di.get<ServiceAuth>()->setAuthData(authData("secret-access", "secret-refresh"));
    di.get<ServicePayloads>()->setData(payload());
    di.get<ToolsStorage>()->putString(ServiceDevice::keyDeviceName, "Экран у кассы");
    // Lets pending writes finish before the secret store is read and new services load from it.
    syncWait(di.get<ToolsStorage>()->flush());
    EXPECT_TRUE(secrets->values.value(ServiceAuth::keyStorageAuthData).contains("secret-access"));

    // Built directly, not taken from the container, whose instances still hold the values in
    // memory and would prove nothing about storage.
    ServiceAuth restoredAuth;
    restoredAuth.init();
    ServicePayloads restoredPayloads;
    restoredPayloads.init();
    ServiceDevice device;
    device.init();
    EXPECT_EQ(restoredAuth.accessToken(), QStringLiteral("secret-access"));
    EXPECT_EQ(restoredPayloads.data(), payload());
    EXPECT_EQ(device.getDeviceName(), "Экран у кассы");
    // The masked line shows that the call was logged at all; without it, the two absence checks
    // below could pass on an empty log.
    EXPECT_TRUE(logText().contains(R"(Вызван {"access_token":"***")"));
    EXPECT_FALSE(logText().contains("secret-access"));
    EXPECT_FALSE(logText().contains("secret-refresh"));
}

TEST_F(SessionStores, ClearAppForgetsTokenAndPairing) {
    di.get<ServiceAuth>()->setAuthData(authData("a", "r"));
    di.get<ServicePayloads>()->setData(payload());
    di.get<ServiceAuth>()->clearApp();
    auto storage = di.get<ToolsStorage>();
    // Both the stored values and the copy in memory must go, or the pairing would come back at the
    // next init() or live on until a restart.
    EXPECT_EQ(storage->getStringNullable(ServiceAuth::keyStorageAuthData), std::nullopt);
    EXPECT_EQ(storage->getStringNullable(ServicePayloads::keyPayload), std::nullopt);
    EXPECT_FALSE(di.get<ServicePayloads>()->data().has_value());
}

TEST_F(SessionStores, UnreadableStoredValuesAreDroppedNotFatal) {
    auto storage = di.get<ToolsStorage>();
    // Two kinds of damage: text that is not JSON, and valid JSON with a string where a number
    // belongs.
    storage->putString(ServiceAuth::keyStorageAuthData, "{not json");
    storage->putString(ServicePayloads::keyPayload, R"({"seconds_left":"soon"})");
    ServiceAuth auth;
    ServicePayloads payloads;
    EXPECT_NO_THROW(auth.init());
    EXPECT_NO_THROW(payloads.init());
    EXPECT_FALSE(auth.authData().has_value());
    EXPECT_FALSE(payloads.data().has_value());
    // The bad value is also removed from storage, so the next start does not stumble over it
    // again.
    EXPECT_EQ(storage->getStringNullable(ServicePayloads::keyPayload), std::nullopt);
    EXPECT_EQ(capture->lines
                  .filter("[E] [ServicePayloads.init] Stored value of ServicePayloads.keyPayload")
                  .size(),
              1);
}

TEST_F(SessionStores, FailedTokenRequestFailsWithTheMappedAnswerOrTheTransportError) {
    // The stand now expects a different password, so it answers the grant with a refusal: an HTTP
    // answer, mapped to RequestException.
    stand->post("/_stand/token-password", {{"password", "another-password"}});
    try {
        syncWait(di.get<ServiceAuth>()->getNewToken(false));
        ADD_FAILURE() << "token obtained";
    } catch (const RequestException& error) {
        EXPECT_EQ(error.response.statusCode, 401);
        EXPECT_EQ(error.displayText, "invalid_grant");
    }
    // Nothing is expected to listen on port 1, so no answer comes to be mapped and the transport's
    // own HttpError gets through.
    di.registerLazySingleton<AuthRestClient>(
        [] { return std::make_shared<AuthRestClient>(QUrl("http://127.0.0.1:1")); });
    EXPECT_THROW(syncWait(di.get<ServiceAuth>()->getNewToken(false)), HttpError);
    // Neither failure may leave a token pair behind.
    EXPECT_FALSE(di.get<ServiceAuth>()->authData().has_value());
}

TEST_F(SessionStores, ExpiredSessionEndsOnA401WhenTheRuleIsOn) {
    di.get<ServiceAuth>()->setAuthData(authData("stale", "stale"));
    di.get<ServicePayloads>()->setData(payload());
    // The grant fails without refusing the pair, so the 401 reaches the runner with a token held.
    stand->addFault({{"path", "/openid-connect/token"}, {"status", 503}});
    // The failed call does not throw here: send() returns the error inside the details, and the
    // session is cleared along the way.
    const auto details = syncWait([]() -> QCoro::Task<ResponseDetails<TaskResponse>> {
        Request<TaskResponse> request(di.get<TerminalsRestClient>()->getTask("x"), true, false);
        co_return co_await request.send();
    }());
    EXPECT_TRUE(details.apiException.has_value());
    EXPECT_FALSE(di.get<ServicePayloads>()->data().has_value());
    EXPECT_FALSE(di.get<ServiceAuth>()->authData().has_value());
}

}  // namespace
