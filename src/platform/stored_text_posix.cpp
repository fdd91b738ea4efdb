/*
 * Copies the bytes unchanged both ways, so ToStoredText never returns nothing here.
 */
#include "platform/stored_text.h"

namespace vantoli::platform
{

std::optional<std::string> ToStoredText(std::string_view text)
{
    return std::string(text);
}

std::string FromStoredText(std::string_view stored)
{
    return std::string(stored);
}

} // namespace vantoli::platform
