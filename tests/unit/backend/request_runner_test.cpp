/*
 * Checks how a request runs its call, sorts a failure into API, network or unhandled, and calls
 * the registered handlers in order. Short coroutines stand in for the network: they sleep, then
 * return a number or throw. The fixture provides the logger and the progress indicator through the
 * registry, and its run helper records the handlers that fired. Later tests follow the request's
 * lifetime: cancelling, the shared progress overlay, and a back action that comes after the
 * request is gone. The last tests cover the error texts.
 */
#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QElapsedTimer>

#include "backend/api/app_errors.h"
#include "backend/api/request.h"
#include "backend/api/request_exception_mapper.h"
#include "common/test_support.h"

namespace {

using namespace std::chrono_literals;

HttpResponse answer(int status, QByteArray body = {}) {
    HttpResponse response;
    response.statusCode = status;
    response.body = std::move(body);
    response.request.method = "GET";
    response.request.url = QUrl("http://127.0.0.1/x");
    return response;
}

// Sleeps before throwing, so the failure arrives from the event loop after the request has started
// waiting, as a real one would.
QCoro::Task<int> failsWith(HttpError error, std::chrono::milliseconds after = 1ms) {
    co_await QCoro::sleepFor(after);
    throw error;
}

QCoro::Task<int> succeedsWith(int value, std::chrono::milliseconds after = 1ms) {
    co_await QCoro::sleepFor(after);
    co_return value;
}

// The same status goes into the request part and the response; the body matters to the mapper,
// which takes the display text from it.
HttpError badResponse(int status, QByteArray body = {}) {
    return HttpError(HttpError::Kind::badResponse, answer(status).request, "status",
                     answer(status, std::move(body)));
}

class RequestRunner : public ::testing::Test {
protected:
    void SetUp() override {
        capture = resetRegistryWithCapturingLogger();
        // Registered lazily, so tests that never show progress do not build an indicator.
        di.registerLazySingleton<ToolsProgressIndicator>(
            [] { return std::make_shared<ToolsProgressIndicator>(); });
    }
    // Drops the singletons, so no overlay state passes to the next test.
    void TearDown() override { di.reset(); }

    // Runs a request with the given registrations, recording what ran.
    ResponseDetails<int> run(QCoro::Task<int> pending, std::optional<int> apiHandlerCode = {}) {
        // Everything comes in as a parameter and is kept in the coroutine frame; ran is a
        // reference to the fixture's list, which outlives the call because syncWait blocks until
        // the end.
        return syncWait([](QCoro::Task<int> call, std::optional<int> code,
                           QStringList& ran) -> QCoro::Task<ResponseDetails<int>> {
            RequestBase<int> request(std::make_shared<RequestExceptionMapper>(), std::move(call));
            // Registered only when a code is given; the default handlers below are always there,
            // so a run shows which of the two was chosen.
            if (code)
                request.onErrorApi(
                    [&](const RequestException&) { ran << "api-" + QString::number(*code); }, code);
            request.onErrorApiDefault([&](const RequestException&) { ran << "api-default"; });
            request.onErrorNetworkDefault([&](const std::exception&) { ran << "network-default"; });
            request.onErrorUnhandledDefault(
                [&](const std::exception&) { ran << "unhandled-default"; });
            request.onResponse.push_back(
                [&](const int& value) { ran << "response-" + QString::number(value); });
            request.onFinishWithError.push_back([&](const auto&) { ran << "finish-with-error"; });
            request.onFinish.push_back([&](const auto&) { ran << "finish"; });
            co_return co_await request.send();
        }(std::move(pending), apiHandlerCode, ran));
    }

