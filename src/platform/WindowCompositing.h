#pragma once

// Whether the window system blends translucent windows over what lies beneath (a compositing
// window manager on X11; always on Wayland). Without it a translucent window's clear pixels show
// as black, so such windows are drawn opaque instead.
class WindowCompositing {
public:
    static bool active();
    // Tests and screenshots decide for themselves; none goes back to asking the window system.
    static void override(const bool* active);
};
