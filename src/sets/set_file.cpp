#include "sets/set_file.h"

#include "platform/file_info.h"
#include "platform/path_rules.h"
#include "platform/stored_text.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace vantoli
{
namespace
{

// Where the bytes of a set file come from.
class PieceSource
{
public:
    virtual ~PieceSource() = default;
    // The next piece, valid until the next call: empty at the end, nothing on a failure.
    virtual std::optional<std::string_view> next() = 0;
    // Makes the next piece start at `offset`; false on a failure.
    virtual bool seek(std::uint64_t offset) = 0;
};

// Text already in memory, as one piece.
class TextSource final : public PieceSource
{
public:
    explicit TextSource(std::string_view text)
        : m_text(text)
    { }
    std::optional<std::string_view> next() override { return m_text.substr(std::exchange(m_pos, m_text.size())); }
    bool seek(std::uint64_t offset) override
    {
        m_pos = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_text.size()));
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

class FileSource final : public PieceSource
{
public:
    explicit FileSource(platform::FileReader& file)
        : m_file(file)
    { }
    std::optional<std::string_view> next() override { return m_file.next(); }
    bool seek(std::uint64_t offset) override { return m_file.seek(offset); }

private:
    platform::FileReader& m_file;
};

// Walks the text line by line as its pieces arrive; a line ends at CR LF, a lone CR or a lone LF,
// and the last line needs no line end. A line within a piece is given where it lies; one that spans
// pieces is gathered up to kHeldLineBytes, and a longer one is measured to its end and then read
// again from its start into a string of its own, so that no line is held more than once and one
// longer than the caller takes is never held at all.
class LineReader
{
public:
    explicit LineReader(PieceSource& source)
        : m_source(source)
    { }

    // The next line, valid until the next call; nothing at the end of the text, when reading failed,
    // or when the line would be longer than `longest` bytes.
    std::optional<std::string_view> next(std::size_t longest)
    {
        m_line.clear();
        m_longLine = std::string();
        for (;;) {
            if (m_pos == m_piece.size() && !fetch()) {
                if (m_failed || !m_inLine) {
                    return std::nullopt;
                }
                m_inLine = false;
                return m_line;
            }
            if (m_afterCr) {
                m_afterCr = false;
                if (m_piece[m_pos] == '\n') {
                    ++m_pos;
                    continue;
                }
            }
            if (!m_inLine) {
                m_inLine = true;
                m_lineStart = m_pieceOffset + m_pos;
            }
            const std::size_t end = lineEnd();
            const std::string_view part = m_piece.substr(m_pos, end - m_pos);
            if (m_line.size() + part.size() > longest) {
                return std::nullopt;
            }
            if (end == m_piece.size() && m_line.size() + part.size() > kHeldLineBytes) {
                return readLongLine(longest);
            }
            m_pos = end;
            if (end == m_piece.size()) {
                m_line.append(part);
                continue;
            }
            endLine();
            if (m_line.empty()) {
                return part; // the whole line lies in this piece: no copy
            }
            m_line.append(part);
            return m_line;
        }
    }

    // The bytes of the line `next` just gave, as a string of their own: a long line's string is
    // handed over.
    std::string take(std::string_view line)
    {
        return !m_longLine.empty() && line.data() == m_longLine.data() ? std::move(m_longLine) : std::string(line);
    }

private:
    // What a line that spans pieces may hold before it is measured instead.
    static constexpr std::size_t kHeldLineBytes = 64 * 1024;

    // The line that starts at m_lineStart, from the place m_pos in its last piece so far: measured to
    // its end without being held, then read again into m_longLine. Nothing when it is longer than
    // `longest`, or when the file no longer holds what was measured.
    std::optional<std::string_view> readLongLine(std::size_t longest)
    {
        std::uint64_t length = m_line.size();
        m_line.clear();
        for (;;) {
            const std::size_t end = lineEnd();
            length += end - m_pos;
            m_pos = end;
            if (length > longest) {
                return std::nullopt;
            }
            if (end < m_piece.size()) {
                break;
            }
            if (!fetch()) {
                if (m_failed) {
                    return std::nullopt;
                }
                break; // the last line, without a line end
            }
        }
        std::string line(static_cast<std::size_t>(length), '\0');
        if (!m_source.seek(m_lineStart)) {
            return fail();
        }
        m_piece = std::string_view();
        m_pos = 0;
        m_pieceOffset = m_lineStart;
        m_ended = false;
        for (std::size_t filled = 0; filled < line.size(); filled += m_pos) {
            if (!fetch()) {
                return fail();
            }
            m_pos = std::min(m_piece.size(), line.size() - filled);
            std::copy_n(m_piece.data(), m_pos, line.data() + filled);
        }
        if (m_pos == m_piece.size() && !fetch() && m_failed) {
            return std::nullopt;
        }
        if (m_pos < m_piece.size()) {
            if (m_piece[m_pos] != '\r' && m_piece[m_pos] != '\n') {
                return fail(); // the line grew since it was measured
            }
            endLine();
        }
        m_inLine = false;
        m_longLine = std::move(line);
        return m_longLine;
    }

    // Passes the line end at m_pos.
    void endLine()
    {
        m_afterCr = m_piece[m_pos] == '\r';
        ++m_pos;
        m_inLine = false;
    }

    // Where the line at m_pos ends in the piece, or the piece's size. Each of CR and LF is searched for
    // with memchr and its place kept until the reader passes it, so that lines of one kind of line end
    // do not search to the end of the piece for the other every time.
    std::size_t lineEnd()
    {
        const auto nextOf = [this](char c, std::size_t& at) {
            if (at == kUnsearched || at < m_pos) {
                const void* found = std::memchr(m_piece.data() + m_pos, c, m_piece.size() - m_pos);
                at = found == nullptr ? m_piece.size()
                                      : static_cast<std::size_t>(static_cast<const char*>(found) - m_piece.data());
            }
            return at;
        };
        return std::min(nextOf('\r', m_nextCr), nextOf('\n', m_nextLf));
    }

    bool fetch()
    {
        if (m_ended) {
            return false;
        }
        const std::optional<std::string_view> piece = m_source.next();
        m_failed = !piece;
        m_ended = !piece || piece->empty();
        m_pieceOffset += m_piece.size();
        m_piece = piece.value_or(std::string_view());
        m_pos = 0;
        m_nextCr = kUnsearched;
        m_nextLf = kUnsearched;
        return !m_ended;
    }

    std::nullopt_t fail()
    {
        m_failed = true;
        m_ended = true;
        return std::nullopt;
    }

    PieceSource& m_source;
    std::string_view m_piece;
    std::size_t m_pos = 0;
    std::uint64_t m_pieceOffset = 0; // where the piece starts in the text
    std::uint64_t m_lineStart = 0; // where the line being read starts in the text
    // Where the next CR and LF were found (the piece's size: none left); searched again once passed.
    static constexpr std::size_t kUnsearched = std::string_view::npos;
    std::size_t m_nextCr = kUnsearched;
    std::size_t m_nextLf = kUnsearched;
    std::string m_line; // a line that spans pieces
    std::string m_longLine; // a line longer than kHeldLineBytes
    bool m_inLine = false; // bytes of a line were taken and its end is still to come
    bool m_afterCr = false; // an LF next belongs to the CR before it
    bool m_ended = false;
    bool m_failed = false;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The whole number a count line holds between blanks; nothing for any other text. A count too large
// for the type reads as the largest one: the entries then simply run out.
std::optional<std::int64_t> parseCount(std::string_view line)
{
    while (!line.empty() && isBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isBlank(line.back())) {
        line.remove_suffix(1);
    }
    const bool negative = !line.empty() && line.front() == '-';
    if (!line.empty() && (negative || line.front() == '+')) {
        line.remove_prefix(1);
    }
    if (line.empty() || line.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t count = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), count).ec != std::errc{}) {
        count = std::numeric_limits<std::int64_t>::max(); // digits only, so it can only be too large
    }
    return negative ? -count : count;
}

// What the entries read so far take, each counted as the set file's writer would write it (with its
// CR LF), against the largest set a file may give.
class SetBudget
{
public:
    // The longest entry that may still be read.
    std::size_t longestEntry() const { return kLargestSetBytes - m_used < 2 ? 0 : kLargestSetBytes - m_used - 2; }
    // False, taking nothing, when the entry passes what is left.
    bool take(std::size_t entryBytes)
    {
        if (kLargestSetBytes - m_used < entryBytes + 2) {
            return false;
        }
        m_used += entryBytes + 2;
        return true;
    }

private:
    std::size_t m_used = 0;
};

// Reads one count line and that many entry lines into `list`; false when the text ends early, the
// count line holds no whole number, or the set grows past its largest size.
bool readList(LineReader& lines, SetBudget& budget, StringList& list)
{
    // Blanks around a count are allowed, so its line is bounded by the set's largest size alone.
    const std::optional<std::string_view> countLine = lines.next(kLargestSetBytes);
    if (!countLine) {
        return false;
    }
    const std::optional<std::int64_t> count = parseCount(*countLine);
    if (!count) {
        return false;
    }
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::string_view> entry = lines.next(budget.longestEntry());
        if (!entry || !budget.take(entry->size())) {
            return false;
        }
        list.push_back(platform::FromStoredText(lines.take(*entry)));
    }
    return true;
}

