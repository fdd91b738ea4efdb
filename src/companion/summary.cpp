/*
 * Renders a Summary in three forms: a closing line, a JSON object and a tab-separated plan. The
 * functions only read the Summary and return a string. The JSON is put together with member, which
 * writes values as given, so text has to go through jsonString first while numbers, true, null and
 * the plan array go in bare. The line and the plan text pass paths through Printable instead.
 */
#include "companion/summary.h"
#include "companion/name_text.h"

#include <cstdio>

namespace vantoli::companion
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

// One "name":value member of a JSON object, with the comma before all but the first.
void member(std::string& json, std::string_view name, const std::string& value)
{
    // The caller starts the string with "{", so a size of 1 means that no member has been written
    // yet. A string started empty would lose the comma between its first two members only if the
    // first were a single character, but it would lack its brace.
    json += json.size() > 1 ? "," : "";
    json.append("\"").append(name).append("\":").append(value);
}

} // namespace

std::string SummaryLine(const Summary& summary)
{
    std::string line = std::string("vantoli-pick: ") + (summary.dryRun ? "dry run, nothing written: " : "")
        + std::to_string(summary.files) + (summary.files == 1 ? " file, " : " files, ") + std::to_string(summary.bytes)
        + " bytes of a budget of " + std::to_string(summary.budgetBytes)
        + (summary.budgetCapped ? " (--size capped to the free space)" : "") + ", fill " + ruleName(summary.fillRule)
        + ", seed " + std::to_string(summary.seed);
    if (summary.copyTo && summary.dryRun) {
        line += ", to copy into " + Printable(*summary.copyTo);
    } else if (summary.copyTo) {
        // The two counts can differ, because files drawn but left out stay in drawnFiles.
        line += ", copied " + std::to_string(summary.copiedFiles) + " of " + std::to_string(summary.drawnFiles)
            + " into " + Printable(*summary.copyTo);
    }
    if (summary.playlist) {
        line += ", playlist " + Printable(*summary.playlist);
    }
    if (summary.freeBytes) {
        line += ", " + std::to_string(*summary.freeBytes) + " bytes left free";
    }
    return line;
}

std::string SummaryJson(const Summary& summary)
{
    std::string json = "{";
    member(json, "files", std::to_string(summary.files));
    member(json, "bytes", std::to_string(summary.bytes));
    member(json, "budget", std::to_string(summary.budgetBytes));
    if (summary.budgetCapped) {
        member(json, "budgetCapped", "true");
    }
    member(json, "fill", jsonString(ruleName(summary.fillRule)));
    member(json, "seed", jsonString(std::to_string(summary.seed))); // a string keeps all 64 bits
    // "playlist" is present in every object, as null when there is none, while "budgetCapped" and
    // "copyTo" are left out when they do not apply.
    member(json, "playlist", summary.playlist ? jsonString(*summary.playlist) : "null");
    if (summary.copyTo) {
        member(json, "copyTo", jsonString(*summary.copyTo));
    }
    if (summary.copyTo && !summary.dryRun) {
        member(json, "copied", std::to_string(summary.copiedFiles));
        member(json, "drawn", std::to_string(summary.drawnFiles));
    }
    if (summary.dryRun) {
        member(json, "dryRun", "true");
        // Within a dry run "free" is likewise written as null when the figure is not known.
        member(json, "free", summary.freeBytes ? std::to_string(*summary.freeBytes) : "null");
        std::string plan = "[";
        for (const PlanEntry& entry : summary.plan) {
            std::string file = "{";
            member(file, "source", jsonString(entry.source));
            member(file, "target", jsonString(entry.target));
            member(file, "bytes", std::to_string(entry.bytes));
            // Conversion is tested first, so a converted file is a "transcode" with or without a
            // copy folder.
            member(file, "action", jsonString(entry.converted ? "transcode" : summary.copyTo ? "copy" : "list"));
            if (entry.estimated) {
                member(file, "estimated", "true");
            }
            // The same test as in member: plan holds only "[" before the first entry, which
            // therefore gets no comma.
            plan += (plan.size() > 1 ? "," : "") + file + "}";
        }
        member(json, "plan", plan + "]");
    }
    return json + "}";
}

std::string PlanText(const Summary& summary)
{
    std::string text;
    for (const PlanEntry& entry : summary.plan) {
        // Appended piece by piece: GCC 12's optimiser warns of an overlap in "~" + std::string&&.
        if (entry.estimated) {
            // Marks an estimate, as in "~5000", so the first column is not always a bare number.
            text += '~';
        }
        text.append(std::to_string(entry.bytes)).append("\t").append(Printable(entry.target)).append("\t");
        text.append(Printable(entry.source)).append("\n");
    }
    return text;
}

} // namespace vantoli::companion
