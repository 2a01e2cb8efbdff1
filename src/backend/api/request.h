/*
 * Runs a back-end call and decides what its failure leads to. Request passes the pending task to
 * RequestBase and overrides three of its catch hooks: each reports the failure and then calls the
 * base hook, and the API hook can also end the session on a 401. The default handlers set
 * debugMessage and show a text, which _display passes to ErrorAlertPresenter if one is registered.
 * runBackgroundCall turns a failed outcome back into an exception through throwFailureOf.
 */
#pragma once

#include "backend/api/app_errors.h"
#include "backend/api/failed_request_interceptor.h"
#include "backend/api/request_exception_mapper.h"
#include "backend/api/session_tokens.h"
#include "backend/crash/crash_reporter.h"
#include "backend/json/json_reader.h"
#include "support/request/request_base.h"
#include "support/text_provider.h"
#include "support/tools/error_alert_presenter.h"

// Fails with the outcome's API error, else its network error, else its unhandled
// error, else an ApiUnknownError with the message.
template <class T>
[[noreturn]] void throwFailureOf(const ResponseDetails<T>& details,
                                 const QString& fallbackMessage) {
    if (const auto error = details.firstError()) std::rethrow_exception(error);
    throw ApiUnknownError(fallbackMessage);
}

// The runner every back-end call uses: crash reports of failures, the end of the
// session on a 401, and the default error dialogs.
template <class T>
class Request : public RequestBase<T> {
    using Base = RequestBase<T>;

public:
    using typename Base::Details;

    // The default handlers capture this, so the object must stay at one address until the call has
    // ended. Both general texts are looked up here, so a dialog shows the wording held at
    // construction.
    explicit Request(QCoro::Task<T> pending, bool isAutoCatchTokenError = true,
                     bool isShowDefaultErrors = true)
        : Base(std::make_shared<RequestExceptionMapper>(), std::move(pending)),
          isAutoCatchTokenError(isAutoCatchTokenError),
          _connectionErrorText(appText(QStringLiteral("errorConnection"),
                                       QStringLiteral("Не удалось подключиться к интернету"))),
          _unknownErrorText(
              appText(QStringLiteral("errorUnknown"), QStringLiteral("Что-то пошло не так"))) {
        if (!isShowDefaultErrors) return;
        // debugMessage is set before displayError because _display hands both to the presenter:
        // the shown text is general, the debug text tells the actual failure.
        this->onErrorNetworkDefault([this](const std::exception& error) {
            debugMessage = errorText(error);
            this->displayError(_connectionErrorText);
        });
        this->onErrorApiDefault([this](const RequestException& error) {
            debugMessage = error.text();
            this->displayError(error.displayText);
        });
        this->onErrorUnhandledDefault([this](const std::exception& error) {
            debugMessage = errorText(error);
            this->displayError(_unknownErrorText);
        });
        this->_display = [this](const std::optional<QString>& text) {
            if (!text || !di.isRegistered<ErrorAlertPresenter>()) return;
            // A failing presenter must not turn the display of one error into another, so whatever
            // it throws is dropped.
            try {
                di.get<ErrorAlertPresenter>()->showErrorAlert(*text, debugMessage);
            } catch (...) {
            }
        };
    }

    bool isAutoCatchTokenError;
    QString debugMessage;

protected:
    void catchErrorNetwork(Details& details, std::exception_ptr error) override {
        report(error);
        Base::catchErrorNetwork(details, error);
    }

    // Needs an error that carries an answer, since the status is read from it without a check.
    void catchErrorApiHttpException(Details& details, const HttpError& httpError) override {
        _reporter.onError(httpError);
        // With no token held there is no session to end, so a 401 then goes on as an ordinary API
        // error.
        if (isAutoCatchTokenError && httpError.response()->statusCode == 401 &&
            di.isRegistered<SessionTokens>() && di.get<SessionTokens>()->isContainsToken()) {
            this->hideProgress();
            this->displayError(appText(QStringLiteral("authErrorTitle"),
                                       QStringLiteral("Не удалось войти в аккаунт")));
            di.get<SessionTokens>()->clearApp();
        }
        Base::catchErrorApiHttpException(details, httpError);
    }

    void catchInternalError(Details& details, std::exception_ptr error) override {
        report(error);
        Base::catchInternalError(details, error);
    }

private:
    static void report(const std::exception_ptr& error) {
        if (!di.isRegistered<CrashReporter>()) return;
        QString type = QStringLiteral("Error");
        // Rethrown only to sort by type; an error of another type keeps the name "Error".
        try {
            std::rethrow_exception(error);
        } catch (const HttpError&) {
            type = QStringLiteral("HttpError");
        } catch (const JsonReadError&) {
            type = QStringLiteral("JsonReadError");
        } catch (...) {
        }
        di.get<CrashReporter>()->captureException(type, errorText(error));
    }

    // A request or answer body above 4000 bytes is left out of the report whole, not cut.
    FailedRequestInterceptor _reporter{FailedRequestInterceptor::BodySize::small,
                                       FailedRequestInterceptor::BodySize::small};
    QString _connectionErrorText;
    QString _unknownErrorText;
};

// A call of the link that runs unattended: no dialogs, and a 401 never ends the session.
template <class T>
QCoro::Task<T> runBackgroundCall(QCoro::Task<T> pending, QString fallbackMessage) {
    // The two switches turn off the 401 handling and the dialogs. Crash reports still go out,
    // since the catch hooks send them whatever the switches say.
    Request<T> request(std::move(pending), false, false);
    const auto details = co_await request.send();
    // data is dereferenced only when the outcome is no error; the other path always throws, so no
    // co_return has to follow it.
    if (!details.isError) co_return *details.data;
    throwFailureOf(details, fallbackMessage);
}
