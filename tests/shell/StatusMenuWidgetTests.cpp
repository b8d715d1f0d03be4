// The status menu's items made into a QMenu.
#include "shell/StatusMenuWidget.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;

// Six top-level items, of which the separator counts as an action, so "Audio Notification" lands
// at index 3 and "Sofa" at index 5. The two items without `.enabled = true` are the ones the tests
// expect disabled.
std::vector<StatusMenuItem> sampleItems() {
    StatusMenuItem on{
        .title = "On", .action = StatusMenuAction::turnOnAudioNotification, .enabled = true, .checked = true};
    StatusMenuItem off{.title = "Off", .action = StatusMenuAction::turnOffAudioNotification, .enabled = true};
    return {
        {.title = "Interval - Every 1 minute"},
        {.title = "Next at 06:14:20 in 30 sec", .isAlternate = true},
        StatusMenuItem::separator(),
        {.title = "Audio Notification", .enabled = true, .submenu = {on, off}},
        {.title = "Preferences...",
         .action = StatusMenuAction::showPreferencesWindow,
         .enabled = true,
         .shortcut = QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma))},
        {.title = "Sofa", .action = StatusMenuAction::applyPreset, .enabled = true, .tag = 1},
    };
}

/// "title|enabled|checked|keys|visible" for each action; "---" for a separator.
std::vector<std::string> describe(const QMenu& menu) {
    // Builds one line per action, for example "Preferences...|enabled|Ctrl+,". An item with no
    // shortcut still gets the empty keys field, so it reads "Sofa|enabled|".
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.emplace_back("---");
            continue;
        }
        // "|checked" is added only when checked and "|hidden" only when invisible, so a plain
        // visible, unchecked item ends at its keys field.
        lines.push_back(action->text().toStdString() + (action->isEnabled() ? "|enabled" : "|disabled") +
                        (action->isChecked() ? "|checked" : "") + "|" + action->shortcut().toString().toStdString() +
                        (action->isVisible() ? "" : "|hidden"));
    }
    return lines;
}

TEST(StatusMenuWidgetTest, MirrorsTheItemsAndHidesTheAlternateUnlessAltIsHeld) {
    // Alt is not held here, so the alternate title is expected hidden and its primary shown. The
    // handler ignores every choice.
    StatusMenuWidget widget(sampleItems(), false, [](StatusMenuAction, int) {});
    // takeMenu hands over an owning pointer. The last test resets it to destroy the menu while the
    // widget lives on.
    const auto menu = widget.takeMenu();

    EXPECT_THAT(describe(*menu),
                ElementsAre("Interval - Every 1 minute|disabled|", "Next at 06:14:20 in 30 sec|disabled||hidden", "---",
                            "Audio Notification|enabled|", "Preferences...|enabled|Ctrl+,", "Sofa|enabled|"));
    // The submenu hangs off the fourth action, because the separator takes index 2.
    const QMenu* audio = menu->actions().at(3)->menu();
    ASSERT_NE(audio, nullptr);
    EXPECT_THAT(describe(*audio), ElementsAre("On|enabled|checked|", "Off|enabled|"));

    // Passing true swaps which of the two actions is visible on the menu already built, with no
    // rebuild.
    StatusMenuWidget::showAlternate(widget.primaryAction(), widget.alternateAction(), true);
    EXPECT_FALSE(menu->actions().at(0)->isVisible());
    EXPECT_TRUE(menu->actions().at(1)->isVisible());
}

TEST(StatusMenuWidgetTest, BuiltWithAltHeldShowsTheAlternate) {
    // Built with Alt held, the alternate starts visible and the primary hidden, with no call to
    // showAlternate needed.
    StatusMenuWidget widget(sampleItems(), true, [](StatusMenuAction, int) {});
    const auto menu = widget.takeMenu();
    EXPECT_FALSE(menu->actions().at(0)->isVisible());
    EXPECT_TRUE(menu->actions().at(1)->isVisible());
}

