/*
 * Parses JSON bytes with simdjson and gives typed, checked access to the fields of each object in
 * the parsed tree. A message goes into a Tree, which borrows a parser from a pool kept per thread;
 * the root reader shares that Tree, while readers of nested objects hold only a node and a pointer
 * to their parent. So the root and each parent reader must outlive the readers made from them. A
 * typed getter finds its field by key, checks the type and copies the value out, or throws
 * JsonReadError with a path built by walking up the parents. Values copied out as Qt types no
 * longer depend on the tree.
 */
#include "backend/json/json_reader.h"

#include "backend/json/display_text.h"

#include <simdjson.h>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

namespace dom = simdjson::dom;

// elementOf and nodeOf copy raw bytes between the two types, so the size must match exactly and
// the element must be trivially copyable. If a simdjson update changes its element, the build
// stops here and Node in the header has to follow.
static_assert(sizeof(dom::element) == sizeof(JsonReader::Node) &&
              alignof(dom::element) <= alignof(JsonReader::Node) &&
              std::is_trivially_copyable_v<dom::element>);

// Copies the bytes instead of casting the pointer: a Node is only storage, and no dom::element
// object lives in it. The element still refers to its parser's document, so it is valid only while
// the Tree lives.
dom::element elementOf(const JsonReader::Node& node) {
    dom::element element;
    std::memcpy(static_cast<void*>(&element), node.bytes, sizeof element);
    return element;
}

JsonReader::Node nodeOf(dom::element element) {
    JsonReader::Node node;
    std::memcpy(node.bytes, static_cast<const void*>(&element), sizeof element);
    return node;
}

// Parsers keep their buffers between messages; one that grew for a large message is let go:
// a parser holds about fourteen bytes for every byte of room, so one kept after a 1 MiB
// order would hold 14 MiB to the end. An order of a few hundred lines still fits.
constexpr std::size_t keptParserCapacity = 256 * 1024;
// A reader that is still alive when another message is parsed keeps its parser, so more than one
// can come back to the same thread.
constexpr std::size_t keptParsers = 2;

// One pool for each thread, so taking and giving back need no lock. A parser returns to the pool
// of the thread that destroys its Tree, which need not be the one that took it.
std::vector<std::unique_ptr<dom::parser>>& parserPool() {
    thread_local std::vector<std::unique_ptr<dom::parser>> pool;
    return pool;
}

std::unique_ptr<dom::parser> takeParser() {
    auto& pool = parserPool();
    if (pool.empty()) return std::make_unique<dom::parser>();
    std::unique_ptr<dom::parser> parser = std::move(pool.back());
    pool.pop_back();
    return parser;
}

void giveBackParser(std::unique_ptr<dom::parser> parser) {
    auto& pool = parserPool();
    // A parser over either limit is not moved into the pool and is freed when this function
    // returns.
    if (parser->capacity() <= keptParserCapacity && pool.size() < keptParsers)
        pool.push_back(std::move(parser));
}

