/*
 * Builds names for copies and reads the number back from them. Names are decoded to code points
 * first, so that replacing, measuring and cutting work on whole characters, and are encoded as
 * UTF-8 at the end. CopyName makes a numbered prefix and leaves the rest to FatSafeName, and
 * CopyNumberOf accepts that same prefix. The device check and the length count are shared with
 * IsDeviceName and FolderEntryBytes.
 */
#include "companion/safe_name.h"
#include "companion/name_text.h"
#include "platform/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace vantoli::companion
{
namespace
{

constexpr std::size_t kMaxUtf16Units = 255;

bool isUnsafe(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)
        || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos;
}

// Where the device name ends in a name IsDeviceName takes for one; nothing for any other.
std::optional<std::size_t> deviceNameEnd(std::u32string_view text)
{
    // Without a dot find gives npos, and min turns that into the whole length. In "com1 .mp3" the
    // dot is at 5 and the blank before it brings the end back to 4.
    std::size_t end = std::min(text.find(U'.'), text.size());
    while (end > 0 && text[end - 1] == U' ') {
        --end;
    }
    std::string stem;
    for (const char32_t c : text.substr(0, end)) {
        // A character outside ASCII becomes a NUL, which matches no device name but keeps stem and
        // text at the same indexes.
        stem.push_back(c < 0x80 ? platform::LowerAscii(static_cast<char>(c)) : '\0');
    }
    const auto isPortDigit = [&text](std::size_t at) {
        const char32_t c = text[at];
        return (c >= U'0' && c <= U'9') || c == U'\u00B9' || c == U'\u00B2' || c == U'\u00B3';
    };
    // The size test comes before isPortDigit(3), so that index exists. The digit is looked up in
    // text because a superscript is a NUL in stem.
    const bool device = stem == "con" || stem == "prn" || stem == "aux" || stem == "nul"
        || (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && isPortDigit(3));
    return device ? std::optional(end) : std::nullopt;
}

std::size_t utf16Units(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

std::size_t utf8Bytes(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The room a name takes against the two limits.
struct NameLength
{
    std::size_t units = 0;
    std::size_t bytes = 0;

    explicit NameLength(std::u32string_view text)
    {
        for (const char32_t c : text) {
            units += utf16Units(c);
            bytes += utf8Bytes(c);
        }
    }
};

} // namespace

std::string FatSafeName(std::string_view prefix, std::string_view name, std::size_t maxBytes)
{
    std::u32string text = DecodeNameBytes(prefix) + DecodeNameBytes(name);
    std::replace_if(text.begin(), text.end(), isUnsafe, U'_');
    const auto dropTrailingJunk = [&text] {
        while (!text.empty() && (text.back() == U'.' || text.back() == U' ')) {
            text.pop_back();
        }
    };
    dropTrailingJunk();
    // Done before the length is measured, so that the added "_" counts against the limits.
    if (const std::optional<std::size_t> end = deviceNameEnd(text)) {
        text.insert(*end, 1, U'_'); // "con_.mp3", which is a file's name
    }
    NameLength length(text);
    const auto tooLong = [&length, maxBytes] { return length.units > kMaxUtf16Units || length.bytes > maxBytes; };
    if (tooLong()) {
        std::size_t stemEnd = text.rfind(U'.');
        // A dot that opens the name itself starts no extension: in "001 - .mp3" it is at 6, the
        // prefix's size, so the whole text counts as stem.
        if (stemEnd == std::u32string::npos || stemEnd <= prefix.size()) {
            stemEnd = text.size();
        }
        std::u32string extension = text.substr(stemEnd);
        const NameLength extensionLength(extension);
        // An extension that leaves no room for a stem is cut like the rest.
        if (extensionLength.units >= kMaxUtf16Units || extensionLength.bytes >= maxBytes) {
            extension.clear();
        } else {
            // length still includes the extension here, so the loop below cuts the stem until both
            // fit together. A 300-character ASCII name ending in ".mp3" has a stem of 296; with
            // maxBytes at 255 it loses 45, and 251 + 4 makes 255.
            text.resize(stemEnd);
        }
        while (!text.empty() && tooLong()) {
            length.units -= utf16Units(text.back());
            length.bytes -= utf8Bytes(text.back());
            text.pop_back();
        }
        text += extension;
        // Without an extension the cut can leave a dot or a blank at the end again.
        dropTrailingJunk();
    }
    std::string safe;
    AppendUtf8(text, safe);
    return safe;
}

bool IsDeviceName(std::string_view name)
{
    return deviceNameEnd(DecodeNameBytes(name)).has_value();
}

std::string CopyName(std::size_t number, int width, std::string_view originalName, std::size_t maxBytes)
{
    std::string prefix = std::to_string(number);
    // Number 7 at width 3 gives "007"; a number with more digits than the width is kept whole.
    if (prefix.size() < static_cast<std::size_t>(width)) {
        prefix.insert(0, static_cast<std::size_t>(width) - prefix.size(), '0');
    }
    prefix += " - ";
    return FatSafeName(prefix, originalName, maxBytes);
}

std::optional<std::size_t> CopyNumberOf(std::string_view name)
{
    const std::size_t digits = name.find_first_not_of("0123456789");
    // The first two tests turn away names without leading digits, empty names and names of digits
    // alone, so substr starts inside the name.
    if (digits == 0 || digits == std::string_view::npos || name.substr(digits, 3) != " - ") {
        return std::nullopt;
    }
    // Kept to 32 bits, so that numbering after it can never wrap around.
    std::uint32_t number = 0;
    if (std::from_chars(name.data(), name.data() + digits, number).ec != std::errc{}) {
        return std::nullopt;
    }
    return number;
}

std::size_t FolderEntryBytes(std::string_view safeName)
{
    constexpr std::size_t kEntryBytes = 32;
    const std::size_t units = NameLength(DecodeNameBytes(safeName)).units;
    // Both divisions round up. A name of 20 units takes 1 + 2 entries on FAT and 2 + 2 on exFAT,
    // so 4 * 32 = 128 bytes.
    const std::size_t fatEntries = 1 + (units + 12) / 13;
    const std::size_t exfatEntries = 2 + (units + 14) / 15;
    return kEntryBytes * std::max(fatEntries, exfatEntries);
}

int CopyNumberWidth(std::size_t files)
{
    return std::max(3, static_cast<int>(std::to_string(files).size()));
}

} // namespace vantoli::companion
