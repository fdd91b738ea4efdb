#include "wide_text.h"

#include "platform/wide_text.h"

#include <windows.h>

namespace vantoli::win32
{

std::wstring Widen(std::string_view utf8)
{
    if (const std::optional<std::wstring> exact = platform::Widen(utf8)) {
        return *exact;
    }
    const int length = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (std::optional<std::string> exact = platform::Narrow(wide)) {
        return std::move(*exact);
    }
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::optional<std::string> NarrowExactly(std::wstring_view wide)
{
    return platform::Narrow(wide);
}

} // namespace vantoli::win32
