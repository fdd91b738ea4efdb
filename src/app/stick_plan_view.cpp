/*
 * Turns a plan's rows, a stick's byte counts and a fill's outcome into the texts and bar parts the
 * window shows. It keeps no state, so the same input gives the same lines.
 */
#include "app/stick_plan_view.h"
#include "app/stick_text.h"
#include "platform/path_rules.h"

#include <algorithm>

namespace vantoli
{
namespace
{

std::string titleOf(const StickPlanRow& row)
{
    if (!row.title.empty()) {
        return row.title;
    }
    // The file's name on the stick goes before the source's name. The last dot ends the name, so
    // "a.b.mp3" gives "a.b", but a dot in first place belongs to it: ".mp3" stays whole.
    const std::string_view name = platform::SplitAtName(row.target.empty() ? row.source : row.target).name;
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

std::vector<PlanRowText> PlanRowsText(const std::vector<StickPlanRow>& rows)
{
    std::vector<PlanRowText> shown;
    shown.reserve(rows.size());
    for (const StickPlanRow& row : rows) {
        shown.push_back({titleOf(row), row.artist, (row.estimated ? "~" : "") + SizeText(row.bytes)});
    }
    return shown;
}

SpaceBar SpaceBarOf(std::uint64_t totalBytes, std::uint64_t freeBytes, std::uint64_t landingBytes)
{
    // The two limits keep the unsigned subtractions from wrapping, and the three parts add up to
    // `totalBytes`: 100 in total, 30 free and 50 landing give 70, 30 and 0.
    const std::uint64_t free = std::min(freeBytes, totalBytes);
    const std::uint64_t lands = std::min(landingBytes, free);
    return {totalBytes - free, lands, free - lands};
}

std::array<std::string, 3> SpaceBarLegend(const SpaceBar& bar)
{
    return {"On the stick already " + SizeText(bar.stays), "Lands " + SizeText(bar.lands),
        "Stays free " + SizeText(bar.free)};
}

std::string SpaceBarText(const SpaceBar& bar)
{
    const std::array<std::string, 3> legend = SpaceBarLegend(bar);
    return legend[0] + " \u00b7 " + legend[1] + " \u00b7 " + legend[2];
}

std::vector<std::string> SummaryLines(const StickOutcome& outcome)
{
    std::vector<std::string> lines;
    const std::string landed = CountText(outcome.files, "file", "files") + " (" + SizeText(outcome.bytes) + ")";
    if (outcome.stopped) {
        lines.push_back("Cancelled: " + landed + " landed before the stop; the copy under way was removed.");
    } else {
        lines.push_back("Filled: " + landed + " copied onto the stick.");
    }
    lines.push_back(outcome.playlist.empty() ? std::string("No playlist was written.")
                                             : "The playlist " + outcome.playlist + " lists the files that landed.");
    lines.push_back(SizeText(outcome.freeBytes) + " stays free on the stick.");
    // The count comes first, then a line for each file; with nothing left out, the summary ends at
    // the free space.
    if (!outcome.leftOut.empty()) {
        lines.push_back("Left out: " + CountText(outcome.leftOut.size(), "file", "files") + ".");
        for (const StickLeftOut& file : outcome.leftOut) {
            lines.push_back(file.source + ": " + file.reason);
        }
    }
    return lines;
}

} // namespace vantoli
