// What every platform's runner of vantoli-pick shares: the files its output is caught in, the
// fixtures' MP3 bytes and the output's lines.
#include "run_pick.h"

#include <atomic>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace vantoli::companiontest
{

std::string outputName(const char* kind)
{
    static std::atomic<int> runs{0};
    return std::string(".") + kind + "-" + std::to_string(runs++);
}

std::string takeFile(const std::string& path)
{
    std::string bytes = testing::ReadBytes(path).value_or("");
    std::error_code error;
    std::filesystem::remove(path, error);
    return bytes;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.push_back(line);
    }
    return result;
}

std::string silentMp3(int frames)
{
    const std::string frame = std::string("\xFF\xFB\x90\xC4", 4) + std::string(413, '\0');
    std::string data;
    for (int i = 0; i < frames; ++i) {
        data += frame;
    }
    return data;
}

} // namespace vantoli::companiontest
