// The global shortcuts portal client against the fake portal process, both on
// a private session bus. Each test waits for what the portal reports.
#include "shortcut/portal/PortalHotKeyRegistrar.hpp"

#include "support/ActionCounter.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/FakePortalProcess.hpp"
#include "support/PrivateBus.hpp"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace spinewise {
namespace {

using testing::ActionCounter;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakePortalProcess;
using testing::LogRecorder;

// How long each wait for the fake portal or the bus may take before a test fails.
constexpr int kPatienceMs = 5000;
// The tests expect kKeyP to be named P and kKeyF5 F5 in the trigger strings the portal receives.
constexpr int kKeyP = 0x23;
constexpr int kKeyF5 = 96;

// The expected triggers show the modifier mapping: command becomes CTRL, shift SHIFT and option
// ALT.
const KeyShortcut ctrlShiftP = KeyShortcut::combination(kKeyP, KeyShortcut::command | KeyShortcut::shift);
const KeyShortcut altF5 = KeyShortcut::combination(kKeyF5, KeyShortcut::option);

/// What one BindShortcuts call asked for.
struct Binding {
    // Session, identifier and trigger are single words of the portal's BindShortcuts line; the
    // description is everything after them.
    QString session, identifier, trigger, description;
};

class PortalHotKeyRegistrarTest : public ::testing::Test {
protected:
    /// The `occurrence`-th binding the portal was asked for.
    std::optional<Binding> waitForBinding(int occurrence = 0) {
        // Word 0 is the call name, followed by session, identifier and trigger; a line with fewer
        // than five words holds no description and counts as no binding.
        const auto words = portal.waitForLine(QStringLiteral("BindShortcuts"), occurrence);
        if (!words || words->size() < 5) return std::nullopt;
        // mid(4).join rebuilds a description that contains spaces, e.g. "Check posture
        // (shortcutID)".
        return Binding{words->at(1), words->at(2), words->at(3), words->mid(4).join(QLatin1Char(' '))};
    }
    // Polls the portal's log until it records closing `session`, giving up after kPatienceMs.
    bool waitForClose(const QString& session) {
        return QTest::qWaitFor([&] { return portal.lines().contains(QStringLiteral("Close ") + session); },
                               kPatienceMs);
    }

