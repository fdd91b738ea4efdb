/*
 * Builds file names for copies that FAT and exFAT accept, and counts the directory space such
 * names take. Names are decoded to code points, cleaned and shortened there, then written back as
 * UTF-8. CopyName puts a zero-padded number in front and leaves the rest to FatSafeName; its width
 * can come from CopyNumberWidth.
 */
#include "pick/safe_name.h"
#include "pick/name_text.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace vantoli::pick
{
namespace
{

constexpr std::size_t kMaxUtf16Units = 255;

bool isUnsafe(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)
        || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos;
}

std::size_t utf16Units(std::u32string_view text)
{
    return std::accumulate(text.begin(), text.end(), std::size_t{0},
        [](std::size_t units, char32_t c) { return units + (c >= 0x10000 ? 2 : 1); });
}

} // namespace

std::string FatSafeName(std::string_view prefix, std::string_view name)
{
    std::u32string text = DecodeNameBytes(prefix) + DecodeNameBytes(name);
    std::replace_if(text.begin(), text.end(), isUnsafe, U'_');
    const auto dropTrailingJunk = [&text] {
        while (!text.empty() && (text.back() == U'.' || text.back() == U' ')) {
            text.pop_back();
        }
    };
    dropTrailingJunk();
    std::size_t units = utf16Units(text);
    if (units > kMaxUtf16Units) {
        const std::size_t dot = text.rfind(U'.');
        // A dot inside the prefix or right after it starts no extension, so ".mp3" behind "007 - "
        // is cut as plain stem.
        const std::size_t stemEnd = dot == std::u32string::npos || dot <= prefix.size() ? text.size() : dot;
        const std::u32string extension = text.substr(stemEnd);
        text.resize(stemEnd);
        units -= utf16Units(extension);
        // The min keeps this unsigned subtraction from wrapping when the extension alone exceeds
        // the limit.
        const std::size_t room = kMaxUtf16Units - std::min(kMaxUtf16Units, utf16Units(extension));
        while (!text.empty() && units > room) {
            // A character above U+FFFF frees two units at once, so no surrogate pair is split.
            units -= utf16Units(std::u32string_view(&text.back(), 1));
            text.pop_back();
        }
        text += extension;
        // Without an extension, the cut may have bared a new trailing dot or space.
        dropTrailingJunk();
    }
    std::string safe;
    AppendUtf8(text, safe);
    return safe;
}

std::string CopyName(std::size_t number, int width, std::string_view originalName)
{
    std::string prefix = std::to_string(number);
    if (prefix.size() < static_cast<std::size_t>(width)) {
        prefix.insert(0, static_cast<std::size_t>(width) - prefix.size(), '0');
    }
    prefix += " - ";
    return FatSafeName(prefix, originalName);
}

std::size_t FolderEntryBytes(std::string_view safeName)
{
    constexpr std::size_t kEntryBytes = 32;
    const std::size_t units = utf16Units(DecodeNameBytes(safeName));
    // Both divisions round up: 20 units need 1 + 2 FAT entries but 2 + 2 on exFAT, so 128 bytes
    // are counted.
    const std::size_t fatEntries = 1 + (units + 12) / 13;
    const std::size_t exfatEntries = 2 + (units + 14) / 15;
    return kEntryBytes * std::max(fatEntries, exfatEntries);
}

int CopyNumberWidth(std::size_t files)
{
    return std::max(3, static_cast<int>(std::to_string(files).size()));
}

} // namespace vantoli::pick
