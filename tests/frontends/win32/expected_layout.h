#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace vantoli::win32::testing
{

// What a control of the windows must be, worked out by hand from the layout in twips: its platform
// class, its text (null where it depends on the machine), and its place in pixels in the window's
// client area, at 96 dpi (15 twips to the pixel) and at 144 dpi (every control half as large again).
struct PixelRect
{
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct ExpectedControl
{
    std::string_view name;
    const wchar_t* windowClass;
    const wchar_t* text;
    PixelRect at96;
    PixelRect at144;
    // A label that sizes itself to its text: only its left and top edges are the table's.
    bool sizedToText = false;
};

inline constexpr ExpectedControl kForm1Expected[] = {
    {"Drive1", L"ComboBox", nullptr, {8, 8, 105, 19}, {12, 12, 157, 29}},
    {"Dir2", L"ListBox", L"", {8, 32, 105, 178}, {12, 48, 157, 266}},
    {"AddDir", L"Button", L"Add", {128, 64, 65, 25}, {192, 96, 97, 37}},
    {"RemoveDir", L"Button", L"Remove", {128, 96, 65, 25}, {192, 144, 97, 37}},
    {"Combo1", L"ComboBox", L"32", {256, 240, 49, 19}, {384, 360, 73, 29}},
    {"PickEm", L"Button", L"Pick 'Em", {344, 224, 73, 41}, {516, 336, 109, 61}},
    {"SearchDirList", L"ListBox", L"", {200, 56, 321, 67}, {300, 84, 481, 101}},
    {"List1", L"ListBox", L"", {8, 272, 513, 131}, {12, 408, 769, 197}},
    {"ExcludeDirList", L"ListBox", L"", {200, 144, 321, 67}, {300, 216, 481, 101}},
    {"AddExcludeDir", L"Button", L"Add", {128, 152, 65, 25}, {192, 228, 97, 37}},
    {"RemoveExcludeDir", L"Button", L"Remove", {128, 184, 65, 25}, {192, 276, 97, 37}},
    {"finalSize", L"Edit", L"0", {72, 408, 73, 19}, {108, 612, 109, 29}},
    {"LoadSet", L"Button", L"Load Set", {128, 8, 73, 25}, {192, 12, 109, 37}},
    {"SaveSet", L"Button", L"Save Set", {208, 8, 73, 25}, {312, 12, 109, 37}},
    {"ClearSet", L"Button", L"Clear Set", {288, 8, 73, 25}, {432, 12, 109, 37}},
    {"ListName", L"Edit", L"vantoli", {72, 240, 153, 19}, {108, 360, 229, 29}},
    {"Label1", L"Static", L"Random playlists", {392, 8, 129, 25}, {588, 12, 193, 37}},
    {"Label2", L"Static", L"MB", {312, 240, 25, 17}, {468, 360, 37, 25}},
    {"Label3", L"Static", L"Directories to Seach:", {200, 40, 105, 17}, {300, 60, 157, 25}},
    {"P", L"Static", L"Playlist:", {8, 256, 41, 17}, {12, 384, 61, 25}},
    {"Label5", L"Static", L"Directories to Exclude", {200, 128, 121, 17}, {300, 192, 181, 25}},
    {"Label4", L"Static", L"Total Size:", {16, 408, 65, 17}, {24, 612, 97, 25}},
    {"Label6", L"Static", L"List Name (.m3u)", {72, 224, 129, 17}, {108, 336, 193, 25}},
    {"Label7", L"Static", L"List Size", {256, 224, 49, 17}, {384, 336, 73, 25}},
};

// Form1's client area, held in the normal state.
inline constexpr SIZE kForm1ClientAt96{538, 433};
inline constexpr SIZE kForm1ClientAt144{806, 649};

// The splash's controls: Frame1's own stand inside it, at its place plus theirs.
inline constexpr ExpectedControl kSplashExpected[] = {
    {"Frame1", L"Button", L"", {8, 8, 376, 254}, {12, 12, 564, 382}},
    {"Image1", L"Static", L"", {16, 24, 177, 223}, {24, 36, 265, 335}},
    {"Label1", L"Static", L"Vantoli", {208, 96, 153, 49}, {312, 144, 229, 73}},
    {"lblVersion", L"Static", L"Version 1.3", {272, 160, 0, 0}, {408, 240, 0, 0}, true},
    {"lblCredit1", L"Static", L"Written by", {272, 184, 57, 17}, {408, 276, 85, 25}},
    {"lblCredit2", L"Static", L"Vantoli team", {272, 200, 73, 17}, {408, 300, 109, 25}},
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
