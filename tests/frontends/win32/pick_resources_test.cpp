// vantoli-pick.exe as Explorer and the loader read it: the version resource of the window's program,
// and a manifest for a console program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{

const std::wstring kProgram(std::string_view(VANTOLI_BUILT_PICK).begin(), std::string_view(VANTOLI_BUILT_PICK).end());

TEST(PickResources, TheVersionResourceHasTheFieldsOfTheWindowsProgram)
{
    const DWORD size = GetFileVersionInfoSizeW(kProgram.c_str(), nullptr);
    ASSERT_GT(size, 0U) << "no version resource in " << VANTOLI_BUILT_PICK;
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(kProgram.c_str(), 0, size, data.data()));
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {
        {L"ProductVersion", L"1.3"},
        {L"FileVersion", L"1.3"},
        {L"ProductName", L"Vantoli"},
        {L"CompanyName", L"The Vantoli developers"},
        {L"InternalName", L"vantoli-pick"},
        {L"OriginalFilename", L"vantoli-pick.exe"},
        {L"LegalCopyright", L"Copyright (c) 2026 The Vantoli developers, MIT License"},
        {L"FileDescription", L"vantoli-pick: random playlists from the command line"},
    };
    for (const auto& [name, expected] : fields) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(data.data(), key.c_str(), &value, &length)) << key.size();
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
    }
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &fixed, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS, 0x00010003U);
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileType, static_cast<DWORD>(VFT_APP));
}

// Run as the user who starts it, on the systems it names; nothing of a window's (themed controls, a
// dpi mode), and the system's own ANSI code page, in which it writes the .m3u playlist.
TEST(PickResources, TheManifestIsAConsoleProgramsOne)
{
    HMODULE module
        = LoadLibraryExW(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr) << "no manifest";
    const std::string manifest(
        static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"), std::string::npos);
    EXPECT_NE(manifest.find(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"), std::string::npos);
    for (const char* absent : {"Common-Controls", "dpiAware", "activeCodePage"}) {
        EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
    }
}

} // namespace
