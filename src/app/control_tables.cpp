/*
 * Holds the controls of both windows as constant tables and answers questions about them by name
 * or by point. The tables last as long as the program, so the spans handed out stay valid
 * throughout. The splash's hit test reads the same table that gives its layout, so moving a label
 * there also moves the area it covers.
 */
#include "app/control_tables.h"
#include "generation/list_name.h"
#include "vantoli_version.h"

#include <algorithm>

namespace vantoli
{

namespace
{

// Stands for an entry with no font of its own: an empty family and 0 points. In the splash table,
// the frame and the picture carry it because they have no text.
constexpr FontSpec kNoFont{};

// In tab order, then the controls the focus never reaches.
constexpr ControlSpec kForm1Controls[] = {
    {"Drive1", ControlKind::DriveList, "", "Change Search Drive", {120, 120, 1572, 288}, 0, "", kNoFont},
    {"Dir2", ControlKind::DirList, "", "Change Search Directory", {120, 480, 1572, 2664}, 1, "", kNoFont},
    {"AddDir", ControlKind::Button, "Add", "Add Directory to Search List", {1920, 960, 972, 372}, 2, "", kNoFont},
    {"RemoveDir", ControlKind::Button, "Remove", "Remove Directory from Seach List", {1920, 1440, 972, 372}, 3, "",
        kNoFont},
    {"Combo1", ControlKind::ComboBox, kBudgetChoices[kPresetBudgetChoice], "Playlist Size", {3840, 3600, 732, 288}, 4,
        "", kNoFont},
    {"PickEm", ControlKind::Button, kPickEmCaption, "Generate the Playlist", {5160, 3360, 1092, 612}, 5, "", kNoFont},
    {"SearchDirList", ControlKind::ListBox, "", "List of Directories to Search", {3000, 840, 4812, 1008}, 6, "",
        kNoFont},
    {"List1", ControlKind::ListBox, "", "Current Playlist", {120, 4080, 7692, 1968}, 7, "", kNoFont},
    {"ExcludeDirList", ControlKind::ListBox, "", "List of Directories to Exclude", {3000, 2160, 4812, 1008}, 8, "",
        kNoFont},
    {"AddExcludeDir", ControlKind::Button, "Add", "Add Exclusion", {1920, 2280, 972, 372}, 9, "", kNoFont},
    {"RemoveExcludeDir", ControlKind::Button, "Remove", "Remove Exclusion", {1920, 2760, 972, 372}, 10, "", kNoFont},
    {"finalSize", ControlKind::TextBox, "0", "", {1080, 6120, 1092, 288}, 11, "", kNoFont},
    {"LoadSet", ControlKind::Button, "Load Set", "", {1920, 120, 1092, 372}, 12, "", kNoFont},
    {"SaveSet", ControlKind::Button, "Save Set", "", {3120, 120, 1092, 372}, 13, "", kNoFont},
    {"ClearSet", ControlKind::Button, "Clear Set", "", {4320, 120, 1092, 372}, 14, "", kNoFont},
    {"ListName", ControlKind::TextBox, kDefaultListName, "", {1080, 3600, 2292, 288}, 15, "", kNoFont},
    {"Label1", ControlKind::Label, "Random playlists", "", {5880, 120, 1932, 372}, -1, "", kNoFont},
    {"Label2", ControlKind::Label, "MB", "", {4680, 3600, 372, 252}, -1, "", kNoFont},
    {"Label3", ControlKind::Label, "Directories to Seach:", "", {3000, 600, 1572, 252}, -1, "", kNoFont},
    {"P", ControlKind::Label, "Playlist:", "", {120, 3840, 612, 252}, -1, "", kNoFont},
    {"Label5", ControlKind::Label, "Directories to Exclude", "", {3000, 1920, 1812, 252}, -1, "", kNoFont},
    {"Label4", ControlKind::Label, "Total Size:", "", {240, 6120, 972, 252}, -1, "", kNoFont},
    {"Label6", ControlKind::Label, "List Name (.m3u)", "", {1080, 3360, 1932, 252}, -1, "", kNoFont},
    {"Label7", ControlKind::Label, "List Size", "", {3840, 3360, 732, 252}, -1, "", kNoFont},
};

// Frame1 first: the others stand inside it.
constexpr ControlSpec kSplashControls[] = {
    {"Frame1", ControlKind::Frame, "", "", {120, 120, 5640, 3816}, -1, "", kNoFont},
    {"Image1", ControlKind::Picture, "", "", {120, 240, 2652, 3348}, -1, "Frame1", kNoFont},
    {"Label1", ControlKind::Label, "Vantoli", "", {3000, 1320, 2292, 732}, -1, "Frame1", {"Arial", 28.2, false}},
    {"lblVersion", ControlKind::Label, "Version " VANTOLI_SHOWN_VERSION, "", {3960, 2280, 1272, 288}, -1, "Frame1",
        {"Arial", 12, true}},
    {"lblCredit1", ControlKind::Label, "Written by", "", {3960, 2640, 852, 252}, -1, "Frame1", {"Arial", 8.4, false}},
    {"lblCredit2", ControlKind::Label, "Vantoli team", "", {3960, 2880, 1092, 252}, -1, "Frame1",
        {"Arial", 8.4, false}},
};

// The left and top edges belong to the rectangle, the right and bottom ones do not, so touching
// rectangles never share a point. A frame at left 120 with width 5640 covers x from 120 to 5759.
bool contains(const TwipsRect& rect, int x, int y)
{
    return x >= rect.left && x < rect.left + rect.width && y >= rect.top && y < rect.top + rect.height;
}

} // namespace

std::span<const ControlSpec> Form1Controls()
{
    return kForm1Controls;
}

std::span<const ControlSpec> SplashControls()
{
    return kSplashControls;
}

// The name must match exactly, including letter case. Both tables have a "Label1", so the result
// depends on which table is passed. The pointer leads into the caller's table and is valid only as
// long as that table is.
const ControlSpec* FindControl(std::span<const ControlSpec> controls, std::string_view name)
{
    const auto found
        = std::find_if(controls.begin(), controls.end(), [name](const ControlSpec& c) { return c.name == name; });
    return found == controls.end() ? nullptr : &*found;
}

bool IsOnSplashFrameSurface(int x, int y)
{
    // Relies on Frame1 being the first entry of the table; another entry put before it would
    // become the area tested.
    const TwipsRect frame = kSplashControls[0].place;
    if (!contains(frame, x, y)) {
        return false;
    }
    // The frame's controls are placed inside it.
    const int inFrameX = x - frame.left;
    // Point (1000, 1000) becomes (880, 880), which lies on Image1, so the answer is false. Point
    // (200, 200) becomes (80, 80), which lies on none of the frame's controls, so it is true.
    const int inFrameY = y - frame.top;
    // The parent test also leaves out Frame1 itself, whose parent is empty. Its place is in window
    // coordinates and would otherwise cover most points inside the frame.
    return std::none_of(std::begin(kSplashControls), std::end(kSplashControls),
        [&](const ControlSpec& c) { return c.parent == "Frame1" && contains(c.place, inFrameX, inFrameY); });
}

} // namespace vantoli