// Reads the two lists and stops: lines after the last exclude entry are never read. A set that
// memory cannot hold fails as a damaged one does, with what was read.
SetLoad readSet(PieceSource& source, StringList& searchDirs, StringList& excludeDirs)
{
    LineReader lines(source);
    SetBudget budget;
    try {
        if (!readList(lines, budget, searchDirs) || !readList(lines, budget, excludeDirs)) {
            return SetLoad::Failed;
        }
    } catch (const std::bad_alloc&) {
        return SetLoad::Failed;
    }
    return SetLoad::Loaded;
}

// A set file's entries are the stored form of the paths (the ANSI code page on Windows), so that the
// set files written before still load; every entry the browser offers has one.
void appendList(std::string& text, const StringList& list)
{
    text += ' ' + std::to_string(list.size()) + " \r\n";
    for (const std::string& entry : list) {
        text += platform::ToStoredText(entry).value_or(std::string());
        text += "\r\n";
    }
}

bool fitsInASetFile(const StringList& list)
{
    return std::ranges::all_of(list, [](const std::string& entry) {
        return platform::FitsOnOneLine(entry) && platform::ToStoredText(entry).has_value();
    });
}

} // namespace

SetLoad ReadSetText(std::string_view text, StringList& searchDirs, StringList& excludeDirs)
{
    TextSource source(text);
    return readSet(source, searchDirs, excludeDirs);
}

std::string SetFileText(const StringList& searchDirs, const StringList& excludeDirs)
{
    std::string text;
    appendList(text, searchDirs);
    appendList(text, excludeDirs);
    return text;
}

SetLoad LoadSetFile(const std::string& path, StringList& searchDirs, StringList& excludeDirs)
{
    if (!platform::IsOrdinaryFile(path)) {
        return SetLoad::Missing;
    }
    platform::FileReader file(path);
    if (!file.isOpen()) {
        return SetLoad::Failed;
    }
    searchDirs.clear();
    excludeDirs.clear();
    FileSource source(file);
    return readSet(source, searchDirs, excludeDirs);
}

bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs)
{
    if (!fitsInASetFile(searchDirs) || !fitsInASetFile(excludeDirs)) {
        return false;
    }
    return platform::WriteFileWhole(path, SetFileText(searchDirs, excludeDirs));
}

} // namespace vantoli
