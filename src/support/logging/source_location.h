#pragma once

#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
using SourceLocation = std::source_location;
#else
// clang 14 over libstdc++ 12 (fuzzing builds) lacks std::source_location; the
// builtin gives the unqualified function name only.
struct SourceLocation {
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION()) noexcept {
        SourceLocation location;
        location._function = function;
        return location;
    }
    constexpr const char* function_name() const noexcept { return _function; }

private:
    const char* _function = "";
};
#endif
