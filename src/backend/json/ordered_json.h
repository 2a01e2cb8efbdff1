#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

// A JSON value whose object keys keep the order they were written in (QJsonObject
// sorts them). Records write through it so logs show keys in their stated order.
class OrderedJson {
public:
    enum class Kind { null, boolean, integer, real, text, array, object };
    using Member = std::pair<QString, OrderedJson>;

    OrderedJson() = default;
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value) : _kind(Kind::boolean), _integer(value) {}
    OrderedJson(int value) : _kind(Kind::integer), _integer(value) {}
    OrderedJson(qint64 value) : _kind(Kind::integer), _integer(value) {}
    OrderedJson(double value) : _kind(Kind::real), _real(value) {}
    OrderedJson(QString value) : _kind(Kind::text), _text(std::move(value)) {}
    OrderedJson(const char* value) : OrderedJson(QString::fromUtf8(value)) {}
    // A value kept as received (its object keys come back sorted).
    static OrderedJson fromJsonValue(const QJsonValue& value);

    static OrderedJson object(std::initializer_list<Member> members = {});
    static OrderedJson array();

    // Objects: appends, or replaces a member of the same key in place.
    OrderedJson& insert(const QString& key, OrderedJson value);
    // Arrays.
    OrderedJson& append(OrderedJson value);

    Kind kind() const { return _kind; }
    // Object member or none.
    const OrderedJson* find(const QString& key) const;
    const std::vector<Member>& members() const { return _members; }

    QByteArray toJsonText() const;
    QJsonValue toJsonValue() const;

private:
    void write(QByteArray& out) const;

    Kind _kind = Kind::null;
    qint64 _integer = 0;
    double _real = 0;
    QString _text;
    std::vector<Member> _members;  // objects: key and value; arrays: empty keys
};
