/*
 * Grabs one key combination on the root window under every lock-key state, and releases it when
 * destroyed. grab builds the object, which computes its lock variants once, then issues one
 * XGrabKey per variant under an error trap; the registrar calls matches on each KeyPress.
 */
#include "shortcut/x11/X11KeyGrab.hpp"

#include "shortcut/x11/X11ErrorTrap.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace spinewise {
namespace {

// Only these masks belong to a combination; matches ignores every other bit.
constexpr unsigned int kShortcutModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// The modifier mask (Mod1Mask...) a key with `keySym` sets; 0 when no key does.
unsigned int modifierMaskOf(Display* display, KeySym keySym) {
    const KeyCode keyCode = XKeysymToKeycode(display, keySym);
    if (keyCode == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    // The modifier map holds max_keypermod key codes for each of the eight modifiers, row after
    // row; a key found in row n sets bit n.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int index = 0; index < map->max_keypermod; ++index)
            if (map->modifiermap[modifier * map->max_keypermod + index] == keyCode) mask |= 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock masks, none held included.
std::vector<unsigned int> lockVariants(Display* display) {
    std::vector<unsigned int> variants{0};
    for (const unsigned int lock : {static_cast<unsigned int>(LockMask), modifierMaskOf(display, XK_Num_Lock),
                                    modifierMaskOf(display, XK_Scroll_Lock)}) {
        // Locks that are absent or share a mask with a shortcut modifier are not varied. With Caps
        // Lock, a Num Lock mask and no Scroll Lock key, variants grows from {0} to {0, Lock} to
        // four entries.
        if (lock == 0 || (lock & kShortcutModifiers) != 0) continue;
        const std::size_t count = variants.size();
        for (std::size_t index = 0; index < count; ++index)
            if (std::find(variants.begin(), variants.end(), variants[index] | lock) == variants.end())
                variants.push_back(variants[index] | lock);
    }
    return variants;
}

}  // namespace

X11KeyGrab::X11KeyGrab(Display* display, unsigned int keyCode, unsigned int modifiers)
    : display_(display), keyCode_(keyCode), modifiers_(modifiers), lockVariants_(lockVariants(display)) {}

std::unique_ptr<X11KeyGrab> X11KeyGrab::grab(Display* display, unsigned int keyCode, unsigned int modifiers) {
    std::unique_ptr<X11KeyGrab> keyGrab(new X11KeyGrab(display, keyCode, modifiers));
    bool refused = false;
    {
        // The braces close this trap before a refused keyGrab is destroyed, because its destructor
        // opens a trap of its own and traps do not nest.
        X11ErrorTrap trap(display);
        for (const unsigned int locks : keyGrab->lockVariants_)
            XGrabKey(display, static_cast<int>(keyCode), modifiers | locks, DefaultRootWindow(display), False,
                     GrabModeAsync, GrabModeAsync);
        refused = trap.failed();
    }
    // Releasing every variant is safe: a client releases only its own grabs.
    if (refused) return nullptr;
    return keyGrab;
}

X11KeyGrab::~X11KeyGrab() {
    X11ErrorTrap trap(display_);
    for (const unsigned int locks : lockVariants_)
        XUngrabKey(display_, static_cast<int>(keyCode_), modifiers_ | locks, DefaultRootWindow(display_));
}

bool X11KeyGrab::matches(unsigned int keyCode, unsigned int state) const {
    // state may carry lock bits, which the mask drops, so a press with Caps Lock on still matches.
    return keyCode == keyCode_ && (state & kShortcutModifiers) == modifiers_;
}

}  // namespace spinewise
