#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vantoli::media
{

// The file a conversion writes: created only if nothing is there yet, and removed again unless kept.
// The muxer writes and seeks through it; errors are errno values, as FFmpeg's AVERROR takes them.
class OutputFile
{
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool created() const;
    // Why the file could not be created.
    int openError() const { return m_openError; }
    // 0 when every byte was written, else why not.
    int write(const std::uint8_t* bytes, std::size_t count);
    // The new offset from the start (`whence` as lseek takes it), or minus the error.
    std::int64_t seek(std::int64_t offset, int whence);
    // The file's length, or minus the error.
    std::int64_t size();
    // Closes the file; false when the system reports a failed write at that point.
    bool close();
    void keep() { m_kept = true; }
    const std::string& path() const { return m_path; }

private:
    struct Handle;
    std::string m_path;
    std::unique_ptr<Handle> m_handle;
    int m_openError = 0;
    bool m_kept = false;
};

} // namespace vantoli::media
