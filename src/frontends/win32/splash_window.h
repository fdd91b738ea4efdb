#pragma once

#include "controls.h"

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

namespace vantoli::win32
{

// The splash, made from its control table at its place on the screen: it closes when Timer1 runs out,
// on a key that types a character or on a click on Frame1's bare surface, and then runs `closed`
// once (the program shows the main window there).
class SplashWindow
{
public:
    SplashWindow(int milliseconds, std::function<void()> closed);
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Null when the window could not be made, and once it is closed.
    HWND hwnd() const { return m_hwnd; }
    HWND control(std::string_view name) const;

    void attach(HWND hwnd) { m_hwnd = hwnd; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void createControls();
    void layout();
    POINT twipsAt(LPARAM clientPoint) const;

    void Form_Load();
    void Form_KeyPress(int KeyAscii);
    void Form_Unload();
    void Timer1_Timer();
    void Frame1_Click();

    HWND m_hwnd = nullptr;
    // Hidden: the Shell gives an unowned window a button on the task bar.
    HWND m_owner = nullptr;
    int m_milliseconds;
    std::function<void()> m_closed;
    int m_dpi = 96;
    std::vector<HWND> m_controls; // by their place in the table
    std::vector<Font> m_fonts;
    HBITMAP m_picture = nullptr;
    bool m_framePressed = false;
};

} // namespace vantoli::win32
