// The registry reader over the real registry calls, on values this test stores itself.
#include "platform/reg_access.h"
#include "support/unique_name.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace vantoli::RegAccess
{
namespace
{

// A key of the test's own below HKEY_CURRENT_USER\Software, removed with its values afterwards.
class RegistryValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept in a member because the reads and the final removal find the key by this name.
        m_subKey = vantoli::testing::UniqueName("Software\\VantoliTest-");
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // key.
        ASSERT_EQ(RegCreateKeyExA(
                      HKEY_CURRENT_USER, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
            ERROR_SUCCESS);
    }

    void TearDown() override
    {
        RegCloseKey(m_key);
        RegDeleteTreeA(HKEY_CURRENT_USER, m_subKey.c_str());
    }

    // Stores exactly the bytes given and adds no terminator, so the cases spell out their closing
    // zero. A failed assertion leaves only this function, and the test goes on.
    void store(const std::string& name, DWORD type, const std::string& data)
    {
        ASSERT_EQ(RegSetValueExA(m_key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                      static_cast<DWORD>(data.size())),
            ERROR_SUCCESS)
            << name;
    }

    // Goes by the key's name and not by m_key, so the reader opens and closes a handle of its own.
    std::string read(const std::string& name) const { return ReadRegValue(CurrentUserKey(), m_subKey, name); }

    std::string m_subKey;
    HKEY m_key = nullptr;
};

// The four bytes of a REG_DWORD, lowest first: 999 is 0x3E7 and becomes E7 03 00 00.
std::string dword(std::uint32_t number)
{
    std::string data;
    for (int i = 0; i < 4; ++i) {
        data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    }
    return data;
}

// The expected text for a binary value of equal bytes, two digits for each: 0x5A gives "5A".
std::string hexOf(std::size_t bytes, char byte)
{
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Without the cast a negative char would stay negative after the shift and index before
        // the digits. The mask below makes the cast needless there.
        text += "0123456789ABCDEF"[static_cast<unsigned char>(byte) >> 4];
        text += "0123456789ABCDEF"[byte & 0x0F];
    }
    return text;
}

TEST_F(RegistryValues, ReadsEveryStoredTypeAsText)
{
    using namespace std::string_literals;
    const struct
    {
        const char* name;
        DWORD type;
        // The s suffix keeps zeros inside a literal, where a plain one would end at the first:
        // "\x00\x0F\xA0"s holds three bytes.
        std::string data;
        // The limit applies to the stored bytes, terminator included, not to the text. A full
        // binary value therefore reads as twice kDataBufferSize digits, while one byte more is not
        // found.
        std::string text;
    } cases[] = {
        {"dword 0", REG_DWORD, dword(0), "000"},
        {"dword 7", REG_DWORD, dword(7), "007"},
        {"dword 999", REG_DWORD, dword(999), "999"},
        {"dword 65536", REG_DWORD, dword(65536), "65536"},
        {"dword max", REG_DWORD, dword(4294967295U), "4294967295"},
        {"binary", REG_BINARY, "\x00\x0F\xA0"s, "000FA0"},
        {"binary empty", REG_BINARY, "", ""},
        {"string", REG_SZ, "C:\\WINDOWS\\Desktop\0"s, "C:\\WINDOWS\\Desktop"},
        {"string empty", REG_SZ, "", ""},
        {"string ANSI", REG_SZ, "C:\\Musik\\Caf\xe9\0"s, "C:\\Musik\\Caf\xc3\xa9"}, // handed on as UTF-8
        {"expandable", REG_EXPAND_SZ, "%USERPROFILE%\\Desktop\0"s, "%USERPROFILE%\\Desktop"},
        {"multi", REG_MULTI_SZ, "a\0b\0\0"s, "a\0b\0"s},
        {"binary full", REG_BINARY, std::string(kDataBufferSize, '\x5A'), hexOf(kDataBufferSize, '\x5A')},
        {"string full", REG_SZ, std::string(kDataBufferSize - 1, 'x') + '\0', std::string(kDataBufferSize - 1, 'x')},
        {"binary too long", REG_BINARY, std::string(kDataBufferSize + 1, '\x5A'), kNotFound},
        {"string too long", REG_SZ, std::string(kDataBufferSize, 'x') + '\0', kNotFound},
    };
    // All values are stored before the first read, so each has to be found among the others.
    for (const auto& c : cases) {
        store(c.name, c.type, c.data);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.name), c.text) << c.name;
    }
}

// Stored through the wide call: a text the ANSI code page (1252 under wine) cannot hold exactly is no
// value, never one with "?" or a look-alike letter in it; one it can hold comes back whole.
TEST_F(RegistryValues, ATextOutsideTheCodePageIsNotFound)
{
    // The cases hold for this code page only; under another, different letters would fit.
    ASSERT_EQ(GetACP(), 1252U);
    const struct
    {
        const wchar_t* wideName;
        const char* name; // the same in UTF-8
        // The euro sign and the accented letters exist in code page 1252. The Polish and Japanese
        // letters do not, and the fullwidth ones could only be replaced by plain "full".
        std::wstring data;
        std::string text;
    } cases[] = {
        {L"polish", "polish", L"C:\\Users\\\u0141\u00f3d\u017a\\Desktop", kNotFound},
        {L"japanese", "japanese", L"C:\\\u65e5\u672c", kNotFound},
        {L"fullwidth", "fullwidth", L"C:\\\uff46\uff55\uff4c\uff4c", kNotFound},
        {L"euro", "euro", L"C:\\\u20ac\u00e9", "C:\\\xe2\x82\xac\xc3\xa9"},
        {L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9", L"C:\\summer", "C:\\summer"},
    };
    for (const auto& c : cases) {
        // The terminator is stored too, and the length is passed in bytes, hence the factor of
        // sizeof(wchar_t).
        const std::wstring data = c.data + L'\0';
        ASSERT_EQ(RegSetValueExW(m_key, c.wideName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                      static_cast<DWORD>(data.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
        EXPECT_EQ(read(c.name), c.text) << c.name;
    }
}

TEST_F(RegistryValues, AMissingKeyOrValueIsNotFound)
{
    // The length 5 takes in the literal's closing zero.
    store("present", REG_SZ, std::string("here", 5));
    EXPECT_EQ(read("present"), "here");
    EXPECT_EQ(read("absent"), kNotFound);
    // Here opening the key fails, where the read before it fails only at the value.
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), m_subKey + "\\Missing", "present"), kNotFound);
}

TEST(RegAccessSystem, ReadsTheCurrentUsersDesktopFolderAsTheShellKnowsIt)
{
    // SHGetFolderPathA is not told the buffer's size and requires room for MAX_PATH characters.
    char shellDesktop[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, shellDesktop), S_OK);
    EXPECT_EQ(ReadRegValue(CurrentUserKey(), kShellFoldersKey, kDesktopValue), shellDesktop);
}

} // namespace
} // namespace vantoli::RegAccess
