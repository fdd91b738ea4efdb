#include "companion/run_plan.h"

#include "companion/name_text.h"
#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "platform/fs_path.h"
#include "platform/path_rules.h"
#include "sets/set_file.h"

#include <filesystem>

namespace vantoli::companion
{
namespace
{

// The directory set: the set file's lists, then the command line's directories.
std::optional<Failure> gatherDirectorySet(const PickOptions& options, RunPlan& run)
{
    if (options.setFile) {
        switch (LoadSetFile(*options.setFile, run.searchDirs, run.excludeDirs)) {
        case SetLoad::Missing:
            return Failure{"no set file " + *options.setFile, *options.setFile, {}};
        case SetLoad::Failed:
            return Failure{
                "cannot read the set file " + *options.setFile, *options.setFile, "it cannot be opened or is damaged"};
        case SetLoad::Loaded:
            break;
        }
    }
    run.searchDirs.insert(run.searchDirs.end(), options.searchDirs.begin(), options.searchDirs.end());
    run.excludeDirs.insert(run.excludeDirs.end(), options.excludeDirs.begin(), options.excludeDirs.end());
    if (run.searchDirs.empty()) {
        return Failure{"the set file " + *options.setFile + " lists no directory to search", *options.setFile, {}};
    }
    std::size_t present = 0;
    for (const std::string& dir : run.searchDirs) {
        std::error_code error;
        if (std::filesystem::is_directory(platform::FsPath(dir), error)) {
            ++present;
        } else {
            Report("warning: no directory " + dir + " to search");
        }
    }
    // A library that is not mounted must not pass for an empty one: an unattended run would empty
    // the stick and call it done.
    if (present == 0) {
        return Failure{
            "nothing could be searched: none of the directories to search exists; no playlist written", {}, {}};
    }
    // A folder copied into inside a searched one would feed its copies to the next run's draw.
    if (options.copyTo) {
        run.excludeDirs.push_back(*options.copyTo);
    }
    return std::nullopt;
}

// Where the playlist goes without a copy: a file, standard output or the Desktop.
std::string outputPath(const PickOptions& options, const std::string& listName)
{
    if (options.outputFile == "-") {
        return "-";
    }
    if (options.outputFile) {
        std::error_code error; // the parser made sure the path can be made absolute
        return std::filesystem::absolute(platform::FsPath(*options.outputFile), error).lexically_normal().string();
    }
    std::string path = PlaylistPath(DesktopFolder(), listName);
    if (options.dialect.kind == PlaylistDialect::Kind::M3u8) {
        path += "8";
    }
    return path;
}

std::optional<Failure> readHistory(const PickOptions& options, RunPlan& run)
{
    if (!options.avoidRecent) {
        return std::nullopt;
    }
    if (IsLink(run.historyReach)) {
        return Failure{
            "will not write the history through the link " + run.historyPath + "; nothing copied", run.historyPath, {}};
    }
    if (!(run.history = ReadHistory(run.historyReach))) {
        return Failure{
            "cannot read the history " + run.historyPath, run.historyPath, "it cannot be opened or is damaged"};
    }
    return std::nullopt;
}

} // namespace

bool IsLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(platform::FsPath(path), error));
}

std::variant<RunPlan, Failure> ResolveRun(const PickOptions& options)
{
    RunPlan run;
    if (std::optional<Failure> failure = gatherDirectorySet(options, run)) {
        return *failure;
    }
    run.listName = options.listName.value_or(kDefaultListName);
    // Asked before anything is made there: a budget of nothing would copy nothing and say it did well.
    if (options.copyTo && !options.budgetMegabytes) {
        const std::optional<FolderSpace> space = ProbeNearestSpace(*options.copyTo);
        if (space && !space->freeKnown) {
            return Failure{
                "the file system of " + *options.copyTo + " does not say how much space is free: give --size",
                *options.copyTo, {}, ExitStatus::Usage};
        }
    }
    if (options.copyTo) {
        std::variant<CopyPlan, Failure> opened = OpenCopyFolder(options, run.listName);
        if (Failure* failure = std::get_if<Failure>(&opened)) {
            return std::move(*failure);
        }
        run.copy.emplace(std::move(std::get<CopyPlan>(opened)));
    }
    run.output = outputPath(options, run.listName);
    run.historyPath = HistoryPath(options.copyTo, run.output);
    run.historyReach = run.copy ? run.copy->reached(platform::BaseName(run.historyPath)) : run.historyPath;
    if (std::optional<Failure> failure = readHistory(options, run)) {
        return *failure;
    }
    return run;
}

} // namespace vantoli::companion
