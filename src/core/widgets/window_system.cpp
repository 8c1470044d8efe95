#include "core/widgets/window_system.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef POS_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

#ifdef POS_HAVE_XCB
template <class Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The room the window manager's frame takes around `client`, read from the X server as it is
// now; none when the window is not (yet) in a frame.
std::optional<QMargins> xcbFrameAround(xcb_connection_t* connection, xcb_window_t client)
{
    // The frame is the client's ancestor just below the root.
    xcb_window_t frame = client;
    for (;;) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr),
            &std::free);
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == client)
        return QMargins();
    const XcbReply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr),
        &std::free);
    const XcbReply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr),
        &std::free);
    const XcbReply<xcb_translate_coordinates_reply_t> offset(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, client, frame, 0, 0), nullptr),
        &std::free);
    if (!inner || !outer || !offset)
        return std::nullopt;
    const int border = outer->border_width;
    return QMargins(offset->dst_x + border, offset->dst_y + border,
        outer->width + border - inner->width - offset->dst_x,
        outer->height + border - inner->height - offset->dst_y);
}
#endif

} // namespace

namespace WindowSystem {

// On X the owner of the compositing manager's selection tells; without a compositor a dialog
// is as big as its card and paints no shadow.
bool windowsComposite()
{
    static const bool composite = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return true;
#ifdef POS_HAVE_XCB
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        const QByteArray name = "_NET_WM_CM_S0";
        const xcb_intern_atom_cookie_t atomAsked
            = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, atomAsked, nullptr), &std::free);
        if (!atom)
            return false;
        const xcb_get_selection_owner_cookie_t ownerAsked
            = xcb_get_selection_owner(connection, atom->atom);
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection, ownerAsked, nullptr), &std::free);
        return owner && owner->owner != XCB_NONE;
#else
        return false;
#endif
    }();
    return composite;
}

// The room the window manager's frame takes around `window`. Qt reads the frame once, while
// the window manager adopts the window, and against the size it knew then: a dialog resized
// meanwhile gets a frame hundreds of pixels too tall. On X it is read afresh.
QMargins frameAround(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (!handle)
        return QMargins();
#ifdef POS_HAVE_XCB
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        if (const std::optional<QMargins> frame
            = xcbFrameAround(connection, xcb_window_t(handle->winId())))
            return *frame;
    }
#endif
    return handle->frameMargins();
}

} // namespace WindowSystem
