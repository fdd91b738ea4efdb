/*
 * Stored bytes and text are the same here, so each conversion only copies or moves and never
 * fails.
 */
#include "platform/stored_text.h"

#include <utility>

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

std::string FromStoredText(std::string&& stored)
{
    return std::move(stored);
}

} // namespace vantoli::platform
