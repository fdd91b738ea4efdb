#include "sets/set_file.h"

#include "platform/file_info.h"
#include "platform/path_rules.h"
#include "platform/stored_text.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace vantoli
{
namespace
{

// Where the bytes of a set file come from: the next piece, empty at the end, nothing on a failure.
using PieceSource = std::function<std::optional<std::string_view>()>;

// Walks the text line by line as its pieces arrive, holding no more than the line being read; a line
// ends at CR LF, a lone CR or a lone LF, and the last line needs no line end.
class LineReader
{
public:
    explicit LineReader(PieceSource source)
        : m_source(std::move(source))
    { }

    // The next line, valid until the next call; nothing at the end of the text, when reading failed,
    // or when the line would be longer than `longest` bytes.
    std::optional<std::string_view> next(std::size_t longest)
    {
        m_line.clear();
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
            m_inLine = true;
            const std::size_t end = lineEnd();
            const std::string_view part = m_piece.substr(m_pos, end - m_pos);
            if (m_line.size() + part.size() > longest) {
                return std::nullopt;
            }
            m_pos = end;
            if (end == m_piece.size()) {
                m_line.append(part);
                continue;
            }
            m_afterCr = m_piece[m_pos] == '\r';
            ++m_pos;
            m_inLine = false;
            if (m_line.empty()) {
                return part; // the whole line lies in this piece: no copy
            }
            m_line.append(part);
            return m_line;
        }
    }

private:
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
        const std::optional<std::string_view> piece = m_source();
        m_failed = !piece;
        m_ended = !piece || piece->empty();
        m_piece = piece.value_or(std::string_view());
        m_pos = 0;
        m_nextCr = kUnsearched;
        m_nextLf = kUnsearched;
        return !m_ended;
    }

    PieceSource m_source;
    std::string_view m_piece;
    std::size_t m_pos = 0;
    // Where the next CR and LF were found (the piece's size: none left); searched again once passed.
    static constexpr std::size_t kUnsearched = std::string_view::npos;
    std::size_t m_nextCr = kUnsearched;
    std::size_t m_nextLf = kUnsearched;
    std::string m_line; // a line that spans pieces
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
        list.push_back(platform::FromStoredText(*entry));
    }
    return true;
}

// Reads the two lists and stops: lines after the last exclude entry are never read.
SetLoad readSet(LineReader lines, StringList& searchDirs, StringList& excludeDirs)
{
    SetBudget budget;
    if (!readList(lines, budget, searchDirs) || !readList(lines, budget, excludeDirs)) {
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
    return readSet(LineReader([text, given = false]() mutable -> std::optional<std::string_view> {
        return std::exchange(given, true) ? std::string_view() : text;
    }),
        searchDirs, excludeDirs);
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
    return readSet(LineReader([&file] { return file.next(); }), searchDirs, excludeDirs);
}

bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs)
{
    if (!fitsInASetFile(searchDirs) || !fitsInASetFile(excludeDirs)) {
        return false;
    }
    return platform::WriteFileWhole(path, SetFileText(searchDirs, excludeDirs));
}

} // namespace vantoli
