#pragma once

#include "platform/reg_key.h"

#include <cstdint>
#include <string>

namespace vantoli::RegAccess
{

inline constexpr char kNotFound[] = "Not Found";
inline constexpr std::uint32_t kDataBufferSize = 2048;

inline constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr char kDesktopValue[] = "Desktop";

// The three registry calls the reader needs, so that the algorithm and its conversions can be
// tested over a fake and run over the real registry. Results are registry result codes: 0 is success.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual long OpenKey(KeyHandle root, const std::string& subKey, KeyHandle& opened) = 0;
    // `size` comes in as the buffer's size and goes out as the number of data bytes stored.
    virtual long QueryValue(
        KeyHandle key, const std::string& valueName, std::uint32_t& type, unsigned char* data, std::uint32_t& size)
        = 0;
    virtual void CloseKey(KeyHandle key) = 0;
};

// The platform's own registry (on Windows the real one; elsewhere a stand-in that knows the one
// value this program reads: the Desktop folder of the current user).
Backend& SystemBackend();

// Reads one value below `root`\`subKey` as text, or "Not Found" when any step fails.
std::string ReadRegValue(Backend& backend, KeyHandle root, const std::string& subKey, const std::string& valueName);
std::string ReadRegValue(KeyHandle root, const std::string& subKey, const std::string& valueName);

} // namespace vantoli::RegAccess
