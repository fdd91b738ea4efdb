// The set file reader, on any bytes a damaged or foreign ".vtl" file may hold.
#include "sets/set_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vantoli::StringList searchDirs;
    vantoli::StringList excludeDirs;
    const vantoli::SetLoad result = vantoli::ReadSetText(text, searchDirs, excludeDirs);
    if (result == vantoli::SetLoad::Missing) {
        std::abort(); // only a path can be missing
    }
    // Every entry read is one line of the text, so there can be no more of them than line ends + 1,
    // and whatever was read is written back and read again unchanged.
    if (searchDirs.size() + excludeDirs.size() > size + 1) {
        std::abort();
    }
    vantoli::StringList searchAgain;
    vantoli::StringList excludeAgain;
    const std::string written = vantoli::SetFileText(searchDirs, excludeDirs);
    if (vantoli::ReadSetText(written, searchAgain, excludeAgain) != vantoli::SetLoad::Loaded
        || searchAgain != searchDirs || excludeAgain != excludeDirs) {
        std::abort();
    }
    return 0;
}
