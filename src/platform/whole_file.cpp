#include "platform/whole_file.h"

#include <exception>

namespace vantoli::platform
{

std::optional<std::string> ReadFileWhole(const std::string& path)
{
    FileReader file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string content;
    try {
        for (;;) {
            const std::optional<std::string_view> piece = file.next();
            if (!piece) {
                return std::nullopt;
            }
            if (piece->empty()) {
                return content;
            }
            content.append(*piece);
        }
    } catch (const std::exception&) {
        return std::nullopt; // any file can be chosen as a set file, one too large for memory too
    }
}

} // namespace vantoli::platform
