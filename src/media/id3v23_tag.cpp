#include "media/id3v23_tag.h"
#include "media/taglib_file_name.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include <algorithm>

namespace vantoli::media
{
namespace
{

constexpr std::size_t kHeaderBytes = 10;
constexpr std::uint64_t kLargestTagBytes = kHeaderBytes + (std::uint64_t{1} << 28) - 1; // a 28-bit size

// ID3v2.4's UTF-8 has no place in ID3v2.3, where TagLib writes it as UTF-16. Text that ISO-8859-1
// holds is written in it instead (TagLib keeps UTF-16 for the rest): more car stereos read it, and
// it takes no more room than UTF-8 did.
void preferLatin1(TagLib::ID3v2::Tag& tag)
{
    using namespace TagLib::ID3v2;
    for (Frame* frame : tag.frameList()) {
        if (auto* text = dynamic_cast<TextIdentificationFrame*>(frame)) {
            text->setTextEncoding(TagLib::String::Latin1);
        } else if (auto* comment = dynamic_cast<CommentsFrame*>(frame)) {
            comment->setTextEncoding(TagLib::String::Latin1);
        } else if (auto* picture = dynamic_cast<AttachedPictureFrame*>(frame)) {
            picture->setTextEncoding(TagLib::String::Latin1);
        }
    }
}

// Where the frames of a rendered ID3v2.3 tag end and its padding (zero bytes) begins.
std::size_t framesEnd(const TagLib::ByteVector& tag)
{
    std::size_t at = kHeaderBytes;
    while (at + kHeaderBytes <= tag.size() && tag.at(static_cast<unsigned>(at)) != 0) {
        at += kHeaderBytes + tag.toUInt(static_cast<unsigned>(at + 4), true);
    }
    return std::min<std::size_t>(at, tag.size());
}

} // namespace

std::optional<std::string> Id3v23Tag(const std::string& path, std::uint64_t tagBytes)
{
    TagLib::FileStream stream(TagLibFileName(path), true);
    if (!stream.isOpen()) {
        return std::nullopt;
    }
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* tag = file.isValid() && file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    if (tag == nullptr || tag->header()->majorVersion() == 3 || tag->header()->completeTagSize() != tagBytes) {
        return std::nullopt;
    }
    preferLatin1(*tag);
    const TagLib::ByteVector rendered = tag->render(TagLib::ID3v2::v3);
    const std::size_t frames = framesEnd(rendered);
    const std::uint64_t size = std::max<std::uint64_t>(frames, tagBytes);
    if (rendered.size() < kHeaderBytes || size > kLargestTagBytes) {
        return std::nullopt;
    }
    std::string id3(rendered.data(), frames);
    id3.resize(static_cast<std::size_t>(size), '\0');
    id3[3] = 3; // ID3v2.3.0
    id3[4] = 0;
    id3[5] = 0; // no unsynchronisation, extended header or footer
    for (int i = 0; i < 4; ++i) {
        id3[static_cast<std::size_t>(9 - i)] = static_cast<char>(((size - kHeaderBytes) >> (7 * i)) & 0x7f);
    }
    return id3;
}

} // namespace vantoli::media
