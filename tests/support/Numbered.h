#pragma once

#include <string>
#include <string_view>

// A name with a number appended ("d" and 7 give "d7"). Built by appending: in a Release build
// GCC 12 takes the insertion inside `"d" + std::to_string(7)` for an overlapping copy (a false
// -Wrestrict warning), which fails the build under -Werror.
inline std::string numbered(std::string_view prefix, long long number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}
