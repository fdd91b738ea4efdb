#include "platform/stored_text.h"
#include "platform/wide_text.h"

#include <utility>

namespace vantoli::platform
{

namespace
{

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> ToStoredText(std::string_view text)
{
    if (isAscii(text)) {
        return std::string(text); // every ANSI code page holds ASCII as it is
    }
    const std::optional<std::wstring> wide = Widen(text);
    return wide ? AnsiFromWide(*wide) : std::nullopt;
}

std::string FromStoredText(std::string_view stored)
{
    if (isAscii(stored)) {
        return std::string(stored);
    }
    // Every wide text has a UTF-8 form but one with a lone surrogate, which no ANSI code page gives.
    return Narrow(WideFromAnsi(stored)).value_or(std::string());
}

std::string FromStoredText(std::string&& stored)
{
    return isAscii(stored) ? std::move(stored) : FromStoredText(std::string_view(stored));
}

} // namespace vantoli::platform
