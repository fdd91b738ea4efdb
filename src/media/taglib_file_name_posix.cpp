/*
 * Hands TagLib the bytes of `path` uncopied, so the result is valid only while that string lives
 * unchanged.
 */
#include "media/taglib_file_name.h"

namespace vantoli::media
{

TagLib::FileName TagLibFileName(const std::string& path)
{
    return path.c_str();
}

} // namespace vantoli::media
