/*
 * Runs one asynchronous call and sorts the outcome into data, a network error, an API error or an
 * unhandled error. The caller registers callbacks and handlers, then awaits send(), which starts
 * the call in a detached coroutine and waits for State::settled. classify() fills the details and
 * sets that event; cancel() sets it early, and the late result is then thrown away. After a normal
 * end notify() runs handlers and callbacks before send() returns. State is shared so the detached
 * coroutine can still read the cancelled flag once the request is gone.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/async/async_primitives.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/http/http_types.h"
#include "support/logging/log.h"
#include "support/logging/logger.h"
#include "support/request/request_exception.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"

// One registered error handler for errors of one type.
struct ErrorExecutor {
    std::optional<int> forCode;
    bool isDefault = false;
    std::function<bool(const std::exception_ptr&)> isOfType;
    std::function<void(const std::exception_ptr&)> handler;

    // Hides E behind two functions so handlers for different types fit in one vector. An
    // exception_ptr gives up its type only by rethrowing, so both rethrow, and the pointer must
    // not be null.
    template <class E>
    static ErrorExecutor of(std::function<void(const E&)> handle, bool isDefault,
                            std::optional<int> forCode = {}) {
        ErrorExecutor executor;
        executor.forCode = forCode;
        executor.isDefault = isDefault;
        executor.isOfType = [](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const E&) {
                return true;
            } catch (...) {
                return false;
            }
        };
        // Ask isOfType first: an error that isn't an E isn't caught here and leaves the handler.
        executor.handler = [handle = std::move(handle)](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const E& typed) {
                handle(typed);
            }
        };
        return executor;
    }
};

// Runs one pending back-end call and turns it into one ResponseDetails: progress
// overlay, classification, callbacks, error handlers, default error display.
template <class T>
class RequestBase {
public:
    using Details = ResponseDetails<T>;

    RequestBase(std::shared_ptr<RequestExceptionMapperBase> mapper, QCoro::Task<T> pending)
        : _mapper(std::move(mapper)), _pending(std::move(pending)) {
        _display = [](const std::optional<QString>& text) {
            if (text && di.isRegistered<ToolsFlushbar>()) di.get<ToolsFlushbar>()->showError(*text);
        };
    }
    virtual ~RequestBase() {
        // A call still running must not reach this object once it is gone.
        if (_state) _state->cancelled = true;
        if (di.isRegistered<ToolsProgressIndicator>()) hideProgress();
    }
    RequestBase(const RequestBase&) = delete;
    RequestBase& operator=(const RequestBase&) = delete;

    std::vector<std::function<void(const T&)>> onResponse;
    std::vector<std::function<void(const Details&)>> onFinish;
    std::vector<std::function<void(const Details&)>> onFinishWithError;

    void onErrorApi(std::function<void(const RequestException&)> handler,
                    std::optional<int> forCode = {}) {
        _apiHandlers.push_back(
            ErrorExecutor::of<RequestException>(std::move(handler), false, forCode));
    }
    void onErrorNetworkDefault(std::function<void(const std::exception&)> handler) {
        _networkHandlers.push_back(ErrorExecutor::of<std::exception>(std::move(handler), true));
    }
    void onErrorApiDefault(std::function<void(const RequestException&)> handler) {
        _apiHandlers.push_back(ErrorExecutor::of<RequestException>(std::move(handler), true));
    }
    void onErrorUnhandledDefault(std::function<void(const std::exception&)> handler) {
        _unhandledHandlers.push_back(ErrorExecutor::of<std::exception>(std::move(handler), true));
    }

    // Has to be called before send(), the one place that reads these flags.
    RequestBase& withProgressDialog() {
        _showProgress = true;
        _progressCancelable = true;
        return *this;
    }

    // Completes when the call completes or, earlier, when the request is cancelled.
    QCoro::Task<Details> send() {
        // Made before the indicator is shown, because its cancel callback looks at _state. One
        // request serves one send(): classify() moves _pending out, leaving nothing to await a
        // second time.
        _state = std::make_shared<State>();
        if (_showProgress) {
            hideProgress();
            _progressKey =
                di.get<ToolsProgressIndicator>()->show(_progressCancelable, [this] { cancel(); });
        }
        classify(_state);
        co_await _state->settled.wait();
        // No handler or callback runs for a cancelled request; the caller gets RequestSkipped as
        // the unhandled error instead.
        if (_state->cancelled) {
            Details skipped;
            skipped.unhandledError = std::make_exception_ptr(RequestSkipped());
            co_return skipped;
        }
        hideProgress();
        notify(*_state->details);
        co_return *_state->details;
    }

    // Ends the waiting, not the call: the pending task runs on and classify() drops its result.
    // Once the request has settled, only the indicator is touched.
    void cancel() {
        hideProgress();
        if (_state && !_state->settled.isSet()) {
            _state->cancelled = true;
            _state->settled.set();
        }
    }

    void displayError(const std::optional<QString>& text) { _display(text); }

protected:
    virtual void catchErrorNetwork(Details& details, std::exception_ptr error) {
        details.networkError = error;
    }
    // The response must be present; classifyFailure() checks that before calling.
    virtual void catchErrorApiHttpException(Details& details, const HttpError& httpError) {
        details.apiException = _mapper->instanceException(*httpError.response());
    }
    virtual void catchInternalError(Details& details, std::exception_ptr error) {
        TaggedLogger::error(
            QStringLiteral("RequestBase catchInternalError"),
            QStringLiteral("\n\nException[\n") + errorText(error) + QStringLiteral("\n]"));
        details.unhandledError = error;
    }

    void hideProgress() {
        // exchange() empties the key before hide() starts, so the cancel callback, send() and the
        // destructor can all come through here and the indicator is hidden once per show.
        if (_progressKey)
            runDetached(di.get<ToolsProgressIndicator>()->hide(*std::exchange(_progressKey, {})));
    }

    std::function<void(const std::optional<QString>&)> _display;

private:
    // Once settled is set, either cancelled is true or details holds a value, which is what lets
    // send() dereference details after its check.
    struct State {
        AsyncEvent settled;
        bool cancelled = false;
        std::optional<Details> details;
    };

    // Runs on its own so a cancelled request can return before the call ends.
    void classify(std::shared_ptr<State> state) {
        // The lambda captures nothing and takes its values as parameters: those live in the
        // coroutine frame, while captures would die with the temporary lambda and be gone after a
        // suspension.
        runDetached([](RequestBase* self, std::shared_ptr<State> state,
                       QCoro::Task<T> pending) -> QCoro::Task<void> {
            Details details;
            std::exception_ptr failure;
            try {
                details.data = co_await std::move(pending);
                details.isError = false;
            } catch (...) {
                failure = std::current_exception();
            }
            if (state->cancelled) co_return;  // nobody waits; `self` may be gone
            if (failure) self->classifyFailure(details, failure);
            state->details = std::move(details);
            state->settled.set();
        }(this, std::move(state), std::move(_pending)));
    }

    // An HttpError without a response, or an error of an unlisted type, counts as a network error.
    // The outer catch is for hooks that throw themselves, such as a mapper failing on a response:
    // fields already filled are cleared, and the new exception, not the first failure, goes to
    // catchInternalError().
    void classifyFailure(Details& details, std::exception_ptr failure) {
        try {
            try {
                std::rethrow_exception(failure);
            } catch (const RequestException& api) {
                details.apiException = api;
            } catch (const HttpError& http) {
                if (http.response())
                    catchErrorApiHttpException(details, http);
                else
                    catchErrorNetwork(details, failure);
            } catch (...) {
                catchErrorNetwork(details, failure);
            }
        } catch (...) {
            details.apiException.reset();
            details.networkError = nullptr;
            catchInternalError(details, std::current_exception());
        }
    }

    // Two passes: handlers registered for this request, then the defaults.
    static bool runHandlers(const std::vector<ErrorExecutor>& executors,
                            const std::exception_ptr& error) {
        std::optional<int> status;
        try {
            std::rethrow_exception(error);
        } catch (const RequestException& api) {
            status = api.response.statusCode;
        } catch (...) {
        }
        // With a 404 handler and a default registered, status 404 runs the first and skips the
        // default, while status 500 passes over the first and reaches the default. Within a pass
        // handlers run in order of registration, and several can match.
        for (bool defaults : {false, true}) {
            bool handled = false;
            for (const auto& executor : executors) {
                if (executor.isDefault != defaults) continue;
                if (status && executor.forCode && *executor.forCode != *status) continue;
                if (executor.isOfType(error)) executor.handler(error);
                handled = true;
            }
            if (handled) return true;
        }
        return false;
    }

    // Takes the first error that is set, in the order network, API, unhandled. The unhandled
    // handlers also serve as the fallback when runHandlers() returns false for the other two.
    // onFinishWithError comes before onFinish, which runs for success and failure alike.
    void notify(const Details& details) {
        if (details.isError) {
            if (details.networkError) {
                if (!runHandlers(_networkHandlers, details.networkError))
                    runHandlers(_unhandledHandlers, details.networkError);
            } else if (details.apiException) {
                const auto error = std::make_exception_ptr(*details.apiException);
                if (!runHandlers(_apiHandlers, error)) runHandlers(_unhandledHandlers, error);
            } else if (details.unhandledError) {
                runHandlers(_unhandledHandlers, details.unhandledError);
            }
        } else {
            for (const auto& callback : onResponse) callback(*details.data);
        }
        if (details.isError)
            for (const auto& callback : onFinishWithError) callback(details);
        for (const auto& callback : onFinish) callback(details);
    }

    std::shared_ptr<RequestExceptionMapperBase> _mapper;
    QCoro::Task<T> _pending;
    bool _showProgress = false;
    bool _progressCancelable = false;
    std::optional<QString> _progressKey;
    std::vector<ErrorExecutor> _networkHandlers, _apiHandlers, _unhandledHandlers;
    std::shared_ptr<State> _state;
};
