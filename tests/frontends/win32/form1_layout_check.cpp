/*
 * Compares the live controls of Form1 and the splash with the expected tables, through one
 * template for class, text and place and one function for fonts. A dpi of 144 picks the second set
 * of figures, any other value the set for 96. CheckForm1Layout adds the client area to
 * CheckForm1Controls, which also serves alone where the frame does not follow the dpi.
 */
#include "form1_layout_check.h"
#include "expected_layout.h"
#include "wide_text.h"
#include "win32_driver.h"

#include <gtest/gtest.h>

namespace vantoli::win32::testing
{

namespace
{

// Works for any window type whose control() finds a handle by name. A missing control ends this
// table's check at once, but the ASSERT returns only from here, so the caller goes on.
template <typename Window>
void checkControls(
    const Window& window, std::span<const ExpectedControl> table, std::span<const ExpectedPlace> places, int dpi)
{
    for (const ExpectedControl& expected : table) {
        SCOPED_TRACE(std::string(expected.name));
        HWND control = window.control(expected.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control), expected.windowClass);
        if (expected.text != nullptr) {
            EXPECT_EQ(Text(control), expected.text);
        }
        const PixelRect place = PlaceOf(control);
        const ExpectedPlace& expectedPlace = vantoli::testing::PlaceNamed(places, expected.name);
        const PixelRect& wanted = dpi == 144 ? expectedPlace.at144 : expectedPlace.at96;
        // The width and height of such a label come from measuring its text, so the table cannot
        // fix them.
        if (expected.sizedToText) {
            EXPECT_EQ(place.left, wanted.left);
            EXPECT_EQ(place.top, wanted.top);
        } else {
            EXPECT_EQ(place, wanted);
        }
        EXPECT_TRUE(IsWindowVisible(control));
        // A label too narrow for its text breaks it into lines and shows those its height holds.
        if (ClassOf(control) == L"Static" && !Text(control).empty()) {
            const SIZE text = TextExtentOf(control);
            EXPECT_LE(text.cx, place.width) << "the text is cut";
            EXPECT_LE(text.cy, place.height) << "the text is cut";
        }
    }
}

void checkFont(HWND control, const ExpectedFont& expected, int dpi)
{
    const LOGFONTW font = FontOf(control);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
    // A negative lfHeight is the character height without internal leading: 8 pt at 96 dpi is 8 *
    // 96 / 72 = 10.67, rounded to -11, and at 144 dpi exactly -16.
    EXPECT_EQ(font.lfHeight, dpi == 144 ? expected.heightAt144 : expected.heightAt96);
    EXPECT_EQ(font.lfWeight, expected.bold ? FW_BOLD : FW_NORMAL);
}

} // namespace

void CheckForm1Controls(const Form1Window& window, int dpi)
{
    checkControls(window, kForm1Expected, vantoli::testing::kForm1Places, dpi);
    for (const ExpectedControl& expected : kForm1Expected) {
        SCOPED_TRACE(std::string(expected.name));
        checkFont(window.control(expected.name), kControlFontExpected, dpi);
    }
}

void CheckForm1Layout(const Form1Window& window, int dpi)
{
    CheckForm1Controls(window, dpi);
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    const SIZE designed = dpi == 144 ? kForm1ClientAt144 : kForm1ClientAt96;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(client.right, designed.cx);
    EXPECT_EQ(client.bottom, designed.cy);
}

void CheckSplashLayout(const SplashWindow& splash, int dpi)
{
    checkControls(splash, kSplashExpected, vantoli::testing::kSplashPlaces, dpi);
    for (const ExpectedFont& expected : kSplashFontsExpected) {
        SCOPED_TRACE(std::string(expected.control));
        checkFont(splash.control(expected.control), expected, dpi);
    }
    RECT screen{};
    GetWindowRect(splash.hwnd(), &screen);
    // GetWindowRect gives edges while PixelRect holds a width and height: the 96 dpi splash, 394
    // wide from 210, has its right edge at 604.
    EXPECT_EQ((PixelRect{screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top}),
        dpi == 144 ? kSplashScreenAt144 : kSplashScreenAt96);
    RECT client{};
    GetClientRect(splash.hwnd(), &client);
    EXPECT_EQ(client.right, screen.right - screen.left); // no frame
    // The picture stretched to its place.
    HWND image = splash.control("Image1");
    // The handle stays the control's own, so it is not deleted here. The bitmap's own size is
    // compared, which shows that the picture itself was scaled and not just clipped by the
    // control.
    auto* picture = reinterpret_cast<HBITMAP>(SendMessageW(image, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(picture, nullptr);
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    const PixelRect place = PlaceOf(image);
    EXPECT_EQ(size.bmWidth, place.width);
    EXPECT_EQ(size.bmHeight, place.height);
}

} // namespace vantoli::win32::testing
