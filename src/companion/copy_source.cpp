/*
 * Reads a file for copying piece by piece, putting an ID3v2.3 tag in place of an MP3's leading tag
 * of another version. The constructor settles this from the file's first piece, so length()
 * already counts the new tag before next() is called. Then next() gives the new tag, if there is
 * one, and after it the file's pieces without the old tag's bytes.
 */
#include "companion/copy_source.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <utility>

namespace vantoli::companion
{
namespace
{

constexpr std::size_t kId3HeaderBytes = 10;

bool isMp3Name(std::string_view path)
{
    constexpr std::string_view kExtension = ".mp3";
    return path.size() >= kExtension.size()
        && std::ranges::equal(path.substr(path.size() - kExtension.size()), kExtension,
            [](char a, char b) { return platform::LowerAscii(a) == b; });
}

// The bytes the ID3v2 tag at the start of `head` takes (its header, frames, padding and an
// ID3v2.4 footer), when it is one of another version than 2.3.
std::optional<std::uint64_t> otherId3v2Bytes(std::string_view head)
{
    constexpr std::size_t kHeaderBytes = kId3HeaderBytes;
    const auto byteAt = [head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    if (head.size() < kHeaderBytes || head.substr(0, 3) != "ID3" || byteAt(3) == 3 || byteAt(3) == 0xff
        || byteAt(4) == 0xff) {
        return std::nullopt;
    }
    std::uint64_t size = 0;
    // The size is four bytes of seven bits each, so a set top bit means this is no tag. For
    // example 00 00 02 01 gives 2 * 128 + 1 = 257, and with the header the tag takes 267 bytes, or
    // 277 with a footer.
    for (std::size_t i = 6; i < kHeaderBytes; ++i) {
        if (byteAt(i) >= 0x80) {
            return std::nullopt;
        }
        size = size << 7 | byteAt(i);
    }
    const bool footer = byteAt(3) == 4 && (byteAt(5) & 0x10) != 0;
    return kHeaderBytes + size + (footer ? kHeaderBytes : 0);
}

} // namespace

CopySource::CopySource(const std::string& path, std::size_t pieceBytes)
    : m_file(path, std::max(pieceBytes, kId3HeaderBytes)) // so that the first piece holds a tag's header
    , m_length(m_file.length())
{
    if (!m_file.isOpen() || !isMp3Name(path)) {
        return;
    }
    m_first = m_file.next();
    // The piece already read is kept for next() to give first; without the flag the copy would
    // lose the file's beginning.
    m_firstPending = true;
    const std::optional<std::uint64_t> tagBytes = m_first ? otherId3v2Bytes(*m_first) : std::nullopt;
    // A tag that claims more bytes than the file has is left as it is, which also keeps the
    // subtraction below from wrapping.
    if (!tagBytes || *tagBytes > m_length) {
        return;
    }
    if (std::optional<std::string> tag = Id3v23TagOf(path, *tagBytes)) {
        m_tag = std::move(*tag);
        m_skip = *tagBytes;
        m_length = m_length - *tagBytes + m_tag.size();
    }
}

std::optional<std::string_view> CopySource::next()
{
    if (!m_tag.empty() && !m_tagGiven) {
        m_tagGiven = true;
        return std::string_view(m_tag);
    }
    // Pieces that lie wholly within the old tag are dropped and the next one is read. With 267
    // bytes to skip and pieces of 100, two are dropped and the third gives its last 33 bytes.
    for (;;) {
        std::optional<std::string_view> piece = std::exchange(m_firstPending, false) ? m_first : m_file.next();
        if (!piece || piece->empty() || m_skip == 0) {
            return piece;
        }
        const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(m_skip, piece->size()));
        m_skip -= skipped;
        piece->remove_prefix(skipped);
        if (!piece->empty()) {
            return piece;
        }
    }
}

} // namespace vantoli::companion
