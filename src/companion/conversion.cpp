#include "companion/conversion.h"

#include "platform/file_info.h"
#include "platform/path_rules.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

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

ConversionQueue::ConversionQueue(std::vector<std::string> sources, std::string target, unsigned threads)
    : m_sources(std::move(sources))
    , m_target(std::move(target))
    , m_outcomes(m_sources.size())
{
    // A folder of a fresh name that only this user may enter, made on every platform alike.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && !error && m_folder.empty(); ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vantoli-pick-%08x", static_cast<unsigned>(entropy()));
        const std::filesystem::path folder = temporary / name;
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
            m_folder = folder.string();
        }
    }
    if (m_folder.empty()) {
        m_failure = "cannot make a temporary folder to convert into";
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
    m_stop = true;
    for (std::thread& thread : m_threads) {
        thread.join();
    }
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
            const std::lock_guard<std::mutex> lock(m_mutex);
            while (m_next < m_sources.size() && m_sources[m_next].empty()) {
                ++m_next;
            }
            if (m_next >= m_sources.size() || m_stop) {
                return;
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
            return;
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

void ConversionQueue::release(std::size_t i) const
{
    std::error_code error;
    std::filesystem::remove(pathOf(i), error);
}

std::uint64_t ConversionQueue::doneSourceBytes()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_doneBytes;
}

} // namespace vantoli::companion