    std::shared_ptr<CapturingOutput> capture;
    QStringList ran;
};

TEST_F(RequestRunner, HandlersRunByKindCodeAndOrder) {
    struct Case {
        const char* name;
        // A function rather than a task, because a task starts running when it is created and can
        // be awaited for one run; this way the call begins with its own case.
        std::function<QCoro::Task<int>()> call;
        std::optional<int> apiHandlerCode;
        QStringList expected;
    };
    // A handler for the exact code replaces the default one: 404 runs "api-404" alone, while 500
    // falls to "api-default". After a failure "finish-with-error" comes before "finish"; a success
    // skips it.
    const std::vector<Case> cases = {
        {"success", [] { return succeedsWith(7); }, 404, {"response-7", "finish"}},
        {"404 with its own handler",
         [] { return failsWith(badResponse(404)); },
         404,
         {"api-404", "finish-with-error", "finish"}},
        {"500 skips the 404 handler",
         [] { return failsWith(badResponse(500)); },
         404,
         {"api-default", "finish-with-error", "finish"}},
        {"time-out",
         [] { return failsWith(HttpError(HttpError::Kind::receiveTimeout, {}, "slow")); },
         {},
         {"network-default", "finish-with-error", "finish"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        const auto details = run(c.call(), c.apiHandlerCode);
        EXPECT_EQ(ran, c.expected) << c.name;
        // The expected flag comes from the table: a case is a success when its first entry is a
        // response.
        EXPECT_EQ(details.isError, c.expected.first().startsWith("response") == false) << c.name;
    }
}

TEST_F(RequestRunner, ClassifiesEachFailureIntoOneField) {
    const auto network = run(failsWith(HttpError(HttpError::Kind::connectionError, {}, "refused")));
    // Exactly one of the three fields is set, so callers can test them in any order.
    EXPECT_TRUE(network.networkError && !network.apiException && !network.unhandledError);
    const auto api = run(failsWith(badResponse(422, R"({"detail":"bad"})")));
    ASSERT_TRUE(api.apiException.has_value());
    EXPECT_EQ(api.apiException->displayText, "bad");
    EXPECT_FALSE(api.networkError);
    const auto decode = run([]() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(1ms);
        throw JsonReadError("Wrong value at id: expected a text");
    }());
    EXPECT_TRUE(decode.networkError);  // an unreadable answer counts as a network failure
}

TEST_F(RequestRunner, CancelReturnsWasSkipAtOnceAndRunsNoCallback) {
    auto progress = di.get<ToolsProgressIndicator>();
    std::optional<ResponseDetails<int>> details;
    // Points into the coroutine frame of the scenario below, and is cleared there before the
    // request is destroyed.
    RequestBase<int>* running = nullptr;
    // Named: a coroutine lambda must outlive its run.
    const auto scenario = [&]() -> QCoro::Task<void> {
        RequestBase<int> request(std::make_shared<RequestExceptionMapper>(),
                                 succeedsWith(1, 300ms));
        request.withProgressDialog();
        // A finish handler is registered on purpose: cancelling must skip even this one, which
        // otherwise runs after success and failure alike.
        request.onFinish.push_back([&](const auto&) { ran << "finish"; });
        running = &request;
        details = co_await request.send();
        running = nullptr;
    };
    runDetached(scenario());
    // Once the overlay shows, the request is surely running and the pointer is set.
    ASSERT_TRUE(waitUntil([&] { return progress->isVisible(); }));
    running->cancel();
    ASSERT_TRUE(waitUntil([&] { return details.has_value(); }, 500));
    EXPECT_TRUE(details->isError);
    // This text shows that the result came from the cancel and not from the call, which would have
    // returned 1.
    EXPECT_EQ(errorText(details->unhandledError), "Was Skip");
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !progress->isVisible(); }, 500));
    // The abandoned call runs out and still reports nothing.
    waitUntil([] { return false; }, 400);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(RequestRunner, ProgressEntryIsReleasedBeforeCallbacksAndTheOverlayGoesAfterTheDelay) {
    auto progress = di.get<ToolsProgressIndicator>();
    std::optional<int> openInFirstCallback;
    bool visibleInFirstCallback = false;
    bool done = false;
    // Named: a coroutine lambda must outlive its run.
    const auto scenario = [&]() -> QCoro::Task<void> {
        RequestBase<int> first(std::make_shared<RequestExceptionMapper>(), succeedsWith(1, 50ms));
        RequestBase<int> second(std::make_shared<RequestExceptionMapper>(), succeedsWith(2, 300ms));
        first.withProgressDialog();
        second.withProgressDialog();
        // The callback only records what it sees; the checks follow in the test body, where a
        // failed assertion can end the test.
        first.onResponse.push_back([&](const int&) {
            openInFirstCallback = progress->openEntries();
            visibleInFirstCallback = progress->isVisible();
        });
        // Starts the second request without waiting for it, so both entries are open while the
        // first one runs. It takes 300 ms against 50, which leaves it open when the first
        // completes.
        auto secondRun = second.send();
        co_await first.send();
        co_await std::move(secondRun);
        done = true;
    };
    runDetached(scenario());
    // Checked without turning the event loop: both sends have opened their entries before their
    // first suspension.
    EXPECT_EQ(progress->openEntries(), 2);
    ASSERT_TRUE(waitUntil([&] { return openInFirstCallback.has_value(); }));
    // The first entry was released before its callbacks ran; the overlay stays for the second.
    EXPECT_EQ(*openInFirstCallback, 1);
    EXPECT_TRUE(visibleInFirstCallback);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(progress->openEntries(), 0);
    EXPECT_TRUE(progress->isVisible());  // the hide delay has not passed yet
    // With no entries left the overlay goes by itself once the delay is over.
    EXPECT_TRUE(waitUntil([&] { return !progress->isVisible(); }, 1000));
}

