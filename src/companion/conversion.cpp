#include "companion/conversion.h"

#include "platform/file_info.h"
#include "platform/path_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace vantoli::companion
{

Conversions::Conversions(std::optional<std::string> target)
    : m_target(std::move(target))
{ }

bool Conversions::needs(const std::string& source)
{
    if (!m_target) {
        return false;
    }
    auto found = m_needs.find(source);
    if (found == m_needs.end()) {
        found = m_needs.emplace(source, NeedsConversion(source, *m_target)).first;
    }
    return found->second;
}

std::string Conversions::nameSource(const std::string& source)
{
    if (!needs(source)) {
        return source;
    }
    const std::string_view name = platform::BaseName(source);
    const std::size_t dot = name.rfind('.');
    const std::size_t stemEnd
        = dot != std::string_view::npos && dot > 0 ? source.size() - name.size() + dot : source.size();
    return source.substr(0, stemEnd) + ConvertedExtension(*m_target);
}

std::optional<std::uint64_t> Conversions::estimate(const std::string& source, std::optional<std::uint64_t> sourceLength)
{
    if (!sourceLength || !needs(source)) {
        return sourceLength;
    }
    auto found = m_estimates.find(source);
    if (found == m_estimates.end()) {
        found = m_estimates.emplace(source, ConvertedEstimate(source, *m_target)).first;
    }
    return found->second != 0 ? found->second : *sourceLength;
}

namespace
{

constexpr std::string_view kFolderPrefix = "vantoli-pick-";
constexpr std::size_t kFolderHexDigits = 8;

constexpr std::string_view kMakingSuffix = ".new";

// A conversion folder's name, or that of one still being made.
bool isConversionFolder(std::string_view name)
{
    if (name.ends_with(kMakingSuffix)) {
        name.remove_suffix(kMakingSuffix.size());
    }
    return name.starts_with(kFolderPrefix) && name.size() == kFolderPrefix.size() + kFolderHexDigits
        && name.find_first_not_of("0123456789abcdef", kFolderPrefix.size()) == std::string_view::npos;
}

// Removes the conversion folders of runs that were killed: those whose lock no living run holds.
void removeLeftFolders(const std::filesystem::path& temporary)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        std::error_code typeError;
        if (isConversionFolder(entry.path().filename().string()) && entry.is_directory(typeError)
            && !entry.is_symlink(typeError)) {
            const FolderLock lock(entry.path().string());
            if (lock.state() == FolderLock::State::Owned) {
                std::filesystem::remove_all(entry.path(), typeError);
            }
        }
    }
}

} // namespace

bool IsThisComputersFailure(const std::string& message)
{
    for (const std::string_view step : {"cannot create the new file", "cannot write the new file"}) {
        if (message.starts_with(step)) {
            return true;
        }
    }
    // A full or over-quota $TMPDIR shows in the steps above; these can come at any step.
    for (const std::errc error : {std::errc::too_many_files_open, std::errc::too_many_files_open_in_system,
             std::errc::not_enough_memory, std::errc::no_space_on_device}) {
        if (message.find(std::make_error_code(error).message()) != std::string::npos) {
            return true;
        }
    }
    return false;
}

