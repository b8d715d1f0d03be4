// The status item where a StatusNotifierItem host draws the menu: on a private
// session bus with a fake watcher that says a host registered, Qt's status
// icon registers with the watcher and exports the item's menu over DBusMenu.
// The test plays the host: it reads the menu's layout, asks for submenus as
// they open and clicks entries, as a panel does.
#include "support/ReportingProcess.hpp"

#include "platform/StatusNotifierHost.hpp"
#include "shell/StatusItem.hpp"
#include "shell/StatusMenus.hpp"
#include "support/VirtualMainQueue.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;

// A real-time bound in milliseconds for each D-Bus reply and each wait. call returns an empty
// message when it runs out.
constexpr int kPatienceMs = 5000;
// The DBusMenu interface through which the test calls AboutToShow, GetLayout and Event, as a host
// would.
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

/// The menu's entries from the model, its choices recorded, its openings and
/// closings too.
class ModelDatasource final : public StatusItemDatasource {
public:
    // The callbacks read `state` at call time, so tests may change it between openings and the
    // next layout shows the change.
    explicit ModelDatasource(Queue& queue)
        : menus({
                    .items = [this] { return statusMenuItems(state); },
                    .presetSubmenu = [this](PresetRange range) { return presetSubmenuItems(range, state.presets); },
                    .isAlternateKeyHeld = [] { return false; },
                    .perform = [this](StatusMenuAction action, int tag) { chosen.emplace_back(action, tag); },
                    .openChanged = [this](bool open) { openings.push_back(open); },
                },
                queue) {
        // A running, scheduled one-minute interval. The first test's expected entries, "Interval -
        // Every 1 minute" and "Pause", assume these values.
        state.interval = {.mode = MonitorMode::scheduled, .isRunning = true, .scheduleInterval = 1};
        state.checkPostureShortcut = QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_P));
        // Twenty-two presets, each named from its index plus one, so index 21 is "Preset 22". The
        // first test expects twenty inline and the rest under "More Presets".
        state.presets = {22, [](std::size_t index) { return "Preset " + std::to_string(index + 1); }};
    }

    // Pop-up menus and the exported host menu come from the same StatusMenus, so both follow
    // `state`.
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem&) override { return menus.popUpMenu(); }
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem&) override { return menus.hostMenu(); }
    QImage imageForStatusItem(StatusItem&) override {
        QImage image(StatusItem::kImageSize, StatusItem::kImageSize, QImage::Format_RGBA8888);
        image.fill(Qt::darkGray);
        return image;
    }
    QString toolTipForStatusItem(StatusItem&) override { return QStringLiteral("Standing by"); }

    StatusMenuState state;
    StatusMenus menus;
    std::vector<std::pair<StatusMenuAction, int>> chosen;
    std::vector<bool> openings;
};

/// One entry of a DBusMenu layout and the entries under it.
struct LayoutNode {
    int id = 0;
    QVariantMap properties;
    std::vector<LayoutNode> children;
};

