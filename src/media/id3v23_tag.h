#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantoli::media
{

// The ID3v2.3 form (what car stereos read) of the ID3v2 tag of another version that begins the
// MPEG file at `path` and takes its first `tagBytes` bytes: every frame ID3v2.3 has, cover included,
// with the ID3v2.4 dates turned into the ID3v2.3 ones as TagLib turns them, and text in ISO-8859-1
// where that holds it, else in UTF-16. Padded to `tagBytes` where its frames take less, so that a
// copy with it takes no more room than the file. Nothing when the file
// begins with no such tag or TagLib cannot read it. The file is only read.
std::optional<std::string> Id3v23Tag(const std::string& path, std::uint64_t tagBytes);

} // namespace vantoli::media
