/*
 * Converts text between UTF-16 and the ANSI code page. Each conversion calls the Windows function
 * twice: once with no buffer to learn the length, then again into a string of that size. Both
 * narrowing functions share one helper and differ in whether a lost character is reported.
 */
#include "wide_text.h"

#include <windows.h>

namespace vantoli::win32
{

namespace
{

std::string narrow(std::wstring_view wide, BOOL* lost)
{
    // Windows treats a length of zero as an error, so empty text never reaches it.
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int bytes
        = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, ansi.data(), bytes, nullptr, lost);
    return ansi;
}

} // namespace

std::wstring Widen(std::string_view ansi)
{
    if (ansi.empty()) {
        return {};
    }
    const int length = static_cast<int>(ansi.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), units);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    return narrow(wide, nullptr);
}

std::optional<std::string> NarrowExactly(std::wstring_view wide)
{
    BOOL lost = FALSE;
    std::string ansi = narrow(wide, &lost);
    // Windows sets the flag when it had to write the default character.
    if (lost) {
        return std::nullopt;
    }
    return ansi;
}

} // namespace vantoli::win32