// Reads the structure of id, properties and an array of variants. Each variant wraps a child
// structure that is unwrapped and read recursively. The begin and end calls must pair in this
// order, or the argument is left misaligned for the caller.
LayoutNode readLayout(const QDBusArgument& argument) {
    LayoutNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.push_back(readLayout(qvariant_cast<QDBusArgument>(child.variant())));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

/// "label|disabled|checked|keys|submenu" for each visible entry, "---" for a separator.
std::vector<std::string> entries(const LayoutNode& menu) {
    std::vector<std::string> lines;
    for (const auto& child : menu.children) {
        const auto& properties = child.properties;
        if (!properties.value(QStringLiteral("visible"), true).toBool()) continue;
        if (properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator")) {
            lines.emplace_back("---");
            continue;
        }
        std::string line = properties.value(QStringLiteral("label")).toString().toStdString();
        if (!properties.value(QStringLiteral("enabled"), true).toBool()) line += "|disabled";
        // Only entries whose toggle-type is "checkmark" get a mark, with toggle-state 1 read as
        // checked. Any other entry gets no mark, as "Off" shows.
        if (properties.value(QStringLiteral("toggle-type")).toString() == QStringLiteral("checkmark")) {
            line += properties.value(QStringLiteral("toggle-state")).toInt() == 1 ? "|checked" : "|unchecked";
        }
        if (properties.contains(QStringLiteral("shortcut"))) {
            QList<QStringList> keys;
            // The shortcut is a list of key-name lists. Each list is joined with '+', so
            // {"Control", "Alt", "P"} gives "Control+Alt+P".
            qvariant_cast<QDBusArgument>(properties.value(QStringLiteral("shortcut"))) >> keys;
            for (const auto& combination : keys) line += "|" + combination.join(QLatin1Char('+')).toStdString();
        }
        if (properties.value(QStringLiteral("children-display")).toString() == QStringLiteral("submenu")) {
            line += "|submenu";
        }
        lines.push_back(line);
    }
    return lines;
}

// Searches only direct children and returns the first match, or nullptr.
const LayoutNode* entryLabelled(const LayoutNode& menu, const QString& label) {
    for (const auto& child : menu.children) {
        if (child.properties.value(QStringLiteral("label")).toString() == label) return &child;
    }
    return nullptr;
}

class StatusNotifierMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake watcher must already report a host, or the item would not export its menu over
        // the bus.
        ASSERT_TRUE(isStatusNotifierHostRegistered(QDBusConnection::sessionBus()));
        item.show();
        // The watcher's "registered" line has three fields. The second is the bus service the item
        // registered from, which every later call is sent to.
        const auto registered = watcher.waitForLine(QStringLiteral("registered"));
        ASSERT_TRUE(registered.has_value()) << "the item registers with the watcher";
        ASSERT_EQ(registered->size(), 3);
        itemService = registered->at(1);
        // Properties.Get returns the menu's object path wrapped in a variant, unwrapped below.
        const QDBusMessage menuProperty = call(
            QDBusMessage::createMethodCall(itemService, QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu"));
        ASSERT_EQ(menuProperty.type(), QDBusMessage::ReplyMessage) << menuProperty.errorMessage().toStdString();
        menuPath =
            qvariant_cast<QDBusObjectPath>(menuProperty.arguments().at(0).value<QDBusVariant>().variant()).path();
        ASSERT_NE(item.hostMenu(), nullptr);
    }
    void TearDown() override { item.hide(); }

    /// The reply to `message`, awaited while the event loop serves the item.
    static QDBusMessage call(const QDBusMessage& message) {
        // Waiting with qWaitFor keeps processing events, so the item in this same process can
        // answer. On timeout, the default message fails the callers' reply-type checks.
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
        if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, kPatienceMs)) return {};
        return pending.reply();
    }
    QDBusMessage menuCall(const QString& method, const QVariantList& arguments) const {
        auto message = QDBusMessage::createMethodCall(itemService, menuPath, kMenuInterface, method);
        message.setArguments(arguments);
        return call(message);
    }

    /// What a host does as the (sub)menu `id` opens: AboutToShow, then GetLayout.
    LayoutNode open(int id) {
        menuCall(QStringLiteral("AboutToShow"), {id});
        const QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {id, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() != 2) return {};
        return readLayout(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
    }
    void event(int id, const QString& name) {
        // Event takes id, event name, a data variant and a timestamp. 0U makes the timestamp
        // marshal as an unsigned integer.
        menuCall(QStringLiteral("Event"), {id, name, QVariant::fromValue(QDBusVariant(QString())), 0U});
    }
    /// Clicks the entry and waits until the item has heard of it.
    void click(const LayoutNode& entry) {
        // The click is handled asynchronously. The wait ends once `chosen` grows past its size
        // before the event.
        const auto before = datasource->chosen.size();
        event(entry.id, QStringLiteral("clicked"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return datasource->chosen.size() > before; }, kPatienceMs));
    }

    // Members are initialized in declaration order: the watcher runs before the item is built, and
    // the queue exists before the datasource that uses it.
    ReportingProcess watcher{QStringLiteral(FAKE_STATUS_NOTIFIER_WATCHER), {}};
    VirtualMainQueue queue;
    std::shared_ptr<ModelDatasource> datasource = std::make_shared<ModelDatasource>(queue);
    StatusItem item{datasource, [] { return true; },
                    [] { return isStatusNotifierHostRegistered(QDBusConnection::sessionBus()); }};
    QString itemService;
    QString menuPath;
};

