#include "platform/name_pattern.h"
#include "platform/ascii_case.h"

#include <algorithm>
#include <cstddef>

namespace vantoli::platform
{

namespace
{

bool endsWithFolded(std::string_view name, std::string_view tail)
{
    return name.size() >= tail.size()
        && std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
            [](char p, char c) { return LowerAscii(p) == LowerAscii(c); });
}

} // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // "*" and a plain tail, as "*.mp3", the walk's own: the name's end, compared once. Every file of a
    // walk passes here.
    const auto wildcard = [](char c) { return c == '*' || c == '?'; };
    if (!pattern.empty() && pattern.front() == '*' && std::none_of(pattern.begin() + 1, pattern.end(), wildcard)) {
        return endsWithFolded(name, pattern.substr(1));
    }
    // Greedy match with one backtrack point: linear for the patterns used, never exponential.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool HasExtension(std::string_view name, std::string_view extension)
{
    return name.size() > extension.size() && name[name.size() - extension.size() - 1] == '.'
        && endsWithFolded(name, extension);
}

} // namespace vantoli::platform
