#pragma once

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

// The budget choices offered, the one preset, and the list name preset.
inline constexpr std::string_view kBudgetChoices[] = {"64", "32", "16"};
inline constexpr int kPresetBudgetChoice = 1;

// Twips to pixels: 15 to a pixel at 96 dots per inch, scaled with the display's, to the nearest pixel.
constexpr int TwipsToPixels(int twips, int dpi = 96)
{
    return (2 * twips * dpi + 1440) / 2880;
}

} // namespace vantoli
