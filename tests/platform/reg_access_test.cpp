/*
 * Checks how the registry reader turns stored bytes into text and handles failures, with no real
 * registry behind it. A test fills the fields of a fake backend and passes it to ReadRegValue,
 * which opens the key, queries the value into a fixed buffer and closes the key. The fake checks
 * the buffer it is handed and counts the closes, so a handle left open or closed without an open
 * is noticed.
 */
#include "platform/reg_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vantoli::RegAccess
{
namespace
{

// A registry of one key holding one value, with the call results a real registry gives.
class FakeBackend : public Backend
{
public:
    std::uint32_t type = 1;
    std::vector<unsigned char> data;
    bool keyExists = true;
    bool valueExists = true;
    int opens = 0;
    int closes = 0;

    long OpenKey(KeyHandle root, const std::string&, KeyHandle& opened) override
    {
        ++opens;
        if (!keyExists) {
            // ERROR_FILE_NOT_FOUND in the Windows API, which reports both a missing key and a
            // missing value this way.
            return 2;
        }
        opened = root;
        return 0;
    }
    long QueryValue(
        KeyHandle, const std::string&, std::uint32_t& typeOut, unsigned char* buffer, std::uint32_t& size) override
    {
        // The size goes both ways: the buffer's capacity on entry, the length of the data on
        // return.
        EXPECT_EQ(size, kDataBufferSize);
        EXPECT_EQ(buffer[0], ' '); // the buffer is blank before the query
        if (!valueExists) {
            return 2;
        }
        if (data.size() > size) {
            // As RegQueryValueEx does with ERROR_MORE_DATA, the needed size is reported, here
            // larger than the buffer.
            size = static_cast<std::uint32_t>(data.size());
            return 234;
        }
        std::copy(data.begin(), data.end(), buffer); // memcpy from an empty vector's null data is undefined
        size = static_cast<std::uint32_t>(data.size());
        typeOut = type;
        return 0;
    }
    void CloseKey(KeyHandle) override { ++closes; }
};

std::vector<unsigned char> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(RegAccess, ConvertsEachStoredTypeToText)
{
    const struct
    {
        std::uint32_t type;
        std::vector<unsigned char> data;
        // Numbers are stored lowest byte first and padded to three digits: E7 03 is 0x03E7, so
        // "999", and 01 02 03 is 0x030201, so "197121". Text loses one closing zero and keeps the
        // others, so five bytes of a list leave four.
        std::string text;
    } cases[] = {
        {1, bytes(std::string_view("C:\\WINDOWS\\Desktop\0", 19)), "C:\\WINDOWS\\Desktop"},
        {1, {}, ""},
        {2, bytes(std::string_view("%USERPROFILE%\\Desktop\0", 22)), "%USERPROFILE%\\Desktop"},
        {7, bytes(std::string_view("a\0b\0\0", 5)), std::string("a\0b\0", 4)},
        {4, {0, 0, 0, 0}, "000"},
        {4, {7, 0, 0, 0}, "007"},
        {4, {0xE7, 0x03, 0, 0}, "999"},
        {4, {0, 0, 1, 0}, "65536"},
        {4, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {4, {0x01, 0x00}, "001"}, // malformed: short data reads zero-padded
        {4, {0x01, 0x02, 0x03}, "197121"},
        {4, {}, "000"},
        {4, {0x01, 0x02, 0x03, 0x04, 0x05}, "67305985"}, // malformed: bytes past the fourth are ignored
        {3, {0x00, 0x0F, 0xA0}, "000FA0"},
        {3, {}, ""},
    };
    for (const auto& c : cases) {
        FakeBackend backend;
        backend.type = c.type;
        backend.data = c.data;
        EXPECT_EQ(ReadRegValue(backend, CurrentUserKey(), "Key", "Value"), c.text) << "type " << c.type;
        EXPECT_EQ(backend.closes, 1);
    }
}

TEST(RegAccess, GivesNotFoundForEveryFailure)
{
    FakeBackend exact;
    exact.data.assign(kDataBufferSize, 'x');
    // Data that just fills the buffer is still accepted; the text is one shorter, for the place of
    // the terminator.
    EXPECT_EQ(ReadRegValue(exact, CurrentUserKey(), "Key", "Value").size(), kDataBufferSize - 1);

    FakeBackend tooLong;
    tooLong.data.assign(kDataBufferSize + 1, 'x');
    EXPECT_EQ(ReadRegValue(tooLong, CurrentUserKey(), "Key", "Value"), kNotFound);

    FakeBackend noKey;
    noKey.keyExists = false;
    EXPECT_EQ(ReadRegValue(noKey, CurrentUserKey(), "Key", "Value"), kNotFound);
    // A key that was never opened must not be closed, while one whose query fails still must be.
    EXPECT_EQ(noKey.closes, 0);

    FakeBackend noValue;
    noValue.valueExists = false;
    EXPECT_EQ(ReadRegValue(noValue, CurrentUserKey(), "Key", "Value"), kNotFound);
    EXPECT_EQ(noValue.closes, 1);
}

} // namespace
} // namespace vantoli::RegAccess
