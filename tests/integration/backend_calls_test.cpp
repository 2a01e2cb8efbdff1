/*
 * Runs the backend REST clients against a local stand and checks three sides of each scenario:
 * what the caller gets, what the stand recorded, and what reached the logs or crash reports. A
 * test typically lets obtainToken() fill ServiceAuth, sets up an expiry or a fault on the stand,
 * and sends a call through Request, directly or by runRequest(). Tokens, faults, recorded requests
 * and log lines are shared state that outlives a single call. Tests that count or search therefore
 * clear the record after the set-up and before the call under test.
 */
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>

#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "common/backend_fixture.h"
#include "link/service_auth.h"

namespace {

using namespace std::chrono_literals;

// The task and the flag are coroutine parameters, not captures, so they live in the coroutine's
// frame. A QCoro::Task starts when it is created, so the call is already under way when Request
// takes it over. The last constructor argument stays false here;
// ConnectCodesStayOutOfLogsAndReports passes true to get the default messages.
template <class T>
ResponseDetails<T> runRequest(QCoro::Task<T> pending, bool isAutoCatchTokenError = false) {
    return syncWait([](QCoro::Task<T> call, bool autoCatch) -> QCoro::Task<ResponseDetails<T>> {
        Request<T> request(std::move(call), autoCatch, false);
        co_return co_await request.send();
    }(std::move(pending), isAutoCatchTokenError));
}

std::shared_ptr<TerminalsRestClient> terminals() {
    return di.get<TerminalsRestClient>();
}

ConnectData attributes() {
    ConnectData data;
    data.attributes = {{"device_name", "Экран"}};
    return data;
}

// A missing object or header turns into an empty string at the end of the chain, so an empty
// result means that no bearer was sent. JSON keys are case-sensitive: the stand records header
// names in lower case.
QString authorizationOf(const QJsonValue& request) {
    return request.toObject().value("headers").toObject().value("authorization").toString();
}

class BackendCalls : public BackendFixture {
protected:
    // Asks for a token even if one is held, and leaves it in ServiceAuth for the calls that
    // follow. The request is recorded by the stand and counts in tokenRequests() until the record
    // is removed.
    QString obtainToken() {
        return syncWait(di.get<ServiceAuth>()->getNewToken(false)).access_token;
    }
    QCoro::Task<ConnectResponse> connect() {
        return terminals()->sendConnect("guest-screen-app", attributes(), "t-1");
    }
    // The stand is asked by a part of the path. The fragment "/connect" used elsewhere does not
    // match this one, because "connect" follows a hyphen here.
    int tokenRequests() { return stand->requests("/openid-connect/token").size(); }
};

TEST_F(BackendCalls, TokenRequestSendsExactlyTheFourFormFieldsInOrder) {
    const QString token = obtainToken();
    const QJsonArray sent = stand->requests("/auth/realms/master/protocol/openid-connect/token");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject request = sent[0].toObject();
    EXPECT_EQ(request.value("method"), "POST");
    EXPECT_EQ(request.value("headers").toObject().value("content-type"),
              "application/x-www-form-urlencoded");
    // The whole body is compared as one string, so an extra field, another order or a different
    // encoding fails the test.
    EXPECT_EQ(request.value("body"),
              "grant_type=password&client_id=services-cli&username=guest-screen-app&password=local-"
              "stand-pass-1");
    EXPECT_TRUE(authorizationOf(request).isEmpty());
    EXPECT_EQ(di.get<ServiceAuth>()->accessToken(), token);
    EXPECT_FALSE(logText().contains(token));
    EXPECT_FALSE(logText().contains("local-stand-pass-1"));
}

TEST_F(BackendCalls, BearerGoesOnlyWithAHeldTokenAndA401WithoutOneStillGetsAToken) {
    // No token held: the call goes out bare, the 401 fetches a token, the call is repeated once.
    const auto details = runRequest(connect());
    ASSERT_FALSE(details.isError) << errorText(details.firstError()).toStdString();
    const QJsonArray connects = stand->requests("/connect");
    // One bare call and one repeat. A third entry would mean that the repeat itself was repeated.
    ASSERT_EQ(connects.size(), 2);
    EXPECT_TRUE(authorizationOf(connects[0]).isEmpty());
    EXPECT_EQ(authorizationOf(connects[1]), "Bearer " + *di.get<ServiceAuth>()->accessToken());
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(BackendCalls, ExpiredTokenIsRefreshedOnceAndTheCallerSeesOnlyTheSecondAnswer) {
    obtainToken();
    stand->post("/_stand/expire-tokens", {});
    // Drops the record of the first token request, so that the count below covers the refresh
    // alone.
    stand->remove("/_stand/requests");
    // Collects what the handlers are told: the answer's number on success, -1 on failure. The
    // expected {1} rules out both a reported 401 and a second success.
    std::vector<int> seen;
    const auto details = syncWait([this, &seen]() -> QCoro::Task<ResponseDetails<ConnectResponse>> {
        Request<ConnectResponse> request(connect(), false, false);
        request.onResponse.push_back(
            [&](const ConnectResponse& answer) { seen.push_back(int(answer.number)); });
        request.onFinishWithError.push_back([&](const auto&) { seen.push_back(-1); });
        co_return co_await request.send();
    }());
    EXPECT_FALSE(details.isError);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(stand->requests("/connect").size(), 2);
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_TRUE(logText().contains("[RefreshTokenInterceptor] Try refresh token on error "));
    EXPECT_TRUE(
        logText().contains("[RefreshTokenInterceptor] Repeat request after refresh token "));
}

TEST_F(BackendCalls, ConcurrentUnauthorizedCallsShareOneTokenRequest) {
    obtainToken();
    stand->post("/_stand/expire-tokens", {});
    stand->remove("/_stand/requests");
    std::optional<ResponseDetails<ConnectResponse>> first, second;
    const auto call =
        [this](std::optional<ResponseDetails<ConnectResponse>>& out) -> QCoro::Task<void> {
        Request<ConnectResponse> request(connect(), false, false);
        out = co_await request.send();
    };
    // Both calls start before the event loop turns again, so both go out with the same expired
    // token and each gets its own 401.
    runDetached(call(first));
    runDetached(call(second));
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_FALSE(first->isError);
    EXPECT_FALSE(second->isError);
    EXPECT_EQ(tokenRequests(), 1);
    // Two calls, each sent once with the old token and once with the new one, make four. The 401
    // handled later finds the token already changed and repeats without asking for another.
    EXPECT_EQ(stand->requests("/connect").size(), 4);
    EXPECT_TRUE(logText().contains(
        "[RefreshTokenInterceptor] Repeat request on error, because token changed "));
}

TEST_F(BackendCalls, RefusedPasswordGrantClearsTheTokenPair) {
    for (int status : {422, 401, 404}) {
        // Each round needs a new pair, because the round before ended with the pair cleared.
        obtainToken();
        stand->post("/_stand/expire-tokens", {});
        // The fault is limited to one use, so it hits the refresh and leaves the next round's
        // obtainToken() alone.
        stand->addFault({{"path", "/openid-connect/token"},
                         {"status", status},
                         {"body", R"({"error":"no"})"},
                         {"times", 1}});
        const auto details = runRequest(connect());
        ASSERT_TRUE(details.apiException.has_value()) << status;
        EXPECT_EQ(details.apiException->response.statusCode,
                  401);  // the caller gets the original answer
        EXPECT_FALSE(di.get<ServiceAuth>()->authData().has_value()) << status;
        EXPECT_TRUE(logText().contains("[RefreshTokenInterceptor] Failed refresh token "));
    }
    // A server error on the grant keeps the pair: the next call may succeed.
    obtainToken();
    stand->post("/_stand/expire-tokens", {});
    stand->addFault({{"path", "/openid-connect/token"}, {"status", 503}, {"times", 1}});
    EXPECT_TRUE(runRequest(connect()).isError);
    EXPECT_TRUE(di.get<ServiceAuth>()->authData().has_value());
}

// An answer goes out as headers and body; a server holding the body back until the first part
// is acknowledged makes every call on a kept connection wait out the peer's delayed
// acknowledgement (40 ms on Linux). The stand must answer as a real server does, or every
// timing measured against it carries that wait.
TEST_F(BackendCalls, CallsOnAKeptConnectionAreAnsweredWithoutWaitingForAnAcknowledgement) {
    // Fetched before the timing starts, so that no measured call includes a token refresh.
    obtainToken();
    // The subscribe's answer carries the terminal's order: an answer of several kilobytes.
    stand->post("/_stand/context",
                {{"terminalId", "pos-terminal-7"}, {"greetingText", QString(8000, u'x')}});
    stand->post("/_stand/subscribe-delay", {{"ms", 0}});
    const TaskResponse task = syncWait(terminals()->sendTask(
        "iiko-front-plugin", TaskData::guestScreenSubscribe("t-1", "Экран", "guest-screen-app"),
        "pos-terminal-7"));
    std::vector<qint64> elapsedUs;
    for (int call = 0; call < 9; ++call) {
        QElapsedTimer timer;
        timer.start();
        const auto details = runRequest(terminals()->getTask(task.id));
        elapsedUs.push_back(timer.nsecsElapsed() / 1000);
        ASSERT_FALSE(details.isError);
    }
    std::sort(elapsedUs.begin(), elapsedUs.end());
    // With nine sorted values, index 9 / 2 = 4 is the fifth, so up to four slow calls on a busy
    // machine do not matter. The limit of 20000 µs is half of the 40 ms wait it has to detect.
    EXPECT_LT(elapsedUs[elapsedUs.size() / 2], 20000) << "median of nine calls, µs";
}

TEST_F(BackendCalls, BadAnswersAndDeadServersEndInOneNetworkFailure) {
    obtainToken();
    struct Case {
        const char* name;
        QJsonObject fault;
        QUrl base;
        HttpClient::Options options;
    };
    const QUrl standBase = stand->url("/terminals");
    // Only the scheme changes, so the client tries a TLS handshake on the stand's own port.
    QUrl tls = standBase;
    tls.setScheme("https");
    // The time-out case shortens the first option to 300 ms. The gigantic case keeps 30 s, so that
    // its 5000-character body fails on the second option, 1000, and not on time.
    const std::vector<Case> cases = {
        {"empty 200", {{"path", "/tasks/"}, {"mode", "empty"}}, standBase, {}},
        {"malformed 200", {{"path", "/tasks/"}, {"mode", "malformed"}}, standBase, {}},
        {"closed mid-answer", {{"path", "/tasks/"}, {"mode", "close"}}, standBase, {}},
        {"time-out",
         {{"path", "/tasks/"}, {"mode", "hang"}},
         standBase,
         {std::chrono::milliseconds(300), 16 << 20}},
        {"gigantic",
         {{"path", "/tasks/"}, {"status", 200}, {"body", QString(5000, 'x')}},
         standBase,
         {30000ms, 1000}},
        {"unreachable", {}, QUrl("http://127.0.0.1:1/terminals"), {}},
        {"TLS refused", {}, tls, {}},
    };
    for (const auto& c : cases) {
        // These faults have no use limit and would otherwise still answer in the next case. The
        // last two cases set none, as their failure comes from the address.
        stand->remove("/_stand/faults");
        if (!c.fault.isEmpty()) stand->addFault(c.fault);
        // Keeps the token check at the end of the round to this case's own lines.
        capture->lines.clear();
        TerminalsRestClient client(c.base, c.options);
        const auto details = runRequest(client.getTask("task-1"));
        EXPECT_TRUE(details.isError) << c.name;
        // A failure has to show up in exactly one of the three places: the network error is set,
        // the other two stay empty.
        EXPECT_TRUE(details.networkError != nullptr) << c.name;
        EXPECT_FALSE(details.apiException.has_value()) << c.name;
        EXPECT_FALSE(details.unhandledError) << c.name;
        EXPECT_FALSE(logText().contains(*di.get<ServiceAuth>()->accessToken())) << c.name;
    }
}

TEST_F(BackendCalls, ServerErrorsAreReportedWithoutSecretsAndWithoutLargeBodies) {
    const QString token = obtainToken();
    stand->addFault(
        {{"path", "/connect"}, {"status", 500}, {"body", QString(5000, 'z')}, {"times", 1}});
    const auto large = runRequest(connect());
    ASSERT_TRUE(large.apiException.has_value());
    stand->addFault({{"path", "/connect"},
                     {"status", 422},
                     {"body", R"({"detail":"bad attributes","code":"E42"})"},
                     {"times", 1}});
    const auto small = runRequest(connect());
    ASSERT_TRUE(small.apiException.has_value());
    // The text for the user is taken from the body's "detail" field.
    EXPECT_EQ(small.apiException->displayText, "bad attributes");

    // Reports arrive after the calls have returned. Without this wait the checks for absent text
    // could pass on an empty list.
    ASSERT_TRUE(waitUntil([&] { return stand->get("/_stand/envelopes").toArray().size() >= 2; }));
    const QJsonArray envelopes = stand->get("/_stand/envelopes").toArray();
    const QString all = QString::fromUtf8(QJsonDocument(envelopes).toJson());
    EXPECT_TRUE(all.contains("status code: 500"));
    // A run of 100 is searched for, not the full 5000, so a shortened copy of the body is caught
    // too.
    EXPECT_FALSE(all.contains(QString(100, 'z')));  // over 4000 characters: left out
    EXPECT_TRUE(all.contains("bad attributes"));    // small bodies are sent
    EXPECT_TRUE(all.contains("E42"));
    EXPECT_FALSE(all.contains(token));
    EXPECT_FALSE(all.contains("local-stand-pass-1"));
    EXPECT_FALSE(all.contains("Bearer "));
}

TEST_F(BackendCalls, PathValuesStayOneSegment) {
    obtainToken();
    // Put into the path unescaped, this value would climb out of the tasks folder and address a
    // connect call, with a query and a fragment of its own.
    runRequest(terminals()->getTask("../terminals/t-1/components/x/connect?a=1#b"));
    const QJsonArray sent = stand->requests("/api/v1/tasks/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(
        sent[0].toObject().value("path"),
        "/terminals/api/v1/tasks/..%2Fterminals%2Ft-1%2Fcomponents%2Fx%2Fconnect%3Fa%3D1%23b");
    // In the escaped path the word follows "%2F", so a match on "/connect" would mean that a slash
    // had got through.
    EXPECT_EQ(stand->requests("/connect").size(), 0);

    stand->remove("/_stand/requests");
    // Escaping cannot help these: dots are not changed by it and would still be read as a path
    // step, and an empty value leaves no segment at all. They have to fail before anything is
    // sent.
    for (const char* refused : {"..", ".", ""})
        EXPECT_TRUE(runRequest(terminals()->getTask(refused)).isError);
    EXPECT_EQ(stand->requests("/terminals/").size(), 0);

    // An ordinary identifier has to pass unchanged, as hyphens need no escaping.
    runRequest(terminals()->getTask("6f1c2a8e-1b2c-4d3e-9f00-123456789abc"));
    EXPECT_EQ(stand->requests("/tasks/6f1c2a8e-1b2c-4d3e-9f00-123456789abc").size(), 1);
}

// A connect code pairs a screen with a terminal: whoever reads the logs or the crash
// reports must not be able to pair another screen with it.
TEST_F(BackendCalls, ConnectCodesStayOutOfLogsAndReports) {
    const auto payloads = [] { return di.get<PayloadsRestClient>(); };
    struct Case {
        const char* code;
        const char* fault;  // none: the stand's own answer
    };
    const Case cases[] = {
        {"SECRET-4242", nullptr},     // 404
        {"секрет-код", nullptr},      // 404, non-Latin in the path
        {"SECRET/42?x#y", nullptr},   // 404, one segment
        {"SECRET-SERVER", "answer"},  // 500 with a body
        {"SECRET-CUT", "close"},      // the answer ends early
    };
    for (const Case& c : cases) {
        stand->remove("/_stand/faults");
        // With no fault set, the stand gives its own answer to the unknown code.
        if (c.fault) stand->addFault({{"path", "/payload/"}, {"mode", c.fault}, {"status", 500}});
        const auto details = syncWait(
            [](QCoro::Task<RootPayload> call) -> QCoro::Task<ResponseDetails<RootPayload>> {
                // With its default messages, as the connect dialog sends it.
                Request<RootPayload> request(std::move(call), false, true);
                co_return co_await request.send();
            }(payloads()->getPayload(QString::fromUtf8(c.code))));
        EXPECT_TRUE(details.isError) << c.code;
    }
    stand->remove("/_stand/faults");
    const auto fixed = runRequest(payloads()->getPayload("123456"));
    ASSERT_FALSE(fixed.isError) << "the request itself still names the code";
    // Shows that the code does reach the server whole, so its absence below comes from masking in
    // the logs and reports.
    EXPECT_EQ(stand->requests("/payload/123456").size(), 1);
    EXPECT_EQ(stand->requests("/payload/SECRET%2F42%3Fx%23y").size(), 1);

    // The five failing cases give one report each; the absence checks mean something only once
    // they have arrived.
    ASSERT_TRUE(waitUntil([&] { return stand->get("/_stand/envelopes").toArray().size() >= 5; }));
    const QString reports =
        QString::fromUtf8(QJsonDocument(stand->get("/_stand/envelopes").toArray()).toJson());
    for (const QString& text : {logText(), reports}) {
        // The part shared by the Latin codes is searched for, so a cut or escaped remainder is
        // found as well.
        EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8("секрет"))) << text.toStdString();
        // The percent-encoded UTF-8 of the first three letters of the Cyrillic code, the form it
        // has in a URL.
        EXPECT_FALSE(text.contains("%D1%81%D0%B5%D0%BA")) << text.toStdString();
        EXPECT_FALSE(text.contains("123456")) << text.toStdString();
    }
    EXPECT_TRUE(logText().contains("/payload/***")) << "the request is still logged";
}

TEST_F(BackendCalls, CancellingTheProgressOverlayEndsTheWaitingCaller) {
    // The token request gets no answer and the fault has no use limit, so the caller is left
    // waiting until the overlay is cancelled.
    stand->addFault({{"path", "/openid-connect/token"}, {"mode", "hang"}});
    std::optional<QString> outcome;
    // Named: a coroutine lambda must outlive its run.
    const auto scenario = [&]() -> QCoro::Task<void> {
        try {
            co_await di.get<ServiceAuth>()->getNewToken(true);
            outcome = "token";
        } catch (const std::exception& error) {
            outcome = QString::fromUtf8(error.what());
        }
    };
    // Detached, because the test itself has to go on and cancel while the caller still waits.
    runDetached(scenario());
    auto progress = di.get<ToolsProgressIndicator>();
    // The overlay has to be up first, or there would be nothing to cancel.
    ASSERT_TRUE(waitUntil([&] { return progress->isVisible(); }));
    progress->cancelOldest();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 1000));
    // Cancelling reaches the caller as an exception, so it cannot be mistaken for a token.
    EXPECT_EQ(*outcome, "Was Skip");
    EXPECT_TRUE(waitUntil([&] { return !progress->isVisible(); }, 1000));
}

}  // namespace
