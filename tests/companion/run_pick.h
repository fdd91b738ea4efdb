#pragma once

#include "support/temp_tree.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/types.h>
#endif

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantoli::companiontest
{

struct Outcome
{
    int status = -1; // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

#ifdef _WIN32
// A program on Windows is started as it is, through CreateProcessW.
struct ChildSetup
{
};

// Runs a program to its end with its standard output and error on those inheritable handles (a
// file, a console's screen); its exit status, 127 when it could not be started.
int runWithOutputOn(const std::vector<std::string>& argv, void* out, void* err);
#else
// What a run's child does before it becomes the program: change its folder, drop its rights.
struct ChildSetup
{
    std::optional<rlim_t> fileSizeLimit; // caps what the program may write
    std::function<void()> beforeExec;
};

// A program started in a child process, its output caught in files of the tree.
class Started
{
public:
    Started(const testing::TempTree& tree, const std::vector<std::string>& argv, const ChildSetup& setup = {});
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started();

    pid_t pid() const { return m_pid; }
    // Waits for the program to end.
    Outcome finish();

private:
    pid_t m_pid = -1;
    std::string m_outPath;
    std::string m_errPath;
};

#endif

// Runs a program to its end.
Outcome run(const testing::TempTree& tree, const std::vector<std::string>& argv, const ChildSetup& setup = {});

// The command line of vantoli-pick: the one VANTOLI_PICK names, else the one this build made.
std::vector<std::string> pickCommand(std::vector<std::string> args);

// Runs vantoli-pick to its end.
Outcome pick(const testing::TempTree& tree, std::vector<std::string> args, const ChildSetup& setup = {});

#ifndef _WIN32
// Runs vantoli-pick with its standard error on a terminal; `err` is what the terminal received.
Outcome pickOnTerminal(const testing::TempTree& tree, std::vector<std::string> args);
#endif

// A name in the tree for the output of `kind` ("out", "err") of one run, so that runs at the same time
// keep theirs apart.
std::string outputName(const char* kind);
// The bytes a run wrote to `path`; the file is removed where it can be.
std::string takeFile(const std::string& path);

// The lines of a text, without their CR LF or LF.
std::vector<std::string> lines(const std::string& text);

// An MP3 file of `frames` silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, mono), 417 bytes each.
std::string silentMp3(int frames);

} // namespace vantoli::companiontest
