// The choice of global hot-key registrar, on a private X server and a private
// session bus with or without the fake portal.
#include "app/HotKeyRegistrarChoice.hpp"
#include "shortcut/portal/PortalHotKeyRegistrar.hpp"
#include "shortcut/x11/X11HotKeyRegistrar.hpp"

#include "support/FakePortalProcess.hpp"
#include "support/PrivateBus.hpp"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace spinewise {
namespace {

using testing::FakePortalProcess;

// Which fake portal the private bus carries: none at all, one started with
// --without-global-shortcuts, or one that serves global shortcuts.
enum class Portal { none, withoutGlobalShortcuts, withGlobalShortcuts };
enum class Chosen { x11, portal };

// Names the registrar that makeHotKeyRegistrar returned by trying the portal class first; anything
// that is neither class is flagged as a failure and counted as X11 so the test can go on.
Chosen kindOf(const HotKeyRegistrar& registrar) {
    if (dynamic_cast<const PortalHotKeyRegistrar*>(&registrar)) return Chosen::portal;
    EXPECT_NE(dynamic_cast<const X11HotKeyRegistrar*>(&registrar), nullptr) << "neither the portal's nor X11's";
    return Chosen::x11;
}

// Of the four cases, only a Wayland session whose portal serves global shortcuts gets the portal
// registrar; a missing portal, a portal without global shortcuts, or a session that is not Wayland
// all get X11.
TEST(HotKeyRegistrarChoice, ThePortalOnlyInAWaylandSessionWhoseDesktopServesGlobalShortcuts) {
    struct Case {
        bool waylandSession;
        Portal portal;
        Chosen expected;
    };
    for (const Case& c : {
             Case{true, Portal::withGlobalShortcuts, Chosen::portal},
             Case{true, Portal::none, Chosen::x11},
             Case{true, Portal::withoutGlobalShortcuts, Chosen::x11},
             Case{false, Portal::withGlobalShortcuts, Chosen::x11},
         }) {
        SCOPED_TRACE(::testing::Message() << "wayland " << c.waylandSession << ", portal " << int(c.portal));
        // Each case gets a fresh private bus, so a portal process from one case cannot answer in
        // the next.
        PrivateBus bus;
        // Declared after the bus, the optional portal process is destroyed first at the end of
        // each pass, while its bus still exists.
        std::optional<FakePortalProcess> portal;
        if (c.portal == Portal::withGlobalShortcuts) portal.emplace(bus);
        if (c.portal == Portal::withoutGlobalShortcuts)
            portal.emplace(bus, QStringList{QStringLiteral("--without-global-shortcuts")});

        const std::unique_ptr<HotKeyRegistrar> registrar = makeHotKeyRegistrar(c.waylandSession, bus.connect());
        ASSERT_NE(registrar, nullptr);
        EXPECT_EQ(kindOf(*registrar), c.expected);
        // Only the X11 registrar accepts double taps in this setup, because the test X server
        // supports XInput 2.2.
        EXPECT_EQ(registrar->acceptsDoubleTaps(), c.expected == Chosen::x11) << "Xvfb speaks XInput 2.2";
    }
}

/// Sets an environment variable, or unsets it for none, until the end of the scope.
class ScopedVariable {
public:
    // Whether the variable was set is saved apart from its value, since an unset variable and an
    // empty one differ and both must be restored as they were.
    ScopedVariable(const char* name, const char* value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
        set(value);
    }
    // Restores the saved value, or unsets the variable if it was unset before.
    ~ScopedVariable() { set(wasSet_ ? saved_.constData() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // A null value unsets the variable; any other value, even an empty string, sets it.
    void set(const char* value) const {
        if (value)
            qputenv(name_, value);
        else
            qunsetenv(name_);
    }

    const char* name_;
    bool wasSet_;
    QByteArray saved_;
};

// The cases show that XDG_SESSION_TYPE equal to wayland, or a non-empty WAYLAND_DISPLAY, makes a
// Wayland session; an empty WAYLAND_DISPLAY, as in the last case, does not.
TEST(HotKeyRegistrarChoice, AWaylandSessionIsNamedByEitherVariable) {
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        bool expected;
    };
    for (const Case& c : {Case{"wayland", nullptr, true}, Case{"x11", "wayland-0", true}, Case{"x11", nullptr, false},
                          Case{nullptr, nullptr, false}, Case{"tty", "", false}}) {
        SCOPED_TRACE(::testing::Message()
                     << (c.sessionType ? c.sessionType : "-") << " " << (c.waylandDisplay ? c.waylandDisplay : "-"));
        // Both variables are set or unset in every case, so values from the real environment or
        // from an earlier case never leak in; destructors restore them in reverse order.
        const ScopedVariable sessionType("XDG_SESSION_TYPE", c.sessionType);
        const ScopedVariable waylandDisplay("WAYLAND_DISPLAY", c.waylandDisplay);
        EXPECT_EQ(isWaylandSession(), c.expected);
    }
}

}  // namespace
}  // namespace spinewise
