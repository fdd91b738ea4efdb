#include "sets/set_file.h"

#include "platform/file_info.h"
#include "platform/path_rules.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace vantoli
{
namespace
{

// Walks the text line by line; a line ends at CR LF, a lone CR or a lone LF, and the last line
// needs no line end.
class LineReader
{
public:
    explicit LineReader(std::string_view text)
        : m_text(text)
    { }

    std::optional<std::string_view> next()
    {
        if (m_pos >= m_text.size()) {
            return std::nullopt;
        }
        const std::size_t end = std::min(m_text.find_first_of("\r\n", m_pos), m_text.size());
        const std::string_view line = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        if (m_pos < m_text.size() && m_text[m_pos] == '\r') {
            ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
                ++m_pos;
            }
        } else if (m_pos < m_text.size()) {
            ++m_pos; // a lone LF
        }
        return line;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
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

// Reads one count line and that many entry lines into `list`; false when the text ends early or the
// count line holds no whole number.
bool readList(LineReader& lines, StringList& list)
{
    const std::optional<std::string_view> countLine = lines.next();
    if (!countLine) {
        return false;
    }
    const std::optional<std::int64_t> count = parseCount(*countLine);
    if (!count) {
        return false;
    }
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::string_view> entry = lines.next();
        if (!entry) {
            return false;
        }
        list.emplace_back(*entry);
    }
    return true;
}

void appendList(std::string& text, const StringList& list)
{
    text += ' ' + std::to_string(list.size()) + " \r\n";
    for (const std::string& entry : list) {
        text += entry;
        text += "\r\n";
    }
}

bool fitsInASetFile(const StringList& list)
{
    return std::ranges::all_of(list, [](const std::string& entry) { return platform::FitsOnOneLine(entry); });
}

} // namespace

SetLoad ReadSetText(std::string_view text, StringList& searchDirs, StringList& excludeDirs)
{
    LineReader lines(text);
    if (!readList(lines, searchDirs) || !readList(lines, excludeDirs)) {
        return SetLoad::Failed;
    }
    return SetLoad::Loaded;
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
    const std::optional<std::string> text = platform::ReadFileWhole(path);
    if (!text) {
        return SetLoad::Failed;
    }
    searchDirs.clear();
    excludeDirs.clear();
    return ReadSetText(*text, searchDirs, excludeDirs);
}

bool SaveSetFile(const std::string& path, const StringList& searchDirs, const StringList& excludeDirs)
{
    if (!fitsInASetFile(searchDirs) || !fitsInASetFile(excludeDirs)) {
        return false;
    }
    return platform::WriteFileWhole(path, SetFileText(searchDirs, excludeDirs));
}

} // namespace vantoli
