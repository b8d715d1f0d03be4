// Which Qt platform the program asks for before its application object
// exists: XWayland in a Wayland session unless the user chose one.
#include "foundation/Log.hpp"
#include "platform/QtPlatformChoice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace spinewise {
namespace {

// xcb is chosen when a Wayland session shows, through XDG_SESSION_TYPE=wayland or a non-empty
// WAYLAND_DISPLAY, and QT_QPA_PLATFORM is unset or empty; every other row gives nullopt, and the
// session type must match in lower case.
TEST(QtPlatformChoice, XcbOnlyInAWaylandSessionWhereTheUserChoseNoPlatform) {
    using Value = std::optional<std::string>;
    // An unset variable; an empty string is a separate case in the table.
    const Value none;
    const struct {
        Value sessionType;
        Value waylandDisplay;
        Value qtPlatform;
        // nullopt here means that no platform is forced.
        Value chosen;
    } cases[] = {
        {"wayland", "wayland-0", none, "xcb"},
        {"wayland", none, none, "xcb"},
        {none, "wayland-1", none, "xcb"},
        {"x11", "wayland-0", none, "xcb"},    // a Wayland display is reachable all the same
        {"wayland", "wayland-0", "", "xcb"},  // Qt reads an empty variable as unset
        {"wayland", "wayland-0", "wayland", none},
        {"wayland", none, "offscreen", none},
        {none, "wayland-0", "xcb", none},
        {"x11", none, none, none},
        {"x11", "", none, none},
        {"tty", none, none, none},
        {"Wayland", none, none, none},  // the variable's values are lower case
        {none, none, none, none},
    };
    for (const auto& [sessionType, waylandDisplay, qtPlatform, chosen] : cases) {
        // The braces build the environment from the three values in order: session type, Wayland
        // display, Qt platform.
        EXPECT_EQ(chosenQtPlatform({sessionType, waylandDisplay, qtPlatform}), chosen)
            << "XDG_SESSION_TYPE=" << sessionType.value_or("(unset)")
            << " WAYLAND_DISPLAY=" << waylandDisplay.value_or("(unset)")
            << " QT_QPA_PLATFORM=" << qtPlatform.value_or("(unset)");
    }
}

/// Sets the three variables for the test's time and puts the old values back.
class SessionVariables {
public:
    // Each variable's old value is saved before it is overwritten, so the destructor can restore
    // all three.
    explicit SessionVariables(const SessionEnvironment& environment) {
        set("XDG_SESSION_TYPE", environment.sessionType);
        set("WAYLAND_DISPLAY", environment.waylandDisplay);
        set("QT_QPA_PLATFORM", environment.qtPlatform);
    }
    // A variable that was unset is unset again rather than set to an empty string.
    ~SessionVariables() {
        for (const auto& [name, value] : saved_) write(name.c_str(), value);
    }
    // Copies are deleted so that no second object restores the same variables again.
    SessionVariables(const SessionVariables&) = delete;
    SessionVariables& operator=(const SessionVariables&) = delete;

private:
    void set(const char* name, const std::optional<std::string>& value) {
        // getenv's pointer may not survive the setenv in write, so its text is copied into saved_
        // first.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        write(name, value);
    }
    static void write(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Holds each name with its old value, or nullopt where it was unset, in the order the
    // variables were set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// chooseQtPlatform writes xcb and logs one line when chosenQtPlatform picks it; when the user
// already chose, it leaves the variable alone and logs nothing.
TEST(QtPlatformChoice, SettingTheChoiceWritesTheVariableAndOneLine) {
    std::vector<std::string> lines;
    const ScopedLogCapture capture([&lines](std::string_view line) { lines.emplace_back(line); });
    {
        // Each inner scope restores the real environment before the next case runs.
        const SessionVariables wayland({"wayland", "wayland-0", std::nullopt});
        chooseQtPlatform();
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");
        ASSERT_EQ(lines.size(), 1U);
        // The single line must mention QT_QPA_PLATFORM=wayland.
        EXPECT_NE(lines[0].find("QT_QPA_PLATFORM=wayland"), std::string::npos) << lines[0];
    }
    {
        const SessionVariables chosen({"wayland", "wayland-0", "wayland"});
        chooseQtPlatform();
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
    }
    // Still one line after the second scope, so the user's own choice produced none.
    EXPECT_EQ(lines.size(), 1U) << "nothing to say when the user chose";
}

}  // namespace
}  // namespace spinewise
