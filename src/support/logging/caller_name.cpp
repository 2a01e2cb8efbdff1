#include "support/logging/caller_name.h"

#include <QHash>
#include <string_view>

namespace {

// Index of the '(' opening the parameter list that ends at `close`.
std::string_view::size_type openingParen(std::string_view text, std::string_view::size_type close) {
    int depth = 0;
    for (auto i = close + 1; i-- > 0;) {
        if (text[i] == ')') ++depth;
        if (text[i] == '(' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Splits "a::b<c::d>::e" at top-level "::" (outside <> and ()).
QStringList scopes(std::string_view name) {
    QStringList parts;
    int depth = 0;
    std::string_view::size_type start = 0;
    for (std::string_view::size_type i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            parts << QString::fromLatin1(name.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts << QString::fromLatin1(name.substr(start));
    return parts;
}

QString stripTemplateArgs(QString part) {
    const auto angle = part.indexOf(QLatin1Char('<'));
    return angle > 0 ? part.left(angle) : part;
}

QString parse(std::string_view text) {
    // Lambdas and local classes: name the enclosing function.
    if (auto lambda = text.find("::<lambda"); lambda != std::string_view::npos)
        text = text.substr(0, lambda);
    if (auto with = text.find(" [with "); with != std::string_view::npos)
        text = text.substr(0, with);
    auto close = text.rfind(')');
    if (close == std::string_view::npos) return {};
    auto open = openingParen(text, close);
    if (open == std::string_view::npos || open == 0) return {};
    // The qualified name runs back from '(' to a top-level blank (the return type's end).
    int depth = 0;
    auto begin = open;
    while (begin > 0) {
        const char c = text[begin - 1];
        if (c == '>' || c == ')') ++depth;
        if (c == '<' || c == '(') --depth;
        if (depth == 0 && (c == ' ' || c == '*' || c == '&')) break;
        --begin;
    }
    QStringList parts = scopes(text.substr(begin, open - begin));
    parts.removeIf(
        [](const QString& part) { return part.isEmpty() || part.startsWith(QLatin1Char('{')); });
    if (parts.isEmpty()) return {};
    const QString function = stripTemplateArgs(parts.last());
    if (parts.size() == 1) return function;
    return stripTemplateArgs(parts.at(parts.size() - 2)) + QLatin1Char('.') + function;
}

}  // namespace

QString callerNameFromSignature(const char* signature) {
    if (!signature || !*signature) return {};
    // Call sites are few and their signatures are static strings: parse each once.
    static QHash<const char*, QString> cache;
    auto it = cache.constFind(signature);
    if (it != cache.constEnd()) return *it;
    return *cache.insert(signature, parse(signature));
}
