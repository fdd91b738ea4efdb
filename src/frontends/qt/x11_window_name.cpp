/*
 * Sets an empty _NET_WM_NAME property on a widget's X11 window through Qt's own xcb connection.
 * Without such a connection or a created window, nothing is sent.
 */
#include "frontends/qt/x11_window_name.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace vantoli
{

namespace
{

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name)
{
    // The 0 asks the server to create the atom if it does not exist yet. The length goes along, so
    // the name needs no closing NUL.
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

void ClearX11WindowName(QWidget& window)
{
    // Qt's offscreen display may answer as X11 too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    // winId() would itself create a native window, so a widget without one is left alone.
    if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
        internAtom(connection, "_NET_WM_NAME"), internAtom(connection, "UTF8_STRING"), 8, 0, nullptr);
    // xcb buffers requests; the flush sends this one now.
    xcb_flush(connection);
}

} // namespace vantoli
