/*
 * Reads a music file's tags and audio properties through TagLib and reduces them to plain values.
 * ReadTags opens the file and checks that it really holds audio, then passes each text field
 * through Text and the opened file to CodecName. Nothing is kept between calls.
 */
#include "media/tags.h"
#include "media/taglib_file_name.h"

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

namespace vantoli::media
{
namespace
{

// Works on the UTF-8 bytes, where every byte of a multi-byte character is 0x80 or more, so
// replacing control bytes cannot split a character. Spaces at both ends are then cut: a tab, "A",
// a line feed, "B" and a space become "A B". Text of nothing but spaces and control characters
// becomes empty.
std::string Text(const TagLib::String& value)
{
    std::string text = value.to8Bit(true);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Tells the codec from the class of file TagLib chose. It uses the audio properties of MPEG and
// MP4 files without a null check, so call it only after ReadTags has found them present.
std::string CodecName(TagLib::File* file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        switch (mpeg->audioProperties()->layer()) {
        case 1:
            return "mp1";
        case 2:
            return "mp2";
        default:
            return "mp3";
        }
    }
    if (dynamic_cast<TagLib::FLAC::File*>(file) != nullptr || dynamic_cast<TagLib::Ogg::FLAC::File*>(file) != nullptr) {
        return "flac";
    }
    if (dynamic_cast<TagLib::Ogg::Vorbis::File*>(file) != nullptr) {
        return "vorbis";
    }
    if (dynamic_cast<TagLib::Ogg::Opus::File*>(file) != nullptr) {
        return "opus";
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        // An MP4 file whose codec is not ALAC is reported as "aac", whatever it holds.
        return mp4->audioProperties()->codec() == TagLib::MP4::Properties::ALAC ? "alac" : "aac";
    }
    if (dynamic_cast<TagLib::RIFF::WAV::File*>(file) != nullptr
        || dynamic_cast<TagLib::RIFF::AIFF::File*>(file) != nullptr) {
        return "pcm";
    }
    return "other";
}

} // namespace

std::optional<Tags> ReadTags(const std::string& path)
{
    const TagLib::FileRef ref(TagLibFileName(path), true, TagLib::AudioProperties::Average);
    // TagLib takes a file named .mp3 for MPEG audio even when no frame is found in it.
    if (ref.isNull() || ref.audioProperties() == nullptr || ref.audioProperties()->sampleRate() <= 0) {
        return std::nullopt;
    }
    Tags tags;
    // This pointer belongs to `ref`, as does the one from InfoTag, so the text has to be copied
    // out before `ref` goes.
    const TagLib::Tag* tag = ref.tag();
    // A WAV file's tag is most often a RIFF INFO list, which FileRef does not look at.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav != nullptr && !wav->hasID3v2Tag()) {
        tag = wav->InfoTag();
    }
    if (tag != nullptr) {
        tags.artist = Text(tag->artist());
        tags.album = Text(tag->album());
        tags.title = Text(tag->title());
        tags.track = static_cast<int>(tag->track());
        tags.year = static_cast<int>(tag->year());
    }
    const TagLib::AudioProperties* audio = ref.audioProperties();
    // An unknown length stays empty instead of becoming 0 seconds; 215500 ms becomes 215.5.
    if (audio->lengthInMilliseconds() > 0) {
        tags.seconds = audio->lengthInMilliseconds() / 1000.0;
    }
    tags.bitrateKbps = audio->bitrate();
    tags.codec = CodecName(ref.file());
    return tags;
}

} // namespace vantoli::media
