#pragma once

#include "support/temp_tree.h"

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

namespace vantoli::picktest
{

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with its output caught in files of `tree`; `fileSizeLimit` caps what it may write.
Outcome run(const testing::TempTree& tree, const std::vector<std::string>& argv,
    std::optional<rlim_t> fileSizeLimit = std::nullopt);

// Runs vantoli-pick: the one VANTOLI_PICK names, else the one this build made.
Outcome pick(
    const testing::TempTree& tree, std::vector<std::string> args, std::optional<rlim_t> fileSizeLimit = std::nullopt);

// Runs vantoli-pick with its standard error on a terminal; `err` is what the terminal received.
Outcome pickOnTerminal(const testing::TempTree& tree, std::vector<std::string> args);

// The lines of a text, without their CR LF or LF.
std::vector<std::string> lines(const std::string& text);

// An MP3 file of `frames` silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono), 417 bytes each.
std::string silentMp3(int frames);

} // namespace vantoli::picktest
