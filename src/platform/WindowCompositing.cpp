/*
 * Decides whether translucent windows are blended: an override wins, then the platform name, and
 * on X11 the owner of the compositing selection. The result is not cached, so a compositor that
 * starts or stops is noticed at the next call, at the price of round trips to the X server.
 */
#include "platform/WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <optional>

#if __has_include(<xcb/xcb.h>) && defined(CK_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

// Empty means that the window system is asked.
std::optional<bool> g_override;

#if __has_include(<xcb/xcb.h>) && defined(CK_HAVE_XCB)
// The screen number of $DISPLAY (":0.1" is screen 1).
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The search starts at the last colon so that dots in a host name do not count: "my.host:0.1"
    // gives 1, and "my.host:0" gives 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok ? n : 0;
}

// A compositing manager on X11 owns the selection _NET_WM_CM_S<screen>.
bool x11Composites()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* c = x11->connection();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    // The 1 asks only for an existing atom. If no client has ever named this selection there is no
    // atom, and so no owner to look for.
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData());
    // xcb hands out replies from malloc, so they are released with free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(c, atomCookie, nullptr),
                                                                        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(c, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
#endif

} // namespace

bool WindowCompositing::active()
{
    if (g_override)
        return *g_override;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#if __has_include(<xcb/xcb.h>) && defined(CK_HAVE_XCB)
    if (platform == QLatin1String("xcb"))
        return x11Composites();
#endif
    // Other platforms count as not blending, and so does "xcb" in a build without the xcb support
    // above.
    return false;
}

void WindowCompositing::override(const bool* active)
{
    // The value is copied, so the pointer need not outlive the call.
    g_override = active ? std::optional<bool>(*active) : std::nullopt;
}
