/*
 * Answers GET payloads/api/v1/payload/{code} from a table that addCode() fills, beginning with the
 * fixed code in the constructor. Answers get their final shape when stored, so handle() only looks
 * them up and writes them out. A lookup does not use up the code, and seconds_left does not count
 * down.
 */
#include "payloads_service.h"

#include <QRandomGenerator>

#include "json_text.h"

namespace {

constexpr int defaultSecondsLeft = 300;

}  // namespace

QJsonObject PayloadsService::builtInPayload() {
    return {
        {"connection",
         QJsonObject{{"terminal_id", "pos-terminal-7"}, {"component_name", "iiko-front-plugin"}}},
        {"terminal_info",
         QJsonObject{
             {"terminal", QJsonObject{{"id", "term-7"}, {"name", QStringLiteral("Касса 7")}}},
             {"terminal_group",
              QJsonObject{{"id", "group-1"}, {"name", QStringLiteral("Основной зал")}}},
             {"restaurant", QJsonObject{{"name", QStringLiteral("Демо-ресторан")},
                                        {"company_name", QStringLiteral("ООО Демо")},
                                        {"address", QStringLiteral("ул. Примерная, 1")}}},
         }},
    };
}

PayloadsService::PayloadsService() {
    addCode(fixedCode, builtInPayload());
}

HttpReply PayloadsService::handle(const StandRequest& request) {
    // payloads/api/v1/payload/{code}
    const QStringList& s = request.segments;
    if (s.size() != 5 || s[1] != u"api" || s[2] != u"v1" || s[3] != u"payload")
        return HttpReply::notFound();
    if (!request.is("GET")) return HttpReply::methodNotAllowed();

    const auto found = _answers.constFind(s[4]);
    if (found == _answers.constEnd())
        return HttpReply::json(
            404, QJsonObject{{"detail", "Payload not found"}, {"error_code", "payload_not_found"}});
    // A QJsonObject would sort payload ahead of seconds_left.
    OrderedJson answer;
    answer.add(u"seconds_left", found->value(QLatin1String("seconds_left")))
        .add(u"payload", found->value(QLatin1String("payload")));
    return HttpReply::json(200, answer.bytes());
}

QString PayloadsService::addCode(QString code, const QJsonObject& payload) {
    if (code.isEmpty()) {
        do {
            // The upper bound is excluded, so codes run from 100000 to 999999: six digits and no
            // leading zero.
            code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        } while (_answers.contains(code));
    }
    // An object under "payload" marks a whole answer. {"payload": 5} is not one, so it is wrapped
    // as {"payload": {"payload": 5}}.
    const bool wholeAnswer = payload.value(QLatin1String("payload")).isObject();
    QJsonObject answer = wholeAnswer ? payload : QJsonObject{{"payload", payload}};
    // A missing or non-numeric seconds_left becomes 300.
    if (!answer.value(QLatin1String("seconds_left")).isDouble())
        answer.insert(QLatin1String("seconds_left"), defaultSecondsLeft);
    // Replaces the answer of a code already known, the fixed one included.
    _answers.insert(code, answer);
    return code;
}