ConversionQueue::ConversionQueue(std::vector<std::string> sources, std::string target, unsigned threads)
    : m_sources(std::move(sources))
    , m_target(std::move(target))
    , m_outcomes(m_sources.size())
    , m_window(std::max(1U, threads))
{
    // A folder of a fresh name that only this user may enter, made on every platform alike. Where a
    // folder held may still be removed by another run's sweep, it is made under a name no sweep
    // clears, locked, and only then named as a conversion folder; where holding it keeps it (Windows,
    // which also refuses to rename it then), it is made and locked under its own name.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error) {
        removeLeftFolders(temporary);
    }
    std::random_device entropy;
    std::string why = "no fresh name is free";
    for (int attempt = 0; attempt < 100 && !error && m_folder.empty(); ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%.*s%08x", static_cast<int>(kFolderPrefix.size()), kFolderPrefix.data(),
            static_cast<unsigned>(entropy()));
        const std::filesystem::path folder = temporary / name;
        std::filesystem::path making = folder;
        if (!HeldFolderStays()) {
            making += kMakingSuffix;
        }
        if (std::filesystem::exists(folder, error) || error || !std::filesystem::create_directory(making, error)) {
            continue;
        }
        std::filesystem::permissions(making, std::filesystem::perms::owner_all, error);
        m_lock.emplace(making.string());
        const bool owned = m_lock->state() == FolderLock::State::Owned;
        if (owned && making != folder) {
            std::filesystem::rename(making, folder, error);
        } else if (!owned) {
            why = m_lock->reason(); // or another run's sweep took it meanwhile: another name goes
        }
        if (!owned || error) {
            m_lock.reset();
            std::error_code ignored;
            std::filesystem::remove_all(making, ignored);
            continue;
        }
        m_folder = folder.string();
    }
    if (m_folder.empty()) {
        m_failure = "cannot make a temporary folder to convert into in " + temporary.string() + ": "
            + (error ? error.message() : why);
        return;
    }
    // A thread the system cannot start (memory or processes run out) fails the run, whose top says
    // why: the threads started are ended and the folder removed first, as the destructor would.
    try {
        for (unsigned k = 0; k < threads; ++k) {
            m_threads.emplace_back([this] { work(); });
        }
    } catch (...) {
        end();
        throw;
    }
}

ConversionQueue::~ConversionQueue()
{
    end();
}

void ConversionQueue::end()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_ahead.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    m_lock.reset(); // first: Windows removes no folder that a handle is held on
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

void ConversionQueue::work()
{
    for (;;) {
        std::size_t i = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                while (m_next < m_sources.size() && m_sources[m_next].empty()) {
                    ++m_next;
                }
                if (m_next >= m_sources.size() || m_stop) {
                    return;
                }
                if (m_next < m_front + m_window) {
                    break;
                }
                m_ahead.wait(lock); // a window ahead of the copy: until it moves on
            }
            i = m_next++;
        }
        ConversionOutcome outcome;
        std::uint64_t bytes = 0;
        // What throws here (memory running out) would end the program on this thread: it goes to
        // the copy, which waits on the main thread, and all conversions stop.
        try {
            outcome = Convert(m_sources[i], pathOf(i), m_target, m_stop);
            bytes = platform::OrdinaryFileLength(m_sources[i]).value_or(0);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::current_exception();
            m_stop = true;
            m_done.notify_all();
            m_ahead.notify_all();
            return;
        }
        if (outcome.status != ConversionStatus::Done && outcome.status != ConversionStatus::Stopped
            && IsThisComputersFailure(outcome.message)) {
            outcome.status = ConversionStatus::ThisComputer;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_outcomes[i] = outcome;
            m_doneBytes += bytes;
        }
        m_done.notify_all();
    }
}

ConversionOutcome ConversionQueue::wait(std::size_t i, const std::function<bool()>& waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (i > m_front) {
        m_front = i; // the copy is done with every file before it
        m_ahead.notify_all();
    }
    while (!m_outcomes[i]) {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if (m_done.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout || !m_outcomes[i]) {
            lock.unlock();
            const bool goOn = waiting();
            lock.lock();
            if (!goOn) {
                m_stop = true;
                m_ahead.notify_all();
                // A conversion under way ends at its next packet; one not started never starts.
                if (i >= m_next) {
                    return {ConversionStatus::Stopped, "stopped"};
                }
                m_done.wait(lock, [this, i] { return m_outcomes[i].has_value() || m_error; });
            }
        }
    }
    return *m_outcomes[i];
}

std::string ConversionQueue::pathOf(std::size_t i) const
{
    return platform::JoinPath(m_folder, std::to_string(i) + ConvertedExtension(m_target));
}

void ConversionQueue::release(std::size_t i)
{
    std::error_code error;
    std::filesystem::remove(pathOf(i), error);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_front = std::max(m_front, i + 1);
    }
    m_ahead.notify_all();
}

std::uint64_t ConversionQueue::doneSourceBytes()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_doneBytes;
}

} // namespace vantoli::companion
