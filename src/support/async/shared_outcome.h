#pragma once

#include <qcoro/qcorotask.h>
#include <exception>

#include "support/async/async_primitives.h"

// The outcome of one asynchronous run, shared by every caller that waits for it: a second
// caller of a start or a validation in flight gets the same result, failure included.
struct SharedOutcome {
    AsyncEvent done;
    std::exception_ptr failure;
    // The first outcome wins.
    void complete(std::exception_ptr error = nullptr);
    // Waits for the outcome and passes a failure on.
    QCoro::Task<void> wait();
};
