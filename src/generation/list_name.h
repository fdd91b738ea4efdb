#pragma once

#include <string_view>

namespace vantoli
{

// The playlist's base name where none is given: the window's preset, and the companion's default.
inline constexpr char kDefaultListName[] = "vantoli";

enum class ListNameVerdict
{
    Keep, // the name can be a playlist's base name
    ResetSilently, // empty: back to "vantoli" without a word
    RefuseAndReset, // holds ".", "\", "/" or a control character: the message once, then back to "vantoli"
};

// The list name is the playlist file's base name: no extension, no separator that could steer the file
// out of the Desktop folder, and no control character (bytes below 0x20 and 0x7F), which a terminal or
// a file listing would act on.
ListNameVerdict CheckListName(std::string_view name);

} // namespace vantoli
