/*
 * Turns a task into the JSON object clients read; payload and result are left out while unset, so
 * an absent member differs from one holding a JSON null.
 */
#include "stand_task.h"

#include "json_text.h"

QByteArray StandTask::toJson() const {
    OrderedJson answer;
    answer.add(u"id", id)
        .add(u"terminal_id", terminalId)
        .add(u"component_key", componentKey)
        .add(u"relative_expiration", relativeExpiration)
        .add(u"method", method);
    if (payload) answer.add(u"payload", *payload);
    answer.add(u"status", status);
    if (result) answer.add(u"result", *result);
    answer.add(u"updated_at", JsonText::timestamp(updatedAt))
        .add(u"created_at", JsonText::timestamp(createdAt));
    return answer.bytes();
}
