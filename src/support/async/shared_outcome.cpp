/*
 * Keeps one run's result: the error is stored before the event releases the waiters, and each
 * waiter rethrows it.
 */
#include "support/async/shared_outcome.h"

void SharedOutcome::complete(std::exception_ptr error) {
    if (done.isSet()) return;
    failure = std::move(error);
    done.set();
}

QCoro::Task<void> SharedOutcome::wait() {
    co_await done.wait();
    if (failure) std::rethrow_exception(failure);
}
