// The set file reader, on any bytes a damaged or foreign ".vtl" file may hold.
#include "sets/set_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

// The lines of the text, counted apart from the reader: a line ends at CR LF, a lone CR or a lone LF,
// and a last line needs no line end.
std::size_t LineCount(std::string_view text)
{
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++lines;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        ++lines;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vantoli::StringList searchDirs;
    vantoli::StringList excludeDirs;
    const vantoli::SetLoad result = vantoli::ReadSetText(text, searchDirs, excludeDirs);
    if (result == vantoli::SetLoad::Missing) {
        std::abort(); // only a path can be missing
    }
    // Every entry read is a line of its own below its list's count line, and holds no more than that
    // line's bytes: what the reader keeps is bounded by the text, whatever its counts say.
    const std::size_t entries = searchDirs.size() + excludeDirs.size();
    const std::size_t countLines = result == vantoli::SetLoad::Loaded ? 2 : (entries > 0 ? 1 : 0);
    std::size_t entryBytes = 0;
    for (const vantoli::StringList* list : {&searchDirs, &excludeDirs}) {
        for (const std::string& entry : *list) {
            entryBytes += entry.size();
        }
    }
    if (entries + countLines > LineCount(text) || entryBytes > size) {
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