    // Members are built top to bottom: the recorder first so that it catches every line, then the
    // bus, the portal on it, and the registrar on its own connection.
    LogRecorder log;
    PrivateBus bus;
    FakePortalProcess portal{bus};
    // The registrar calls this to describe each shortcut from its identifier, e.g. "Check posture
    // (shortcutID)".
    PortalHotKeyRegistrar registrar{bus.connect(), [](std::string_view identifier) {
                                        return QStringLiteral("Check posture (%1)")
                                            .arg(QString::fromUtf8(identifier.data(), qsizetype(identifier.size())));
                                    }};
    ActionCounter checks;
};

TEST_F(PortalHotKeyRegistrarTest, BindsTheCombinationAsPreferredTriggerInANewSessionAndRunsTheActionOnActivation) {
    ActionCounter others;
    ASSERT_TRUE(registrar.registerHotKey("shortcutID", ctrlShiftP, checks.action()));
    ASSERT_TRUE(registrar.registerHotKey("otherID", altF5, others.action()));

    const auto created = portal.waitForLine(QStringLiteral("CreateSession"));
    auto binding = waitForBinding(0);
    auto other = waitForBinding(1);
    ASSERT_TRUE(created && binding && other);
    // The two bindings may reach the portal in either order, so they are swapped until `binding`
    // is the shortcutID one.
    if (binding->identifier != "shortcutID") std::swap(binding, other);
    EXPECT_EQ(binding->session, created->at(1));
    EXPECT_EQ(binding->identifier, "shortcutID");
    EXPECT_EQ(binding->trigger, "CTRL+SHIFT+P");
    EXPECT_EQ(binding->description, "Check posture (shortcutID)");
    EXPECT_EQ(other->trigger, "ALT+F5");
    // Each hot key gets a session of its own.
    EXPECT_NE(other->session, binding->session);
    // Both bindings' log lines must arrive before the bound trigger's line is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().size() >= 2; }, kPatienceMs));
    EXPECT_THAT(log.lines(), Contains("The desktop bound the global shortcut to CTRL+SHIFT+P"));

    // The bus keeps the order of the portal's signals: once the other
    // session's activation has run, so has every one sent before it.
    portal.activate(binding->session, QStringLiteral("otherID"));
    // A session name that only extends the right one must not match.
    portal.activate(binding->session + QStringLiteral("_other"), QStringLiteral("shortcutID"));
    // Only this activation matches both session and identifier, so checks runs exactly once.
    portal.activate(binding->session, QStringLiteral("shortcutID"));
    portal.activate(other->session, QStringLiteral("otherID"));
    // The other action's first run shows that the three activations sent before it were delivered
    // too.
    ASSERT_TRUE(others.waitForRuns(1));
    EXPECT_EQ(checks.runs, 1);
    EXPECT_EQ(others.runs, 1);

    // A second round shows that activations keep working after the first.
    portal.activate(binding->session, QStringLiteral("shortcutID"));
    portal.activate(other->session, QStringLiteral("otherID"));
    ASSERT_TRUE(others.waitForRuns(2));
    EXPECT_EQ(checks.runs, 2);
}

TEST_F(PortalHotKeyRegistrarTest, UnregisteringClosesTheSessionAndANewCombinationGetsASessionOfItsOwn) {
    ASSERT_TRUE(registrar.registerHotKey("shortcutID", ctrlShiftP, checks.action()));
    // A second registration under a taken identifier fails, whatever the combination.
    EXPECT_FALSE(registrar.registerHotKey("shortcutID", altF5, checks.action())) << "the identifier is in use";
    const auto first = waitForBinding();
    ASSERT_TRUE(first);

    registrar.unregisterHotKey("shortcutID");
    // Unregistering twice is harmless; the first session is still closed.
    registrar.unregisterHotKey("shortcutID");
    ASSERT_TRUE(waitForClose(first->session));
    ActionCounter laterChecks;
    // The freed identifier registers again and gets a fresh session, the portal's second
    // BindShortcuts.
    ASSERT_TRUE(registrar.registerHotKey("shortcutID", altF5, laterChecks.action()));
    const auto second = waitForBinding(1);
    ASSERT_TRUE(second);
    EXPECT_NE(second->session, first->session);
    EXPECT_EQ(second->trigger, "ALT+F5");

    // The closed session's activation comes first and runs nothing.
    portal.activate(first->session, QStringLiteral("shortcutID"));
    portal.activate(second->session, QStringLiteral("shortcutID"));
    ASSERT_TRUE(laterChecks.waitForRuns(1));
    // The old action never ran, not even for the closed session's activation.
    EXPECT_EQ(checks.runs, 0);
    EXPECT_EQ(portal.lines().filter(QStringLiteral("BindShortcuts")).size(), 2);
}

// The hot key is unregistered right after registering, before the session exists: the registrar
// must still close the session the portal creates and never bind in it.
TEST_F(PortalHotKeyRegistrarTest, AHotKeyUnregisteredWhileItsSessionIsMadeHasTheSessionClosedOnceMadeAndNeverBound) {
    ASSERT_TRUE(registrar.registerHotKey("shortcutID", ctrlShiftP, checks.action()));
    registrar.unregisterHotKey("shortcutID");

    const auto created = portal.waitForLine(QStringLiteral("CreateSession"));
    ASSERT_TRUE(created);
    // created->at(1) is the session taken from the CreateSession line.
    ASSERT_TRUE(waitForClose(created->at(1)));
    EXPECT_TRUE(portal.lines().filter(QStringLiteral("BindShortcuts")).isEmpty());
}

TEST_F(PortalHotKeyRegistrarTest, RefusesDoubleTapsAndKeysOutsideTheTableWithoutAskingThePortal) {
    EXPECT_FALSE(registrar.acceptsDoubleTaps());
    // Double taps are refused up front, in line with acceptsDoubleTaps being false.
    EXPECT_FALSE(registrar.registerHotKey("shortcutID", KeyShortcut::doubleTap(KeyShortcut::option), checks.action()));
    // The expected log line shows that key 71 has no name, so it is refused without a portal call.
    EXPECT_FALSE(
        registrar.registerHotKey("shortcutID", KeyShortcut::combination(0x47, KeyShortcut::command), checks.action()));
    EXPECT_THAT(log.lines(),
                ElementsAre("Cannot register the global shortcut Alt Alt: the desktop's portal takes no double taps",
                            "Cannot register the global shortcut Ctrl+Key 71: the key has no name"));

    // Nothing was stored: the identifier is free and its first session is the only one.
    ASSERT_TRUE(registrar.registerHotKey("shortcutID", ctrlShiftP, checks.action()));
    ASSERT_TRUE(waitForBinding());
    // One CreateSession in all shows that neither refused attempt reached the portal.
    EXPECT_EQ(portal.lines().filter(QStringLiteral("CreateSession")).size(), 1);
}

// A portal started with --refuse-bindings answers with response 1, which the registrar logs
// together with the trigger.
TEST(PortalHotKeyRegistrarBindingRefused, TheDesktopsRefusalIsLogged) {
    LogRecorder log;
    PrivateBus bus;
    FakePortalProcess portal{bus, {QStringLiteral("--refuse-bindings")}};
    PortalHotKeyRegistrar registrar{bus.connect(), [](std::string_view) { return QStringLiteral("Check posture"); }};
    ActionCounter checks;

    ASSERT_TRUE(registrar.registerHotKey("shortcutID", ctrlShiftP, checks.action()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().empty(); }, kPatienceMs));
    EXPECT_THAT(log.lines(), Contains("The desktop did not bind the global shortcut CTRL+SHIFT+P (response 1)"));
}

TEST(PortalHotKeyRegistrarInterfaceVersion, IsThePortalsVersionOnlyWhereItServesGlobalShortcuts) {
    PrivateBus bus;
    // With no portal on the bus there is no version.
    EXPECT_EQ(PortalHotKeyRegistrar::interfaceVersion(bus.connect()), std::nullopt) << "no portal";
    {
        // The portal lacks the global shortcuts interface only within this scope.
        FakePortalProcess portal{bus, {QStringLiteral("--without-global-shortcuts")}};
        EXPECT_EQ(PortalHotKeyRegistrar::interfaceVersion(bus.connect()), std::nullopt) << "no global shortcuts";
    }
    FakePortalProcess portal{bus, {QStringLiteral("--version"), QStringLiteral("2")}};
    // With --version 2 the fake portal reports version 2, and the registrar passes it on.
    EXPECT_EQ(PortalHotKeyRegistrar::interfaceVersion(bus.connect()), 2u);
}

}  // namespace
}  // namespace spinewise
