#include "media/taglib_file_name.h"

#include "platform/wide_text.h"

namespace vantoli::media
{

// A path that is not UTF-8 names no file: TagLib then finds none to open.
TagLib::FileName TagLibFileName(const std::string& path)
{
    return TagLib::FileName(platform::Widen(path).value_or(std::wstring()).c_str());
}

} // namespace vantoli::media
