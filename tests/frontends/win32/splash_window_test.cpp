// The splash driven through its messages: its layout, Timer1, a key and a click on Frame1's bare
// surface closing it, and the main window shown once.
#include "form1_layout_check.h"
#include "splash_window.h"
#include "win32_driver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vantoli::win32::testing
{
namespace
{

using namespace std::chrono_literals;

// A splash that would stay for a minute unless closed, counting how often it asked for the main window.
struct SplashFixture
{
    explicit SplashFixture(int milliseconds = 60000)
        : splash(milliseconds, [this] { ++mainWindowsShown; })
    { }

    int mainWindowsShown = 0;
    SplashWindow splash;
};

// The window a click at `point` (client pixels) goes to, found as the system finds it: the topmost
// child there that does not answer its hit test as transparent, else the window itself. Only this
// program's windows are asked, whatever other test programs show on the same display.
HWND windowAt(HWND window, POINT point)
{
    POINT onScreen = point;
    ClientToScreen(window, &onScreen);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        if (IsWindowVisible(child) && PtInRect(&place, onScreen)
            && SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(onScreen.x, onScreen.y)) != HTTRANSPARENT) {
            return child;
        }
    }
    return window;
}

// A press and a release, each sent where the system would send it; the window the press went to.
HWND clickAt(HWND window, POINT press, POINT release)
{
    HWND target = windowAt(window, press);
    POINT inTarget = press;
    MapWindowPoints(window, target, &inTarget, 1);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inTarget.x, inTarget.y));
    // A window holding the mouse gets the release wherever it is.
    HWND releaseTarget = GetCapture() != nullptr ? GetCapture() : windowAt(window, release);
    POINT releaseIn = release;
    MapWindowPoints(window, releaseTarget, &releaseIn, 1);
    SendMessageW(releaseTarget, WM_LBUTTONUP, 0, MAKELPARAM(releaseIn.x, releaseIn.y));
    Pump();
    return target;
}

TEST(Splash, EveryControlHasItsClassTextPlaceAndFontAt96Dpi)
{
    SplashFixture f;
    ASSERT_NE(f.splash.hwnd(), nullptr) << "no window: is there an X display?";
    ASSERT_EQ(GetDpiForWindow(f.splash.hwnd()), 96U);
    CheckSplashLayout(f.splash, 96);
    EXPECT_EQ(GetWindowLongW(f.splash.control("Frame1"), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_EQ(GetWindowLongW(f.splash.control("Image1"), GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
}

// Kept off the task bar by an owner, not as a tool window: a window manager under wine gives a tool
// window no keyboard, and then no key could close the splash.
TEST(Splash, ItHasNoTitleBarNoCaptionAndNoButtonOnTheTaskBar)
{
    SplashFixture f;
    ASSERT_NE(f.splash.hwnd(), nullptr);
    EXPECT_EQ(GetWindowLongW(f.splash.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(Text(f.splash.hwnd()), L"");
    EXPECT_FALSE(HasTaskBarButton(f.splash.hwnd()));
    EXPECT_EQ(GetWindowLongW(f.splash.hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    HWND owner = GetWindow(f.splash.hwnd(), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowVisible(owner));
    SetFocus(f.splash.hwnd());
    PressKey('Q');
    EXPECT_EQ(f.splash.hwnd(), nullptr);
    EXPECT_FALSE(IsWindow(owner)); // gone with the splash
}

TEST(Splash, Timer1ClosesItAndTheMainWindowComesOnce)
{
    SplashFixture f(50);
    ASSERT_NE(f.splash.hwnd(), nullptr);
    EXPECT_TRUE(PumpUntil([&f] { return f.splash.hwnd() == nullptr; }, 10s));
    EXPECT_EQ(f.mainWindowsShown, 1);
}

// Only a key that types a character counts; a key pressed as the timer runs out brings one main window.
TEST(Splash, AKeyThatTypesACharacterClosesIt)
{
    SplashFixture f(150);
    ASSERT_NE(f.splash.hwnd(), nullptr);
    SetFocus(f.splash.hwnd());
    for (const WORD key : {WORD{VK_LEFT}, WORD{VK_F5}, WORD{VK_SHIFT}}) {
        PressKey(key);
        EXPECT_NE(f.splash.hwnd(), nullptr) << key;
    }
    PressKey('Q');
    EXPECT_EQ(f.splash.hwnd(), nullptr);
    Sleep(200);
    Pump();
    EXPECT_EQ(f.mainWindowsShown, 1);
}

TEST(Splash, AClickClosesItOnlyOnFrame1sBareSurface)
{
    // Client pixels at 96 dpi, from the table's twips: Frame1 is 8..384 x 8..262, its controls at
    // their places plus its own.
    const struct
    {
        const char* where;
        POINT press;
        POINT release;
        bool closes;
    } cases[] = {
        {"bare surface", {333, 233}, {333, 233}, true},
        {"bare surface between the labels", {240, 175}, {240, 175}, true},
        {"frame's edge", {9, 9}, {9, 9}, true},
        {"released over a label", {333, 233}, {280, 190}, true},
        {"Label1", {284, 120}, {284, 120}, false},
        {"lblVersion", {300, 168}, {300, 168}, false},
        {"lblCredit2", {280, 208}, {280, 208}, false},
        {"Image1", {104, 136}, {104, 136}, false},
        {"outside the frame", {4, 4}, {4, 4}, false},
        {"right of the frame", {389, 100}, {389, 100}, false},
        {"released outside the frame", {333, 233}, {390, 268}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SplashFixture f;
        ASSERT_NE(f.splash.hwnd(), nullptr);
        HWND splash = f.splash.hwnd();
        EXPECT_EQ(clickAt(splash, c.press, c.release), splash); // the click goes through to the window
        EXPECT_EQ(f.splash.hwnd() == nullptr, c.closes);
        EXPECT_EQ(f.mainWindowsShown, c.closes ? 1 : 0);
    }
}

} // namespace
} // namespace vantoli::win32::testing
