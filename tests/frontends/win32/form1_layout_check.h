#pragma once

#include "form1_window.h"
#include "splash_window.h"

namespace vantoli::win32::testing
{

// Checks every control of the window against the hand-made tables at `dpi` (96 or 144): class,
// text, place and font, and the client area or, for the splash, its place on the screen.
void CheckForm1Layout(const Form1Window& window, int dpi);
void CheckForm1Controls(const Form1Window& window, int dpi);
void CheckSplashLayout(const SplashWindow& splash, int dpi);

} // namespace vantoli::win32::testing
