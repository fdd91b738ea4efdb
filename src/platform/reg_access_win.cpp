#include "platform/reg_access.h"
#include "platform/wide_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vantoli::RegAccess
{

namespace
{

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The registry's wide calls. A text value comes back in the ANSI code page, as the 8-bit calls gave
// it and as a playlist holds it, but exactly: a value with a character that code page has no form for
// is no value at all (the 8-bit calls would have put "?" or a look-alike letter in its place).
class SystemRegistry : public Backend
{
public:
    long OpenKey(KeyHandle root, const std::string& subKey, KeyHandle& opened) override
    {
        const std::optional<std::wstring> wide = platform::Widen(subKey);
        return wide ? RegOpenKeyW(root, wide->c_str(), &opened) : ERROR_FILE_NOT_FOUND;
    }

    long QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t& type, unsigned char* data,
        std::uint32_t& size) override
    {
        const std::optional<std::wstring> name = platform::Widen(valueName);
        if (!name) {
            return ERROR_FILE_NOT_FOUND;
        }
        // A text that fits `size` bytes in the ANSI code page takes at most `size` UTF-16 units.
        std::vector<unsigned char> stored(2 * static_cast<std::size_t>(size));
        DWORD storedType = 0;
        auto storedSize = static_cast<DWORD>(stored.size());
        const LSTATUS result = RegQueryValueExW(key, name->c_str(), nullptr, &storedType, stored.data(), &storedSize);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        std::string bytes(reinterpret_cast<const char*>(stored.data()), storedSize);
        if (isText(storedType)) {
            std::wstring wide(storedSize / sizeof(wchar_t), L'\0');
            std::memcpy(wide.data(), stored.data(), wide.size() * sizeof(wchar_t));
            const std::optional<std::string> ansi = platform::AnsiFromWide(wide);
            if (!ansi) {
                return ERROR_NO_UNICODE_TRANSLATION;
            }
            bytes = *ansi;
        }
        if (bytes.size() > size) {
            size = static_cast<std::uint32_t>(bytes.size());
            return ERROR_MORE_DATA;
        }
        std::copy(bytes.begin(), bytes.end(), data);
        type = storedType;
        size = static_cast<std::uint32_t>(bytes.size());
        return ERROR_SUCCESS;
    }

    void CloseKey(KeyHandle key) override { RegCloseKey(key); }
};

} // namespace

Backend& SystemBackend()
{
    static SystemRegistry backend;
    return backend;
}

} // namespace vantoli::RegAccess
