/*
 * Turns the result of a run into one line of text or one JSON object. Both forms read the same
 * Summary and share the rule names, and neither ends in a newline. Paths go into the text line
 * byte for byte, while the JSON form decodes and escapes them first.
 */
#include "pick/summary.h"
#include "pick/name_text.h"

#include <cstdio>

namespace vantoli::pick
{
namespace
{

const char* ruleName(FillRule rule)
{
    return rule == FillRule::Best ? "best" : "first-misfit";
}

// A JSON string; bytes that are not UTF-8 are shown as the Latin-1 characters they would be.
std::string jsonString(const std::string& bytes)
{
    std::string out = "\"";
    for (const char32_t c : DecodeNameBytes(bytes)) {
        if (c == U'"' || c == U'\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            AppendUtf8(std::u32string_view(&c, 1), out);
        }
    }
    return out + "\"";
}

} // namespace

std::string SummaryLine(const Summary& summary)
{
    std::string line = "vantoli-pick: " + std::to_string(summary.files) + (summary.files == 1 ? " file, " : " files, ")
        + std::to_string(summary.bytes) + " bytes of a budget of " + std::to_string(summary.budgetBytes) + ", fill "
        + ruleName(summary.fillRule) + ", seed " + std::to_string(summary.seed);
    if (summary.copyTo) {
        line += ", copied " + std::to_string(summary.copiedFiles) + " of " + std::to_string(summary.files) + " into "
            + *summary.copyTo;
    }
    if (summary.playlist) {
        line += ", playlist " + *summary.playlist;
    }
    return line;
}

std::string SummaryJson(const Summary& summary)
{
    // The seed is quoted because a 64-bit value can exceed 2^53, beyond which readers that keep
    // numbers as doubles would round it. The playlist key is present even without a playlist, as
    // null.
    std::string json = "{\"files\":" + std::to_string(summary.files) + ",\"bytes\":" + std::to_string(summary.bytes)
        + ",\"budget\":" + std::to_string(summary.budgetBytes) + ",\"fill\":\"" + ruleName(summary.fillRule)
        + "\",\"seed\":\"" + std::to_string(summary.seed) + "\""
        + ",\"playlist\":" + (summary.playlist ? jsonString(*summary.playlist) : "null");
    // Unlike playlist, both copy keys are absent when there was no copy target, so a reader must
    // test for them.
    if (summary.copyTo) {
        json += ",\"copyTo\":" + jsonString(*summary.copyTo) + ",\"copied\":" + std::to_string(summary.copiedFiles);
    }
    return json + "}";
}

} // namespace vantoli::pick
