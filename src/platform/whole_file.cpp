/*
 * Collects a file's pieces into one string under a byte limit, and recognises names shaped like a
 * new file's temporary. Reading ends in either the whole content or nothing plus a reason, never a
 * partial text.
 */
#include "platform/whole_file.h"
#include "platform/whole_file_temporary.h"

#include <algorithm>
#include <exception>

namespace vantoli::platform
{

std::optional<std::string> ReadFileWhole(const std::string& path, std::uint64_t maxBytes, ReadError* error)
{
    const auto failed = [error](ReadError why) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    FileReader file(path);
    if (!file.isOpen()) {
        return failed(file.error().value_or(ReadError::Failed));
    }
    // Refuses by the reported length before anything is read; the loop checks again as pieces
    // arrive.
    if (file.length() > maxBytes) {
        return failed(ReadError::TooLarge);
    }
    std::string content;
    try {
        for (;;) {
            const std::optional<std::string_view> piece = file.next();
            if (!piece) {
                return failed(ReadError::Failed);
            }
            // An empty piece marks the end, so an empty file gives an empty string and not
            // nothing.
            if (piece->empty()) {
                return content;
            }
            // Content never exceeds the limit, so the subtraction cannot wrap. With a limit of 10
            // and 8 bytes held, a piece of 3 is refused.
            if (piece->size() > maxBytes - content.size()) {
                return failed(ReadError::TooLarge); // it grew since it was opened
            }
            content.append(*piece);
        }
    } catch (const std::exception&) {
        return failed(ReadError::TooLarge); // any file can be chosen as a set file, one too large for memory too
    }
}

bool IsNewFileTemporary(std::string_view name, std::string_view temporaryPrefix)
{
    if (!name.starts_with(temporaryPrefix) || name.size() != temporaryPrefix.size() + kNewFileRandomChars) {
        return false;
    }
    // The exact length was checked first, so the range starts inside the name.
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(temporaryPrefix.size()), name.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

} // namespace vantoli::platform
