#pragma once

#include "frontends/expected_places.h"

#include <windows.h>

#include <span>
#include <string_view>

namespace vantoli::win32::testing
{

using vantoli::testing::ExpectedPlace;
using vantoli::testing::PixelRect;

// What a control of the windows must be: its platform class and its text (null where it depends on
// the machine); its place is the front ends' own (expected_places.h).
struct ExpectedControl
{
    std::string_view name;
    const wchar_t* windowClass;
    const wchar_t* text;
    // A label that sizes itself to its text: only its left and top edges are the table's.
    bool sizedToText = false;
};

inline constexpr ExpectedControl kForm1Expected[] = {
    {"Drive1", L"ComboBox", nullptr},
    {"Dir2", L"ListBox", L""},
    {"AddDir", L"Button", L"Add"},
    {"RemoveDir", L"Button", L"Remove"},
    {"Combo1", L"ComboBox", L"32"},
    {"PickEm", L"Button", L"Pick 'Em"},
    {"SearchDirList", L"ListBox", L""},
    {"List1", L"ListBox", L""},
    {"ExcludeDirList", L"ListBox", L""},
    {"AddExcludeDir", L"Button", L"Add"},
    {"RemoveExcludeDir", L"Button", L"Remove"},
    {"finalSize", L"Edit", L"0"},
    {"LoadSet", L"Button", L"Load Set"},
    {"SaveSet", L"Button", L"Save Set"},
    {"ClearSet", L"Button", L"Clear Set"},
    {"ListName", L"Edit", L"vantoli"},
    {"Label1", L"Static", L"Random playlists"},
    {"Label2", L"Static", L"MB"},
    {"Label3", L"Static", L"Directories to Seach:"},
    {"P", L"Static", L"Playlist:"},
    {"Label5", L"Static", L"Directories to Exclude"},
    {"Label4", L"Static", L"Total Size:"},
    {"Label6", L"Static", L"List Name (.m3u)"},
    {"Label7", L"Static", L"List Size"},
};

// Form1's client area, held in the normal state.
inline constexpr SIZE kForm1ClientAt96{538, 433};
inline constexpr SIZE kForm1ClientAt144{806, 649};

inline constexpr ExpectedControl kSplashExpected[] = {
    {"Frame1", L"Button", L""},
    {"Image1", L"Static", L""},
    {"Label1", L"Static", L"Vantoli"},
    {"lblVersion", L"Static", L"Version 1.3", true},
    {"lblCredit1", L"Static", L"Written by"},
    {"lblCredit2", L"Static", L"Vantoli team"},
};

// The splash on the screen.
inline constexpr PixelRect kSplashScreenAt96{210, 181, 394, 274};
inline constexpr PixelRect kSplashScreenAt144{316, 271, 590, 412};

// The fonts' heights in pixels (LOGFONT's lfHeight): 8 pt Arial on Form1's controls; the splash's
// labels at 28.2, 12 (bold) and 8.4 pt.
struct ExpectedFont
{
    std::string_view control;
    LONG heightAt96;
    LONG heightAt144;
    bool bold;
};
inline constexpr ExpectedFont kControlFontExpected{"", -11, -16, false};
inline constexpr ExpectedFont kSplashFontsExpected[] = {
    {"Label1", -38, -56, false},
    {"lblVersion", -16, -24, true},
    {"lblCredit1", -11, -17, false},
    {"lblCredit2", -11, -17, false},
};

} // namespace vantoli::win32::testing