// The back action may come while the overlay fades out, after its request is gone:
// it must reach no freed request (the sanitizer build proves it).
TEST_F(RequestRunner, BackActionAfterTheRequestIsGoneReachesNothing) {
    auto progress = di.get<ToolsProgressIndicator>();
    struct Case {
        const char* name;
        std::chrono::milliseconds callTime;
        bool cancelWhileRunning;
    };
    // The first case cancels a 300 ms call midway; the second lets a 5 ms call complete. Both end
    // with the request destroyed while its entry is still fading.
    for (const Case& c : {Case{"double press while running", 300ms, true},
                          Case{"press right after completion", 5ms, false}}) {
        bool finished = false;
        // The closure and the finished flag belong to this pass of the loop, so the wait below
        // must see the scenario end before they go.
        const auto scenario = [&]() -> QCoro::Task<void> {
            RequestBase<int> request(std::make_shared<RequestExceptionMapper>(),
                                     succeedsWith(1, c.callTime));
            request.withProgressDialog();
            co_await request.send();
            finished = true;
        };
        runDetached(scenario());
        ASSERT_TRUE(progress->isVisible()) << c.name;
        if (c.cancelWhileRunning) progress->cancelOldest();
        ASSERT_TRUE(waitUntil([&] { return finished; }, 1000)) << c.name;
        // The request is destroyed; its entry still fades out.
        ASSERT_TRUE(progress->isVisible()) << c.name;
        // Pressed twice, so the second press also meets whatever state the first one left behind.
        progress->cancelOldest();
        progress->cancelOldest();
        EXPECT_TRUE(waitUntil([&] { return !progress->isVisible(); }, 1000)) << c.name;
        // The abandoned call runs out before the next case (and before the leak check).
        waitUntil([] { return false; }, static_cast<int>(c.callTime.count()) + 100);
    }
}

TEST(RequestExceptionMapperTable, DisplayTextAndKeyFromTheErrorBody) {
    // The display text is "error" unless it is blank, then "detail", then a general message. The
    // key is "error_code", with numbers and objects written as JSON text. Without that field the
    // whole body becomes the key, its names sorted because it passes through a Qt object. An
    // explicit null or an empty body gives no key.
    const std::vector<std::tuple<QByteArray, QString, std::optional<QString>>> cases = {
        {R"({"error":"invalid_grant","error_code":"E1"})", "invalid_grant", QStringLiteral("E1")},
        {R"({"error":"   ","detail":"Payload not found"})", "Payload not found",
         QStringLiteral(R"({"detail":"Payload not found","error":"   "})")},
        {R"({"detail":"x","error_code":null})", "x", std::nullopt},
        {R"({"detail":"x","error_code":42})", "x", QStringLiteral("42")},
        {R"({"detail":"x","error_code":{"a":1}})", "x", QStringLiteral(R"({"a":1})")},
        {"<html>Bad Gateway</html>", "Что-то пошло не так",
         QStringLiteral("<html>Bad Gateway</html>")},
        {"[1,2]", "Что-то пошло не так", QStringLiteral("[1,2]")},
        {"", "Что-то пошло не так", std::nullopt},
    };
    RequestExceptionMapper mapper;
    for (const auto& [body, displayText, key] : cases) {
        const RequestException exception = mapper.instanceException(answer(400, body));
        EXPECT_EQ(exception.displayText, displayText) << body.toStdString();
        EXPECT_EQ(exception.key, key) << body.toStdString();
    }
    EXPECT_EQ(mapper.instanceException(answer(400, R"({"error":"e","error_code":"k"})")).text(),
              "RequestException displayText[e] key[k]");
}

// Pins the exact texts. The message is quoted and escaped as in JSON, so a quote or a line break
// in it cannot break up a log line; without a message the name stands alone, with no colon.
TEST(AppErrors, TextForms) {
    EXPECT_EQ(ApiUnknownError("Failed auth.getToken").text(),
              R"(Unknown error: "Failed auth.getToken")");
    EXPECT_EQ(ApiUnknownError("say \"hi\"\n").text(), R"(Unknown error: "say \"hi\"\n")");
    EXPECT_EQ(FailedSubscribeError().text(), "FailedSubscribeError");
    EXPECT_EQ(FailedSubscribeError(QStringLiteral("status 2")).text(),
              R"(FailedSubscribeError: "status 2")");
}

}  // namespace
