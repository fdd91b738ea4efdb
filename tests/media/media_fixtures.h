#pragma once

#include "media/tags.h"
#include "support/temp_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantoli::mediatest
{

// A command line tool run to its end: its exit status (-1 when it did not exit) and what it printed.
struct ToolRun
{
    int status = -1;
    std::string output;
};
ToolRun RunTool(const std::vector<std::string>& argv);

// Audio files of every format the companion reads, made once per test program by the ffmpeg
// command: a 1.5 s sine tone tagged artist "Ada", album "Tones", title "Sine", track 3, year 2001,
// and in every format but WAV the 16x16 PNG `cover` as the front cover.
struct Source
{
    std::string format; // the extension, without the dot
    std::string path;
    bool hasCover = false;
};

class Fixtures
{
public:
    static const Fixtures& Shared();

    const testing::TempTree& tree() const { return m_tree; }
    const std::vector<Source>& sources() const { return m_sources; }
    const Source& source(const std::string& format) const;
    // The PNG bytes the covers were made from.
    const std::string& cover() const { return m_cover; }

private:
    Fixtures();

    testing::TempTree m_tree;
    std::vector<Source> m_sources;
    std::string m_cover;
};

constexpr double kSourceSeconds = 1.5;

// The tag fields of Tags that a test expects exactly; the audio properties are checked within bounds.
struct ExpectedTags
{
    std::string_view artist, album, title;
    int track = 0;
    int year = 0;
};

// How the fixtures' tone is tagged.
constexpr ExpectedTags kSourceTags{"Ada", "Tones", "Sine", 3, 2001};

// Each of the expected fields checked on its own, so that a failure names it.
void ExpectTags(const media::Tags& tags, const ExpectedTags& expected);

// The options that make ffmpeg read a 1.5 s 440 Hz tone, for fixtures of a test's own.
std::vector<std::string> ToneInput();

// A FLAC file of that tone, titled "Odd", whose artist tag holds `artist` as raw bytes (none when
// empty), with "Before~After" turned into "Before", NUL, "After".
std::string FlacWithArtist(const testing::TempTree& tree, const std::string& name, const std::string& artist);

// An MP3 of the tone tagged as the fixtures are but titled `title`, with the fixtures' cover, in the
// ID3v2.4 tag that FFmpeg writes unless told otherwise.
std::string Id3v24Mp3(const testing::TempTree& tree, const std::string& name, const std::string& title);

struct Id3Frame
{
    std::string id;
    std::string payload;

    friend bool operator==(const Id3Frame&, const Id3Frame&) = default;
};

// The bytes the ID3v2 tag at the start of `bytes` takes by its header's 28-bit size (header
// included, an ID3v2.4 footer not).
std::size_t Id3v2TagBytes(std::string_view bytes);

// The frames of the ID3v2.3 tag that `bytes` begin with, read by its frame headers (ID, a 32-bit
// big-endian size, flags); empty when `bytes` begin with no ID3v2.3 tag.
std::vector<Id3Frame> Id3v23Frames(std::string_view bytes);
// The payload of the first frame `id` of the ID3v2.3 tag that `bytes` begin with; "(no ID)" when
// it has none.
std::string Id3v23Payload(std::string_view bytes, const std::string& id);

// Checks that `bytes` begin with an ID3v2.3 tag holding the fixtures' tags, titled "Sine", each in
// ISO-8859-1 (encoding 0), the date as ID3v2.3's year, and the fixtures' cover.
void ExpectFixtureId3v23Tag(std::string_view bytes);

} // namespace vantoli::mediatest