TEST(StatusMenuWidgetTest, ChoosingAnItemCallsTheHandlerWithItsActionAndTag) {
    std::vector<std::pair<StatusMenuAction, int>> chosen;
    auto menu = StatusMenuWidget(sampleItems(), false, [&chosen](StatusMenuAction action, int tag) {
                    chosen.emplace_back(action, tag);
                }).takeMenu();

    // "Sofa" carries tag 1. "Off" in the submenu has no tag, so the handler gets 0 for it.
    menu->actions().at(5)->trigger();
    menu->actions().at(3)->menu()->actions().at(1)->trigger();
    menu->actions().at(0)->trigger();  // disabled and without action: nothing

    // Only the two enabled items with actions reach the handler, in the order they were triggered.
    EXPECT_THAT(chosen, ElementsAre(std::pair{StatusMenuAction::applyPreset, 1},
                                    std::pair{StatusMenuAction::turnOffAudioNotification, 0}));
}

TEST(StatusMenuWidgetTest, PresetsOnDemandAreAddedOnceWhenTheirSubmenuIsAboutToShow) {
    std::vector<PresetRange> asked;
    std::vector<std::pair<StatusMenuAction, int>> chosen;
    // A range wider than two entries yields a nested "Inner" item for its first two entries;
    // otherwise it yields one preset per index. For example, {20, 30} gives Inner with {20, 2},
    // and {20, 2} gives P20 and P21 with tags 20 and 21.
    const auto source = [&asked](PresetRange range) {
        asked.push_back(range);
        if (range.count > 2)
            return std::vector<StatusMenuItem>{
                {.title = "Inner", .enabled = true, .presetsOnDemand = PresetRange{range.first, 2}}};
        std::vector<StatusMenuItem> items;
        for (auto index = range.first; index < range.first + range.count; ++index)
            items.push_back({.title = "P" + std::to_string(index),
                             .action = StatusMenuAction::applyPreset,
                             .enabled = true,
                             .tag = static_cast<int>(index)});
        return items;
    };
    // The fourth argument is the source that fills submenus marked with presetsOnDemand.
    auto menu = StatusMenuWidget(
                    {{.title = "More Presets", .enabled = true, .presetsOnDemand = PresetRange{20, 30}}}, false,
                    [&chosen](StatusMenuAction action, int tag) { chosen.emplace_back(action, tag); }, source)
                    .takeMenu();

    QMenu* more = menu->actions().at(0)->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isEmpty()) << "nothing is built before the submenu opens";
    EXPECT_TRUE(asked.empty());

    emit more->aboutToShow();
    // The second aboutToShow must not refill: the submenu still shows one "Inner" and the source
    // is asked only once for {20, 30}.
    emit more->aboutToShow();
    ASSERT_THAT(describe(*more), ElementsAre("Inner|enabled|"));
    QMenu* inner = more->actions().at(0)->menu();
    ASSERT_NE(inner, nullptr);
    emit inner->aboutToShow();
    EXPECT_THAT(describe(*inner), ElementsAre("P20|enabled|", "P21|enabled|"));
    // Exactly one request per submenu opened, in opening order.
    EXPECT_EQ(asked, (std::vector<PresetRange>{{20, 30}, {20, 2}}));

    // P21's tag 21 comes from the index the source used.
    inner->actions().at(1)->trigger();
    EXPECT_THAT(chosen, ElementsAre(std::pair{StatusMenuAction::applyPreset, 21}));
}

TEST(StatusMenuWidgetTest, TheActionPointersLetGoWhenTheMenuGoes) {
    StatusMenuWidget widget(sampleItems(), false, [](StatusMenuAction, int) {});
    // Destroying the taken menu deletes its actions. The accessors then report null rather than
    // dangling pointers.
    widget.takeMenu().reset();
    EXPECT_TRUE(widget.primaryAction().isNull());
    EXPECT_TRUE(widget.alternateAction().isNull());
}

}  // namespace
}  // namespace spinewise::testing
