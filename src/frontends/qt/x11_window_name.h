#pragma once

class QWidget;

namespace vantoli
{

// Gives the native window of `window`, once it exists, an empty name on an X display, where Qt names
// a window without a title after the program; on any other display it does nothing.
void ClearX11WindowName(QWidget& window);

} // namespace vantoli
