#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// One preset in one theme, as a render test draws it.
struct DesignCase {
    const char* preset;
    const char* theme;
};

inline std::ostream& operator<<(std::ostream& out, const DesignCase& c) {
    return out << c.preset << '_' << c.theme;
}

// Every preset in both themes, named "basic_light" and so on.
inline auto allDesignCases() {
    return ::testing::Values(DesignCase{"basic", "light"}, DesignCase{"basic", "dark"},
                             DesignCase{"classic", "light"}, DesignCase{"classic", "dark"},
                             DesignCase{"modern", "light"}, DesignCase{"modern", "dark"});
}

inline std::string designCaseName(const ::testing::TestParamInfo<DesignCase>& info) {
    return std::string(info.param.preset) + "_" + info.param.theme;
}
