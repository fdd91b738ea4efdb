#pragma once

#include "app/stick_run.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantoli
{

// A plan's file as its list shows it.
struct PlanRowText
{
    std::string title; // the title tag, else the file's name without its extension
    std::string artist;
    std::string size; // "~" before an estimate
};

std::vector<PlanRowText> PlanRowsText(const std::vector<StickPlanRow>& rows);

// The stick's room as its bar shows it: what is there already, what the plan lands, what stays free.
struct SpaceBar
{
    std::uint64_t stays = 0;
    std::uint64_t lands = 0;
    std::uint64_t free = 0;

    friend bool operator==(const SpaceBar&, const SpaceBar&) = default;
};

// `totalBytes` of the stick, `freeBytes` before the fill, `landingBytes` the plan's.
SpaceBar SpaceBarOf(std::uint64_t totalBytes, std::uint64_t freeBytes, std::uint64_t landingBytes);

// The bar's legend, a part an entry in the bar's order: "On the stick already 1.20 GB", "Lands 250.3 MB",
// "Stays free 1.2 MB"; and the same in one line, between dots.
std::array<std::string, 3> SpaceBarLegend(const SpaceBar& bar);
std::string SpaceBarText(const SpaceBar& bar);

// The end of a fill that ran, in lines: what landed, what stays free, what was left out and why.
std::vector<std::string> SummaryLines(const StickOutcome& outcome);

} // namespace vantoli
