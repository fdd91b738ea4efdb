#pragma once

#include "platform/whole_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli::companion
{

// What the copy of a file reads: the file's own bytes, but for an MP3 whose ID3v2 tag is of another
// version than 2.3, the one car stereos read, where the tag comes in its ID3v2.3 form in a build with
// the tag library, so that every MP3 that lands carries ID3v2.3, copied or converted. The file itself
// is only read.
class CopySource
{
public:
    CopySource(const std::string& path, std::size_t pieceBytes);

    // As the file reader has them, for what this source gives.
    bool isOpen() const { return m_file.isOpen(); }
    std::optional<platform::ReadError> error() const { return m_file.error(); }
    std::uint64_t length() const { return m_length; }
    std::optional<std::string_view> next();

private:
    platform::FileReader m_file;
    std::uint64_t m_length = 0;
    std::optional<std::string_view> m_first; // the file's first piece, looked at before it is given
    bool m_firstPending = false;
    std::string m_tag; // given first, in place of the file's first m_skip bytes
    bool m_tagGiven = false;
    std::uint64_t m_skip = 0;
};

// The ID3v2.3 form of the ID3v2 tag of another version that takes the first `tagBytes` bytes of the
// MP3 file at `path`; nothing where there is none, or in a build without the tag library.
std::optional<std::string> Id3v23TagOf(const std::string& path, std::uint64_t tagBytes);

} // namespace vantoli::companion
