#pragma once

#include <qcoro/qcorotask.h>

#include "backend/models/task_models.h"

// Completes the ping tasks that arrive over the broker, so that the ping validation
// sees the whole loop work.
class PingTaskHandler {
public:
    // Never fails: a failed completion is only logged (the validation then times out).
    QCoro::Task<void> handle(CreateTaskData task);
};
