#include "form1_window.h"
#include "splash_window.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>

// The splash first; the main window once it closes; the program ends with the main window.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    using vantoli::win32::Form1Window;
    // Fixed now: the common dialogs may leave another folder current later.
    const std::string sessionPath = vantoli::SessionPathAtStart();

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::unique_ptr<Form1Window> form;
    vantoli::win32::SplashWindow splash(vantoli::kSplashMilliseconds, [&form, &sessionPath] {
        Form1Window::Setup setup;
        setup.sessionPath = sessionPath;
        setup.destroyed = [] { PostQuitMessage(0); };
        form = std::make_unique<Form1Window>(std::move(setup));
        if (form->hwnd() == nullptr) {
            PostQuitMessage(1);
            return;
        }
        form->show();
    });
    if (splash.hwnd() == nullptr) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
