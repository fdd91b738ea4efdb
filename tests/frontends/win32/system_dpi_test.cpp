// The windows at the system's dpi, which wine takes from the prefix's LogPixels when a program
// starts: this test program runs itself again with 144 there.
#include "form1_fixture.h"
#include "form1_layout_check.h"

#include <cstdlib>
#include <string>

namespace vantoli::win32::testing
{
namespace
{

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// The second test passes 144 through the environment to the copy it starts. A plain run finds no
// variable and expects 96, so one test body serves both.
int expectedDpi()
{
    const char* dpi = std::getenv("VANTOLI_EXPECTED_DPI");
    return dpi != nullptr ? std::atoi(dpi) : 96;
}

using SystemDpi = Form1Test;

TEST_F(SystemDpi, TheWindowsAtTheSystemDpi)
{
    const int dpi = expectedDpi();
    ASSERT_EQ(GetDpiForSystem(), static_cast<UINT>(dpi));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(GetDpiForWindow(window->hwnd()), static_cast<UINT>(dpi));
    CheckForm1Layout(*window, dpi);
    SplashWindow splash(60000, [] {});
    ASSERT_NE(splash.hwnd(), nullptr);
    CheckSplashLayout(splash, dpi);
}

// Changes the prefix for every program started meanwhile: CTest runs it alone.
TEST(SystemDpiChange, At144DpiEveryControlIsHalfAsLargeAgainAndInItsPlace)
{
    HKEY desktop = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &desktop, nullptr),
        ERROR_SUCCESS);
    DWORD old = 0;
    DWORD size = sizeof old;
    // Whether the value was there decides the clean-up: an old value is written back, an absent
    // one deleted again.
    const bool hadValue = RegQueryValueExW(desktop, kLogPixels, nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size)
        == ERROR_SUCCESS;
    const DWORD dpi = 144;
    // Written before the child starts, because a program takes its dpi at start; 144 is 96 times
    // 1.5.
    ASSERT_EQ(RegSetValueExW(desktop, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi),
        ERROR_SUCCESS);

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The filter names the other test alone. Without it the child would run this test too and
    // start yet another copy.
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --gtest_filter=SystemDpi.TheWindowsAtTheSystemDpi";
    // The child inherits this environment, since CreateProcessW gets a null block. The variable is
    // taken out again straight after the start.
    SetEnvironmentVariableW(L"VANTOLI_EXPECTED_DPI", L"144");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started
        = CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(L"VANTOLI_EXPECTED_DPI", nullptr);
    DWORD exitCode = 1;
    if (started) {
        // If two minutes pass first, the exit code read is STILL_ACTIVE (259), which is not 0 and
        // fails the test.
        WaitForSingleObject(child.hProcess, 120000);
        GetExitCodeProcess(child.hProcess, &exitCode);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }

    // The restoring comes before the assertions below, because a failed ASSERT leaves the function
    // at once.
    if (hadValue) {
        RegSetValueExW(desktop, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
    } else {
        RegDeleteValueW(desktop, kLogPixels);
    }
    RegCloseKey(desktop);
    ASSERT_TRUE(started);
    EXPECT_EQ(exitCode, 0U) << "the run at 144 dpi failed: its output is above";
}

} // namespace
} // namespace vantoli::win32::testing
