#include "platform/reg_access.h"

namespace vantoli::RegAccess
{

namespace
{

// The registry's own 8-bit calls: texts cross them in the ANSI code page.
class SystemRegistry : public Backend
{
public:
    long OpenKey(KeyHandle root, const std::string& subKey, KeyHandle& opened) override
    {
        return RegOpenKeyA(root, subKey.c_str(), &opened);
    }

    long QueryValue(KeyHandle key, const std::string& valueName, std::uint32_t& type, unsigned char* data,
        std::uint32_t& size) override
    {
        DWORD storedType = 0;
        DWORD dataSize = size;
        const LSTATUS result = RegQueryValueExA(key, valueName.c_str(), nullptr, &storedType, data, &dataSize);
        type = storedType;
        size = dataSize;
        return result;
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
