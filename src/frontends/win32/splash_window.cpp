#include "splash_window.h"
#include "resource_ids.h"
#include "window_class.h"

#include <commctrl.h>

#include <utility>

namespace vantoli::win32
{

namespace
{

constexpr wchar_t kClassName[] = L"VantolifrmSplash";
constexpr UINT_PTR kTimer1 = 1;
// The version label sizes itself to its text, which at some dpis is wider than its table width.
constexpr std::string_view kSizedToText = "lblVersion";

// The splash picture stretched smoothly to `width` x `height` pixels.
HBITMAP scaledPicture(int width, int height)
{
    auto* source = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SPLASH), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (source == nullptr) {
        return nullptr;
    }
    BITMAP size{};
    GetObjectW(source, sizeof size, &size);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, scaled);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(to);
    DeleteDC(from);
    ReleaseDC(nullptr, screen);
    DeleteObject(source);
    return scaled;
}

bool contains(const TwipsRect& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.left + rect.width && point.y >= rect.top
        && point.y < rect.top + rect.height;
}

} // namespace

SplashWindow::SplashWindow(int milliseconds, std::function<void()> closed)
    : m_milliseconds(milliseconds)
    , m_closed(std::move(closed))
{
    RegisterWindowClass(kClassName, WindowProcOf<SplashWindow>);
    const int dpi = static_cast<int>(GetDpiForSystem());
    // Owned by a hidden window rather than a tool window: window managers under wine give the
    // keyboard to no new window kept off the task bar unless it is a dialog, as an owned popup is there.
    m_owner = CreateWindowExW(
        0, WC_STATICW, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    CreateWindowExW(0, kClassName, L"", WS_POPUP, TwipsToPixels(kSplashPlace.left, dpi),
        TwipsToPixels(kSplashPlace.top, dpi), TwipsToPixels(kSplashPlace.width, dpi),
        TwipsToPixels(kSplashPlace.height, dpi), m_owner, nullptr, GetModuleHandleW(nullptr), this);
    if (m_hwnd != nullptr) {
        ShowWindow(m_hwnd, SW_SHOW);
        SetForegroundWindow(m_hwnd);
        SetFocus(m_hwnd);
    }
}

SplashWindow::~SplashWindow()
{
    if (m_hwnd != nullptr) {
        m_closed = nullptr;
        DestroyWindow(m_hwnd);
    }
    if (m_owner != nullptr) {
        DestroyWindow(m_owner);
    }
    if (m_picture != nullptr) {
        DeleteObject(m_picture);
    }
}

HWND SplashWindow::control(std::string_view name) const
{
    return ControlNamed(SplashControls(), m_controls, name);
}

void SplashWindow::createControls()
{
    m_controls = CreateControls(m_hwnd, SplashControls(), 1);
}

// The window at its place on the screen, its controls at theirs, at the window's dpi.
void SplashWindow::layout()
{
    SetWindowPos(m_hwnd, nullptr, TwipsToPixels(kSplashPlace.left, m_dpi), TwipsToPixels(kSplashPlace.top, m_dpi),
        TwipsToPixels(kSplashPlace.width, m_dpi), TwipsToPixels(kSplashPlace.height, m_dpi),
        SWP_NOZORDER | SWP_NOACTIVATE);
    const std::span<const ControlSpec> table = SplashControls();
    std::vector<Font> fonts;
    for (std::size_t i = 0; i < table.size(); ++i) {
        fonts.emplace_back(table[i].font.points > 0 ? table[i].font : kControlFont, m_dpi);
        PlaceControl(m_controls[i], table[i], table, m_dpi, fonts.back().handle());
        if (table[i].name == kSizedToText) {
            SizeToText(m_controls[i], fonts.back().handle());
        }
        if (table[i].kind == ControlKind::Picture) {
            HBITMAP picture = scaledPicture(
                TwipsToPixels(table[i].place.width, m_dpi), TwipsToPixels(table[i].place.height, m_dpi));
            SendMessageW(m_controls[i], STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
            if (m_picture != nullptr) {
                DeleteObject(m_picture);
            }
            m_picture = picture;
        }
    }
    m_fonts = std::move(fonts);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

POINT SplashWindow::twipsAt(LPARAM clientPoint) const
{
    const auto x = static_cast<short>(LOWORD(clientPoint));
    const auto y = static_cast<short>(HIWORD(clientPoint));
    return {MulDiv(x, 1440, m_dpi), MulDiv(y, 1440, m_dpi)};
}

LRESULT SplashWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_dpi = static_cast<int>(GetDpiForWindow(m_hwnd));
        createControls();
        layout();
        Form_Load();
        return 0;
    case WM_TIMER:
        if (wParam == kTimer1) {
            Timer1_Timer();
        }
        return 0;
    case WM_CHAR:
        Form_KeyPress(static_cast<int>(wParam));
        return 0;
    // A click is a press on Frame1's bare surface and a release inside the frame; the labels and the
    // picture let the press through to the window, which tells them apart by the table's places.
    case WM_LBUTTONDOWN:
        if (IsOnSplashFrameSurface(twipsAt(lParam).x, twipsAt(lParam).y)) {
            m_framePressed = true;
            SetCapture(m_hwnd);
        }
        return 0;
    case WM_LBUTTONUP:
        if (std::exchange(m_framePressed, false)) {
            ReleaseCapture();
            const ControlSpec* frame = FindControl(SplashControls(), "Frame1");
            if (frame != nullptr && contains(frame->place, twipsAt(lParam))) {
                Frame1_Click();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        m_framePressed = false;
        return 0;
    case WM_DPICHANGED:
        m_dpi = LOWORD(wParam);
        layout();
        return 0;
    case WM_CLOSE:
        Form_Unload();
        return 0;
    case WM_NCDESTROY:
        m_hwnd = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void SplashWindow::Form_Load()
{
    SetTimer(m_hwnd, kTimer1, static_cast<UINT>(m_milliseconds), nullptr);
}

void SplashWindow::Form_KeyPress(int)
{
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

// The main window comes up once, however the splash was closed.
void SplashWindow::Form_Unload()
{
    KillTimer(m_hwnd, kTimer1);
    DestroyWindow(m_hwnd);
    DestroyWindow(std::exchange(m_owner, nullptr));
    if (std::function<void()> closed = std::exchange(m_closed, nullptr)) {
        closed();
    }
}

void SplashWindow::Timer1_Timer()
{
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void SplashWindow::Frame1_Click()
{
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

} // namespace vantoli::win32
