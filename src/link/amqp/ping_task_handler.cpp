/*
 * Reports a guest screen ping task as completed through ServiceTerminals and logs the outcome.
 */
#include "link/amqp/ping_task_handler.h"

#include "link/service_terminals.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

// Taken by value: onMessage() starts this detached, and its message is gone before the await ends.
QCoro::Task<void> PingTaskHandler::handle(CreateTaskData task) {
    if (task.id.isEmpty()) {
        logE(QStringLiteral("PingTaskHandler: пустой taskId"));
        co_return;
    }
    logI(QStringLiteral("PingTaskHandler: обработка guest_screen_ping taskId[") + task.id +
         QLatin1Char(']'));
    // The service lookup is inside too, so its std::exception is logged likewise.
    try {
        co_await di.get<ServiceTerminals>()->completeGuestScreenPingTask(task.id);
        logI(QStringLiteral("PingTaskHandler: задача завершена taskId[") + task.id +
             QLatin1Char(']'));
    } catch (const std::exception& error) {
        logE(QStringLiteral("PingTaskHandler: не удалось завершить задачу taskId[") + task.id +
                 QLatin1Char(']'),
             error);
    }
}