// Makes a copy, so the text may outlive the tree. The length is passed along because a string_view
// has no terminating zero to rely on.
QString textOf(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Doubles within this converts to 64 bits without overflow.
bool fitsInt64(double value) {
    // The 64-bit limit is about 9.223e18, so the bounds stay a little inside it. NaN fails both
    // comparisons and is refused too.
    return value > -9.2e18 && value < 9.2e18;
}

// A number as Qt reads it: integral values exactly, the rest as a double.
std::optional<qint64> exactInteger(dom::element element) {
    switch (element.type()) {
        case dom::element_type::INT64:
            return element.get_int64().value_unsafe();
        // simdjson uses this type for integers too large for a signed 64-bit value. For
        // 9223372036854775808, one above the maximum, the result is none and callers fall back to
        // the double.
        case dom::element_type::UINT64: {
            const std::uint64_t value = element.get_uint64().value_unsafe();
            if (value <= std::uint64_t(std::numeric_limits<qint64>::max())) return qint64(value);
            return std::nullopt;
        }
        case dom::element_type::DOUBLE: {
            const double value = element.get_double().value_unsafe();
            // The range is checked before the cast, since casting a double out of range is
            // undefined. 1e3 gives 1000, while 3.5 gives none because trunc changes it.
            if (fitsInt64(value) && std::trunc(value) == value) return qint64(value);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

double doubleOf(dom::element element) {
    return element.get_double().value_unsafe();  // every number converts
}

bool isNumber(dom::element element) {
    const dom::element_type type = element.type();
    return type == dom::element_type::INT64 || type == dom::element_type::UINT64 ||
           type == dom::element_type::DOUBLE;
}

// Declared ahead because objects and values convert each other in turn, one call deeper for each
// level of nesting.
QJsonValue toQJson(dom::element element);

// insert replaces an earlier value of the same key, so the last of repeated keys wins, as in
// lookUp.
QJsonObject toQJsonObject(dom::object object) {
    QJsonObject result;
    for (const dom::key_value_pair field : object)
        result.insert(textOf(field.key), toQJson(field.value));
    return result;
}

QJsonValue toQJson(dom::element element) {
    switch (element.type()) {
        case dom::element_type::OBJECT:
            return toQJsonObject(element.get_object().value_unsafe());
        case dom::element_type::ARRAY: {
            QJsonArray array;
            const dom::array elements = element.get_array().value_unsafe();
            for (const dom::element each : elements) array.append(toQJson(each));
            return array;
        }
        case dom::element_type::STRING:
            return textOf(element.get_string().value_unsafe());
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            // Tried before the double, which is exact only up to 2^53: 9007199254740993 would
            // otherwise come back as 9007199254740992.
            if (const auto exact = exactInteger(element)) return *exact;
            return doubleOf(element);
        case dom::element_type::BOOL:
            return element.get_bool().value_unsafe();
        case dom::element_type::NULL_VALUE:
            return QJsonValue::Null;
    }
    return QJsonValue::Undefined;
}

}  // namespace

// Owns one parsed message: the parser and the root element that points into the parser's document.
// It can't be copied, as two owners would give the same parser back twice.
class JsonReader::Tree {
public:
    explicit Tree(const QByteArray& bytes) : _parser(takeParser()) {
        const auto size = std::size_t(bytes.size());
        // simdjson reads in blocks and may look past the end of the text. When the byte array has
        // enough spare capacity it is parsed where it lies; otherwise parse first copies it into a
        // padded buffer. The bytes are needed only during the parse, as the document keeps its own
        // copy of the strings.
        const bool padded = std::size_t(bytes.capacity()) >= size + simdjson::SIMDJSON_PADDING;
        const auto parsed = _parser->parse(bytes.constData(), size, !padded);
        // When the constructor throws, the destructor doesn't run: the parser is freed with its
        // member and doesn't return to the pool.
        if (parsed.error())
            throw JsonReadError(QStringLiteral("Malformed JSON: ") +
                                QLatin1String(simdjson::error_message(parsed.error())));
        _root = parsed.value_unsafe();
        // lookUp takes the object out of a node without checking its type. This check covers the
        // root; childObject and forEachObject do the same for nested nodes.
        if (!_root.is_object())
            throw JsonReadError(QStringLiteral("Malformed JSON: not an object"));
    }
    // From here on the nodes of this tree are dead: the parser is either freed or reused, and its
    // next parse overwrites the document.
    ~Tree() { giveBackParser(std::move(_parser)); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    dom::element root() const { return _root; }

private:
    std::unique_ptr<dom::parser> _parser;
    dom::element _root;
};

namespace {

// The value under a key, null included; of repeated keys the last.
std::optional<dom::element> lookUp(dom::element object, QLatin1String key) {
    const std::string_view wanted(key.data(), std::size_t(key.size()));
    std::optional<dom::element> found;
    const dom::object fields = object.get_object().value_unsafe();
    // Runs through all fields without stopping at a match, which is how the last of repeated keys
    // wins. Each lookup therefore costs time in proportion to the size of the object.
    for (const dom::key_value_pair field : fields)
        if (field.key == wanted) found = field.value;
    return found;
}

// The value under a key unless it is missing or null.
std::optional<dom::element> present(dom::element object, QLatin1String key) {
    std::optional<dom::element> found = lookUp(object, key);
    if (found && found->is_null()) return std::nullopt;
    return found;
}

}  // namespace

// Key and index are this object's place in its parent, used only to build error paths. An index of
// -1 means it is not a list element.
JsonReader::JsonReader(Node node, const JsonReader* parent, QLatin1String key, qsizetype index)
    : _node(node), _parent(parent), _key(key), _index(index) {}

// Goes through compact JSON text, so that objects from Qt and bytes from the server are read by
// the same code. The reader keeps no link to the given object.
JsonReader::JsonReader(const QJsonObject& object)
    : JsonReader(parse(QJsonDocument(object).toJson(QJsonDocument::Compact))) {}

JsonReader::~JsonReader() = default;

// Counts only parsers waiting in this thread's pool, not those in use by live trees. With the two
// limits above the sum is at most 2 × 256 KiB.
std::size_t JsonReader::keptParsersCapacity() {
    std::size_t capacity = 0;
    for (const auto& parser : parserPool()) capacity += parser->capacity();
    return capacity;
}

// The root has no parent and an empty key, so paths begin with the first key below it. Copies of
// the root share the tree through the shared pointer.
JsonReader JsonReader::parse(const QByteArray& bytes) {
    auto tree = std::make_shared<const Tree>(bytes);
    JsonReader reader(nodeOf(tree->root()), nullptr, QLatin1String());
    reader._tree = std::move(tree);
    return reader;
}

QJsonObject JsonReader::parseObject(const QByteArray& bytes) {
    // The tree lives only for this call; the result is a full copy, made before the parser goes
    // back.
    const Tree tree(bytes);
    return toQJsonObject(tree.root().get_object().value_unsafe());
}

// Uses lookUp, not present, so that a null in the message comes back as Null and a missing key as
// Undefined.
QJsonValue JsonReader::value(QLatin1String key) const {
    const std::optional<dom::element> found = lookUp(elementOf(_node), key);
    return found ? toQJson(*found) : QJsonValue(QJsonValue::Undefined);
}

bool JsonReader::isAbsent(QLatin1String key) const {
    return !present(elementOf(_node), key);
}

// Never fails: a missing key, null or a value of another type gives false.
bool JsonReader::isNonEmptyObject(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found || !found->is_object()) return false;
    const dom::object object = found->get_object().value_unsafe();
    return object.begin() != object.end();
}

// Each reader asks its parent for the path of its own key and index. For "price" in the third
// item, own is "price", the parent adds "orderItems[2]" and the root "order", giving
// "order.orderItems[2].price".
QString JsonReader::path(QLatin1String key, qsizetype index) const {
    QString own = QString(key);
    if (index >= 0) own += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    if (!_parent) return own;
    const QString parentPath = _parent->path(_key, _index);
    return parentPath.isEmpty() ? own : parentPath + QLatin1Char('.') + own;
}

void JsonReader::fail(QLatin1String key, const char* expected) const {
    throw JsonReadError(QStringLiteral("Wrong value at ") + path(key) +
                        QStringLiteral(": expected ") + QLatin1String(expected));
}

// For a list element of the wrong type, which has no reader of its own to name its index.
void JsonReader::failAt(QLatin1String key, qsizetype index, const char* expected) const {
    throw JsonReadError(QStringLiteral("Wrong value at ") + path(key, index) +
                        QStringLiteral(": expected ") + QLatin1String(expected));
}

QString JsonReader::text(QLatin1String key, const QString& absent) const {
    return optionalText(key).value_or(absent);
}

std::optional<QString> JsonReader::optionalText(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return std::nullopt;
    // Numbers and booleans are not turned into text; they fail like other wrong types.
    if (!found->is_string()) fail(key, "a text");
    return textOf(found->get_string().value_unsafe());
}

QString JsonReader::displayText(QLatin1String key) const {
    // The leading :: picks the free function; without it the name would find this member.
    return ::displayText(text(key));
}

std::optional<QString> JsonReader::optionalDisplayText(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    return found ? std::optional(::displayText(*found)) : std::nullopt;
}

QString JsonReader::lineText(QLatin1String key) const {
    return singleLineText(text(key));
}

std::optional<QString> JsonReader::optionalLineText(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    return found ? std::optional(singleLineText(*found)) : std::nullopt;
}

QStringList JsonReader::lineTexts(QLatin1String key) const {
    QStringList found = texts(key);
    for (QString& each : found) each = singleLineText(each);
    return found;
}

std::optional<bool> JsonReader::optionalBool(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return std::nullopt;
    if (!found->is_bool()) fail(key, "a boolean");
    return found->get_bool().value_unsafe();
}

bool JsonReader::boolean(QLatin1String key, bool absent) const {
    return optionalBool(key).value_or(absent);
}

std::optional<qint64> JsonReader::optionalInteger(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return std::nullopt;
    if (!isNumber(*found)) fail(key, "a number");
    if (const auto exact = exactInteger(*found)) return exact;
    // Reached by numbers with a fraction and by those beyond 64 bits. 3.7 gives 3 and -3.7 gives
    // -3; 1e19 fails the range check below instead of overflowing the cast.
    const double value = std::trunc(doubleOf(*found));
    if (!std::isfinite(value) || !fitsInt64(value)) fail(key, "a number within 64 bits");
    return static_cast<qint64>(value);
}

qint64 JsonReader::integer(QLatin1String key, qint64 absent) const {
    return optionalInteger(key).value_or(absent);
}

double JsonReader::real(QLatin1String key, double absent) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return absent;
    if (!isNumber(*found)) fail(key, "a number");
    return doubleOf(*found);
}

Decimal JsonReader::decimal(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return {};
    if (isNumber(*found)) {
        // Whole numbers skip the double, so large ones keep all their digits.
        if (const auto exact = exactInteger(*found)) return Decimal::fromInteger(*exact);
        if (auto value = Decimal::fromDouble(doubleOf(*found))) return *value;
        fail(key, "a finite number");
    }
    if (found->is_string()) {
        if (auto value = Decimal::parse(textOf(found->get_string().value_unsafe()))) return *value;
    }
    // Reached by a text that is no decimal and by types other than number and text.
    fail(key, "a decimal number");
}

QStringList JsonReader::texts(QLatin1String key) const {
    QStringList result;
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return result;
    if (!found->is_array()) fail(key, "a list of texts");
    const dom::array array = found->get_array().value_unsafe();
    result.reserve(qsizetype(array.size()));
    qsizetype index = 0;
    for (const dom::element element : array) {
        // A null in the list fails as well; it is not skipped.
        if (!element.is_string()) failAt(key, index, "a text");
        result.append(textOf(element.get_string().value_unsafe()));
        ++index;
    }
    return result;
}

std::optional<QDateTime> JsonReader::optionalDateTime(QLatin1String key) const {
    const std::optional<QString> found = optionalText(key);
    if (!found) return std::nullopt;
    if (auto parsed = parseDateTime(*found)) return parsed;
    fail(key, "an ISO 8601 date and time");
}

QString JsonReader::requiredText(QLatin1String key) const {
    const std::optional<dom::element> found = lookUp(elementOf(_node), key);
    if (!found || !found->is_string()) fail(key, "a text");
    return textOf(found->get_string().value_unsafe());
}

qint64 JsonReader::requiredInteger(QLatin1String key) const {
    // A wrong type or a number out of range already fails inside optionalInteger; only a missing
    // or null value reaches the fail below.
    if (auto value = optionalInteger(key)) return *value;
    fail(key, "a number");
}

QJsonObject JsonReader::requiredObject(QLatin1String key) const {
    const std::optional<dom::element> found = lookUp(elementOf(_node), key);
    if (!found || !found->is_object()) fail(key, "an object");
    return toQJsonObject(found->get_object().value_unsafe());
}

QJsonArray JsonReader::requiredArray(QLatin1String key) const {
    const std::optional<dom::element> found = lookUp(elementOf(_node), key);
    if (!found || !found->is_array()) fail(key, "a list");
    return toQJson(*found).toArray();
}

std::optional<JsonReader> JsonReader::childObject(QLatin1String key) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return std::nullopt;
    if (!found->is_object()) fail(key, "an object");
    // The child keeps a plain pointer to this reader and no share of the tree, so it must not
    // outlive either.
    return JsonReader(nodeOf(*found), this, key);
}

void JsonReader::forEachObject(
    QLatin1String key, const std::function<void(qsizetype, const JsonReader&)>& each) const {
    const std::optional<dom::element> found = present(elementOf(_node), key);
    if (!found) return;
    if (!found->is_array()) fail(key, "a list");
    // simdjson stops counting at 0xFFFFFF elements, so the count serves for reserving room and not
    // as an exact length of huge lists.
    const dom::array array = found->get_array().value_unsafe();
    const auto count = qsizetype(array.size());
    qsizetype index = 0;
    for (const dom::element element : array) {
        if (!element.is_object()) failAt(key, index, "an object");
        // The reader is a temporary, and readers made from it point back to it, so the callback
        // has to finish with them before it returns. Elements before a wrong one have already been
        // handed over when failAt throws.
        each(count, JsonReader(nodeOf(element), this, key, index));
        ++index;
    }
}

std::optional<QDateTime> JsonReader::parseDateTime(const QString& text) {
    // Date, optional time with any number of fraction digits, optional Z or ±hh[:mm].
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // Groups that took no part in the match are empty and convert to 0, so a date alone means
    // midnight.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // Keeps three fraction digits, cutting and not rounding: "5" becomes 500 and "123456" becomes
    // 123.
    const int milliseconds = match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), milliseconds);
    // The pattern checks only the digits; this refuses dates and times such as February 30 or
    // 24:00.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty()) return QDateTime(date, time, Qt::LocalTime);
    if (zone == QLatin1String("Z")) return QDateTime(date, time, QTimeZone::utc());
    // The sign is kept apart from the hours, so "-00:30" stays negative. "-05:30" gives digits
    // "0530" and -(5 × 3600 + 30 × 60) = -19800 seconds; "+03" has no minutes and gives 10800.
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt(), minutes = digits.mid(2, 2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
}

namespace JsonWrite {

// Local times are written without a zone, which parseDateTime reads back as local time. An invalid
// value becomes an empty text, not null.
OrderedJson dateTime(const QDateTime& value) {
    return value.toString(Qt::ISODateWithMs);
}

OrderedJson texts(const QStringList& values) {
    OrderedJson array = OrderedJson::array();
    for (const QString& value : values) array.append(value);
    return array;
}

}  // namespace JsonWrite
