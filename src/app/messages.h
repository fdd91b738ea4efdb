#pragma once

namespace vantoli
{

// The list-name rule's message, when a name is refused.
inline constexpr char kInvalidListNameTitle[] = "Invalid ListName";
inline constexpr char kInvalidListNamePrompt[] = "Invalid ListName\r\ndo not include path or extension";

} // namespace vantoli
