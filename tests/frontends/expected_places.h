#pragma once

#include <algorithm>
#include <ostream>
#include <span>
#include <string_view>

namespace vantoli::testing
{

// A control's place in pixels in the client area of its window.
struct PixelRect
{
    long left = 0;
    long top = 0;
    long width = 0;
    long height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Shown by the test framework when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const PixelRect& rect)
{
    return out << "{" << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height << "}";
}

// Where a control of the windows must be, worked out by hand from the layout in twips, for every
// front end: at 96 dpi (15 twips to the pixel, to the nearest) and at 144 dpi (every control half as
// large again).
struct ExpectedPlace
{
    std::string_view name;
    PixelRect at96;
    PixelRect at144;
};

inline constexpr ExpectedPlace kForm1Places[] = {
    {"Drive1", {8, 8, 105, 19}, {12, 12, 157, 29}},
    {"Dir2", {8, 32, 105, 178}, {12, 48, 157, 266}},
    {"AddDir", {128, 64, 65, 25}, {192, 96, 97, 37}},
    {"RemoveDir", {128, 96, 65, 25}, {192, 144, 97, 37}},
    {"Combo1", {256, 240, 49, 19}, {384, 360, 73, 29}},
    {"PickEm", {344, 224, 73, 41}, {516, 336, 109, 61}},
    {"SearchDirList", {200, 56, 321, 67}, {300, 84, 481, 101}},
    {"List1", {8, 272, 513, 131}, {12, 408, 769, 197}},
    {"ExcludeDirList", {200, 144, 321, 67}, {300, 216, 481, 101}},
    {"AddExcludeDir", {128, 152, 65, 25}, {192, 228, 97, 37}},
    {"RemoveExcludeDir", {128, 184, 65, 25}, {192, 276, 97, 37}},
    {"finalSize", {72, 408, 73, 19}, {108, 612, 109, 29}},
    {"LoadSet", {128, 8, 73, 25}, {192, 12, 109, 37}},
    {"SaveSet", {208, 8, 73, 25}, {312, 12, 109, 37}},
    {"ClearSet", {288, 8, 73, 25}, {432, 12, 109, 37}},
    {"ListName", {72, 240, 153, 19}, {108, 360, 229, 29}},
    {"Label1", {392, 8, 129, 25}, {588, 12, 193, 37}},
    {"Label2", {312, 240, 25, 17}, {468, 360, 37, 25}},
    {"Label3", {200, 40, 105, 17}, {300, 60, 157, 25}},
    {"P", {8, 256, 41, 17}, {12, 384, 61, 25}},
    {"Label5", {200, 128, 121, 17}, {300, 192, 181, 25}},
    {"Label4", {16, 408, 65, 17}, {24, 612, 97, 25}},
    {"Label6", {72, 224, 129, 17}, {108, 336, 193, 25}},
    {"Label7", {256, 224, 49, 17}, {384, 336, 73, 25}},
};

// The splash's controls: Frame1's own stand inside it, at its place plus theirs. lblVersion sizes
// itself to its text: only its left and top edges are the table's.
inline constexpr ExpectedPlace kSplashPlaces[] = {
    {"Frame1", {8, 8, 376, 254}, {12, 12, 564, 382}},
    {"Image1", {16, 24, 177, 223}, {24, 36, 265, 335}},
    {"Label1", {208, 96, 153, 49}, {312, 144, 229, 73}},
    {"lblVersion", {272, 160, 0, 0}, {408, 240, 0, 0}},
    {"lblCredit1", {272, 184, 57, 17}, {408, 276, 85, 25}},
    {"lblCredit2", {272, 200, 73, 17}, {408, 300, 109, 25}},
};

// The place of the control `name` in `places`; the test fails on a name it does not hold.
inline const ExpectedPlace& PlaceNamed(std::span<const ExpectedPlace> places, std::string_view name)
{
    static constexpr ExpectedPlace kNowhere{"", {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    const auto found
        = std::find_if(places.begin(), places.end(), [name](const ExpectedPlace& place) { return place.name == name; });
    return found == places.end() ? kNowhere : *found;
}

} // namespace vantoli::testing
