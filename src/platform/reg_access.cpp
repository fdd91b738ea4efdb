#include "platform/reg_access.h"
#include "platform/stored_text.h"

#include <array>
#include <cstdio>

namespace vantoli::RegAccess
{

namespace
{

constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeExpandableString = 2;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::uint32_t kTypeMultiString = 7;

// The value's data as text by its stored type: a DWORD in decimal with at least three digits, binary
// data as upper-case hexadecimal, anything else as the data less their last (terminating) byte.
std::string dataToText(std::uint32_t type, const unsigned char* data, std::uint32_t size)
{
    if (type == kTypeDword) {
        // A DWORD stored with fewer than 4 bytes is malformed: it reads as the bytes it has, zero-padded,
        // never with the buffer's blanks behind them. Bytes past the fourth are ignored.
        std::uint32_t number = 0;
        for (std::uint32_t i = 0; i < 4 && i < size; ++i) {
            number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%03lu", static_cast<unsigned long>(number));
        return text;
    }
    if (type == kTypeBinary) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(2 * size);
        for (std::uint32_t i = 0; i < size; ++i) {
            text.push_back(kHex[data[i] >> 4]);
            text.push_back(kHex[data[i] & 0x0F]);
        }
        return text;
    }
    if (size == 0) {
        return {};
    }
    const std::string_view stored(reinterpret_cast<const char*>(data), size - 1);
    // A text value is stored as the program's files store texts (the ANSI code page on Windows).
    const bool isText = type == kTypeString || type == kTypeExpandableString || type == kTypeMultiString;
    return isText ? platform::FromStoredText(stored) : std::string(stored);
}

} // namespace

std::string ReadRegValue(Backend& backend, KeyHandle root, const std::string& subKey, const std::string& valueName)
{
    KeyHandle key{};
    if (backend.OpenKey(root, subKey, key) != 0) {
        return kNotFound;
    }
    std::array<unsigned char, kDataBufferSize> buffer;
    buffer.fill(' ');
    std::uint32_t size = kDataBufferSize;
    std::uint32_t type = 0;
    std::string result = kNotFound;
    if (backend.QueryValue(key, valueName, type, buffer.data(), size) == 0 && size <= kDataBufferSize) {
        result = dataToText(type, buffer.data(), size);
    }
    backend.CloseKey(key);
    return result;
}

std::string ReadRegValue(KeyHandle root, const std::string& subKey, const std::string& valueName)
{
    return ReadRegValue(SystemBackend(), root, subKey, valueName);
}

} // namespace vantoli::RegAccess
