#pragma once

#include <windows.h>

namespace vantoli::win32
{

// The window procedure of a window class whose windows are objects of `Window`: the object passed
// to CreateWindowEx receives every message from WM_NCCREATE on through its `handleMessage`, and is
// told its handle first through `attach`. Messages before that get the default treatment.
template <typename Window> LRESULT CALLBACK WindowProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        window->attach(hwnd);
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return window->handleMessage(message, wParam, lParam);
}

// Registers the class once per process: the program's icon, the dialog face colour, the arrow.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// Lets every waiting message run (the keys translated into characters), and returns once the queue is
// empty. A quit message is put back for the loop that waits for it.
void PumpWaitingMessages();

} // namespace vantoli::win32