TEST_F(StatusNotifierMenuTest, TheHostReadsTheModelsEntriesAsTheMenuOpensAndAClickRunsTheAction) {
    auto menu = open(0);
    // Titles "Preset 1" to "Preset 20", the presets the host finds inline.
    const std::vector<std::string> presets = [] {
        std::vector<std::string> titles;
        for (int index = 1; index <= 20; ++index) titles.push_back("Preset " + std::to_string(index));
        return titles;
    }();
    auto expected = std::vector<std::string>{"Interval - Every 1 minute|disabled",
                                             "---",
                                             "Check Posture|Control+Alt+P",
                                             "Pause",
                                             "Pause for 30 minutes",
                                             "Pause for 1 hour",
                                             "Pause until tomorrow",
                                             "---",
                                             "Audio Notification|submenu",
                                             "Preferences...",
                                             "---",
                                             "Presets|disabled"};
    expected.insert(expected.end(), presets.begin(), presets.end());
    expected.insert(expected.end(), {"More Presets|submenu", "---", "About", "Quit"});
    EXPECT_EQ(entries(menu), expected);
    // The host's AboutToShow and GetLayout counted as one opening.
    EXPECT_THAT(datasource->openings, ElementsAre(true));

    const LayoutNode* audio = entryLabelled(menu, QStringLiteral("Audio Notification"));
    ASSERT_NE(audio, nullptr);
    // Depth -1 brought the submenu's children in the same layout, with no separate opening.
    EXPECT_THAT(entries(*audio), ElementsAre("On|checked", "Off"));

    const LayoutNode* pause = entryLabelled(menu, QStringLiteral("Pause"));
    ASSERT_NE(pause, nullptr);
    click(*pause);
    EXPECT_THAT(datasource->chosen, ElementsAre(std::pair(StatusMenuAction::pause, 0)));
    event(0, QStringLiteral("closed"));
    // The "closed" event on the root arrives asynchronously, so the test waits for the second
    // openings entry.
    EXPECT_TRUE(QTest::qWaitFor([this] { return datasource->openings.size() == 2; }, kPatienceMs));
    EXPECT_THAT(datasource->openings, ElementsAre(true, false)) << "the host's closing ends the menu's open state";

    // Paused now: the next opening reads the state of that moment.
    datasource->state.interval.isRunning = false;
    datasource->state.playNotificationSound = false;
    menu = open(0);
    EXPECT_EQ(entryLabelled(menu, QStringLiteral("Pause")), nullptr);
    const LayoutNode* resume = entryLabelled(menu, QStringLiteral("Resume"));
    ASSERT_NE(resume, nullptr);
    EXPECT_THAT(entries(*entryLabelled(menu, QStringLiteral("Audio Notification"))), ElementsAre("On", "Off|checked"));
    click(*resume);
    EXPECT_EQ(datasource->chosen.back(), std::pair(StatusMenuAction::resume, 0));
}

TEST_F(StatusNotifierMenuTest, FurtherPresetsAreReadWhenTheirSubmenuOpens) {
    const auto menu = open(0);
    const LayoutNode* more = entryLabelled(menu, QStringLiteral("More Presets"));
    ASSERT_NE(more, nullptr);
    // The layout carries no children for this submenu until the host opens it.
    EXPECT_TRUE(more->children.empty()) << "filled only as it opens";

    const auto submenu = open(more->id);
    EXPECT_THAT(entries(submenu), ElementsAre("Preset 21", "Preset 22"));
    // The second child is "Preset 22", whose index, and therefore its tag, is 21.
    click(submenu.children.at(1));
    EXPECT_THAT(datasource->chosen, ElementsAre(std::pair(StatusMenuAction::applyPreset, 21)));
}

TEST_F(StatusNotifierMenuTest, AHostThatNeverSaysTheMenuClosedHoldsItOpenForAMinuteAtMost) {
    open(0);
    // One virtual step short of the patience, so the menu still counts as open.
    queue.advance(StatusMenus::kHostMenuPatience - 1);
    EXPECT_THAT(datasource->openings, ElementsAre(true));
    open(0);  // opened again: the minute starts over
    queue.advance(StatusMenus::kHostMenuPatience - 1);
    EXPECT_THAT(datasource->openings, ElementsAre(true));
    // This completes a full patience since the second opening, not the first, so the close is
    // reported only now.
    queue.advance(1);
    EXPECT_THAT(datasource->openings, ElementsAre(true, false));
}

}  // namespace
}  // namespace spinewise::testing
