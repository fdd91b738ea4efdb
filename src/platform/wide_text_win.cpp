/*
 * Converts text between UTF-8 or the ANSI code page and UTF-16, and turns Windows error codes into
 * words. Both directions measure first, allocate exactly and then convert; the public functions
 * differ in code page and flags, which decide whether a bad character fails the conversion or is
 * replaced. Empty text returns early, because the system calls take a length of zero as an error.
 */
#include "platform/wide_text.h"

#include <windows.h>

namespace vantoli::platform
{

namespace
{

int units(std::size_t size)
{
    return static_cast<int>(size);
}

std::optional<std::string> toBytes(UINT codePage, DWORD flags, std::wstring_view wide, BOOL* lost)
{
    if (wide.empty()) {
        return std::string();
    }
    // The lost flag is set by this measuring call already, so nothing is converted once a
    // character has no form. For UTF-8 the pointer must be null, or the call fails.
    const int bytes = WideCharToMultiByte(codePage, flags, wide.data(), units(wide.size()), nullptr, 0, nullptr, lost);
    if (bytes <= 0 || (lost != nullptr && *lost)) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), units(wide.size()), text.data(), bytes, nullptr, nullptr);
    return text;
}

std::optional<std::wstring> toWide(UINT codePage, DWORD flags, std::string_view bytes)
{
    if (bytes.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), units(bytes.size()), nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), units(bytes.size()), wide.data(), length);
    return wide;
}

// A system set to "UTF-8 for worldwide language support" has CP_UTF8 as its ANSI code page, which
// takes neither the best-fit flag nor the question whether a character was lost.
bool ansiIsUtf8()
{
    return GetACP() == CP_UTF8;
}

} // namespace

std::optional<std::wstring> Widen(std::string_view utf8)
{
    return toWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
}

std::optional<std::string> Narrow(std::wstring_view wide)
{
    return toBytes(CP_UTF8, WC_ERR_INVALID_CHARS, wide, nullptr);
}

std::optional<std::string> AnsiFromWide(std::wstring_view wide)
{
    if (ansiIsUtf8()) {
        return Narrow(wide);
    }
    BOOL lost = FALSE;
    return toBytes(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, &lost);
}

std::wstring WideFromAnsi(std::string_view ansi)
{
    return toWide(ansiIsUtf8() ? CP_UTF8 : CP_ACP, 0, ansi).value_or(std::wstring());
}

std::string SystemErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    // Messages with places like %1 get no arguments here, so inserts stay unexpanded.
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text != nullptr ? text : L"", length);
    LocalFree(text);
    // Turns "Access is denied.\r\n" into "Access is denied"; a code with no message leaves nothing
    // and becomes "error " and its number.
    while (!words.empty()
        && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' || words.back() == L'.')) {
        words.pop_back();
    }
    return words.empty() ? "error " + std::to_string(error) : Narrow(words).value_or("error " + std::to_string(error));
}

} // namespace vantoli::platform
