/*
 * Copies one file whole into a target folder and words what can go wrong on the way. CopyFileWhole
 * reads the source piece by piece and writes through a NewFile, which gives the bytes their final
 * name only in its last step, so a return before that step leaves nothing under the name. The
 * outcome says whose fault a failure is: a source's leaves out one file, while a target's carries
 * the flag that tells whether the volume was full.
 */
#include "companion/copy_file.h"
#include "companion/copy_source.h"
#include "platform/path_rules.h"

#include <algorithm>

namespace vantoli::companion
{
namespace
{

constexpr std::size_t kChunkBytes = 1 << 20;

std::string folderOf(const std::string& path)
{
    // A path without a folder part lies in the current folder, which the message names as a dot.
    const std::string_view folder = platform::ParentOf(path);
    return folder.empty() ? "." : std::string(folder);
}

// Why a source could not be read, as the warning that leaves it out says it.
std::string readProblem(std::optional<platform::ReadError> error)
{
    // A missing error is worded as a plain read failure.
    switch (error.value_or(platform::ReadError::Failed)) {
    case platform::ReadError::Missing:
        return "it is no longer there";
    case platform::ReadError::NotOrdinaryFile:
        return "not an ordinary file";
    case platform::ReadError::TooLarge:
        return "it is too large";
    case platform::ReadError::Failed:
        break;
    }
    return "it cannot be opened or read";
}

} // namespace

NewFile::NewFile(const std::string& path, std::string shownPath)
    : m_path(std::move(shownPath))
    , m_file(path, kCopyTemporaryPrefix)
{
    // message() sets m_full, so it is called in the body: from the initializer of m_failure,
    // m_full's own initializer would run later and clear it.
    if (m_file.failure()) {
        m_failure = message(*m_file.failure());
    }
}

std::string NewFile::message(const platform::NewFile::Failure& failure)
{
    // Set anew at each failure, so full() speaks of the latest one.
    m_full = failure.noSpace;
    using Step = platform::NewFile::Failure::Step;
    switch (failure.step) {
    case Step::Create:
        return "cannot create a file in " + folderOf(m_path) + ": " + failure.reason;
    case Step::Write:
        break;
    case Step::NameTaken:
        return "will not overwrite " + m_path + ": " + failure.reason;
    case Step::Rename:
        return "cannot rename into " + m_path + ": " + failure.reason;
    }
    return "cannot write " + m_path + ": " + failure.reason;
}

std::optional<std::string> NewFile::write(std::string_view content)
{
    if (const std::optional<platform::NewFile::Failure> failure = m_file.write(content)) {
        return message(*failure);
    }
    return std::nullopt;
}

std::optional<std::string> NewFile::name()
{
    if (const std::optional<platform::NewFile::Failure> failure = m_file.name()) {
        return message(*failure);
    }
    return std::nullopt;
}

bool IsCopyTemporary(std::string_view name)
{
    // The history is replaced whole, by way of a temporary name beside it.
    const std::string_view history = "..vantoli-history.";
    // The history's temporary name must end in exactly 16 lowercase hex digits, so that a longer
    // or otherwise spelled name is not taken for one and removed by prepareFolder.
    constexpr std::size_t kHexDigits = 16;
    return platform::IsNewFileTemporary(name, kCopyTemporaryPrefix)
        || (name.starts_with(history) && name.size() == history.size() + kHexDigits
            && name.find_first_not_of("0123456789abcdef", history.size()) == std::string_view::npos);
}

std::uint64_t RoundUpToBlock(std::uint64_t size, std::uint64_t blockSize)
{
    // With 4096-byte blocks 5000 becomes (5000 + 4095) / 4096 = 2 blocks, 8192 bytes; 4096 stays
    // 4096 and 0 stays 0. A block size of 0 leaves the size as it is, since it cannot be divided
    // by.
    return blockSize == 0 ? size : (size + blockSize - 1) / blockSize * blockSize;
}

CopyOutcome CopyFileWhole(const std::string& from, const std::string& to, const std::string& shownTo,
    std::uint64_t maxBytes, const CopyProgress& progress)
{
    const auto leftOut = [&from](const std::string& why) {
        return CopyOutcome{CopyStatus::LeftOut, "left out " + from + ": " + why};
    };
    // The source is opened and measured before the new file is made, so one that cannot be read
    // puts nothing into the target folder.
    CopySource source(from, kChunkBytes);
    if (!source.isOpen()) {
        return leftOut(readProblem(source.error()));
    }
    const std::uint64_t length = source.length();
    const std::string grown = "it has grown past the room the fill counted for it";
    if (length > maxBytes) {
        return leftOut(grown);
    }
    NewFile copy(to, shownTo);
    if (copy.failure()) {
        return {CopyStatus::Failed, *copy.failure(), copy.full()};
    }
    std::uint64_t copied = 0;
    // Reading on past the length shows a file that grows, and its growth is never copied.
    for (;;) {
        const std::optional<std::string_view> piece = source.next();
        if (!piece) {
            return leftOut("cannot read it: " + readProblem(source.error()));
        }
        if (piece->empty()) {
            break;
        }
        copied += piece->size();
        // Checked before the write, so no byte beyond the length goes out. With a length of 3000
        // and a maxBytes of 4096, a total of 3500 is reported as growth during the copy, and one
        // of 5000 as outgrowing the room.
        if (copied > length) {
            return leftOut(copied > maxBytes ? grown : "it grew while it was copied");
        }
        if (std::optional<std::string> error = copy.write(*piece)) {
            return {CopyStatus::Failed, *error, copy.full()};
        }
        if (!progress(copied)) {
            return {CopyStatus::Stopped, "interrupted while copying to " + shownTo};
        }
    }
    if (copied != length) {
        return leftOut("it was cut short while it was copied");
    }
    if (std::optional<std::string> error = copy.name()) {
        return {CopyStatus::Failed, *error, copy.full()};
    }
    return {};
}

} // namespace vantoli::companion
