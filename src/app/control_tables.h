#pragma once

#include "generation/budget.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace vantoli
{

// The kinds of control the two windows hold, as each platform draws them.
enum class ControlKind
{
    Label,
    TextBox,
    Button,
    ListBox,
    ComboBox, // editable
    DriveList,
    DirList,
    Frame,
    Picture, // stretched to its place
};

// A place in twips, from the top-left corner of the client area of the window or frame that holds it.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A font of the splash's labels; the main window's controls all use kControlFont.
struct FontSpec
{
    std::string_view family;
    double points = 0;
    bool bold = false;
};

// One control: its name, kind, caption or text, tooltip and place; `tabIndex` -1 for a control the
// focus never reaches. `parent` names the frame that holds it, empty for the window itself.
struct ControlSpec
{
    std::string_view name;
    ControlKind kind;
    std::string_view caption;
    std::string_view toolTip;
    TwipsRect place;
    int tabIndex = -1;
    std::string_view parent;
    FontSpec font;
};

// The layout was drawn for an 8 pt sans serif: Arial on Windows, its metric twin elsewhere.
inline constexpr FontSpec kControlFont{"Arial", 8, false};

inline constexpr std::string_view kForm1Name = "Form1";
// PickEm's caption, which a pick run's spinner takes over until the walk is over.
inline constexpr std::string_view kPickEmCaption = "Pick 'Em";
inline constexpr std::string_view kSplashName = "frmSplash";

// The main window: its client area in twips, fixed in the normal state, and its controls.
inline constexpr TwipsRect kForm1Client{0, 0, 8064, 6492};
std::span<const ControlSpec> Form1Controls();

// The splash: where it stands on the screen, its client area, its controls and picture, and how long
// it stays unless a key or a click closes it first.
inline constexpr TwipsRect kSplashPlace{3156, 2712, 5904, 4116};
inline constexpr int kSplashMilliseconds = 3000;
std::span<const ControlSpec> SplashControls();

// The control of a table with this name (the tables hold each name once), or null.
const ControlSpec* FindControl(std::span<const ControlSpec> controls, std::string_view name);

// Whether a click at `x`, `y` (twips, in the splash's client area) falls on Frame1's bare surface:
// inside the frame and on none of the labels or the picture it holds.
bool IsOnSplashFrameSurface(int x, int y);

// A whole number's decimal digits, made when the program is compiled, for a table's text.
template <unsigned Number>
inline constexpr auto kDecimalText = [] {
    std::array<char, 11> text{}; // the digits of any unsigned and a terminating NUL
    std::size_t length = 0;
    for (unsigned rest = Number; length == 0 || rest > 0; rest /= 10) {
        ++length;
    }
    unsigned rest = Number;
    for (std::size_t i = length; i > 0; --i, rest /= 10) {
        text[i - 1] = static_cast<char>('0' + rest % 10);
    }
    return text;
}();

// The budget choices offered, and the one preset: the default budget.
inline constexpr std::string_view kBudgetChoices[] = {"64", kDecimalText<kDefaultBudgetMegabytes>.data(), "16"};
inline constexpr int kPresetBudgetChoice = 1;

// Twips to pixels: 15 to a pixel at 96 dots per inch, scaled with the display's, to the nearest pixel.
constexpr int TwipsToPixels(int twips, int dpi = 96)
{
    return (2 * twips * dpi + 1440) / 2880;
}

} // namespace vantoli
