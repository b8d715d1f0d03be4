/*
 * Tests the presets popover: the rounded title a saved level gets, the list it shows, and its
 * Save, Apply, Delete and Rename buttons acting on the Presets store. Each test starts from a
 * store of three presets and an open popover. Results are checked both in the list's rows and by
 * loading a second Presets from the same folder, so every change must have reached the file. The
 * popover also marks the rows whose level equals the one in force, and renaming goes through the
 * list's own title editor.
 */
#include "windows/calibration/PresetsPopover.hpp"

#include "foundation/ResourceBundle.hpp"
#include "settings/Presets.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualClock.hpp"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;
using testing::FakeMainScreen;
using ::testing::IsEmpty;
using testing::LogRecorder;
using testing::RecordingAlerts;
using testing::TemporaryDirectory;

// Levels are fractions and titles whole percentages, with ties going to the even number: 0.125 is
// 12.5% and gives 12, 0.375 is 37.5% and gives 38, 0.505 gives 50 and 0.515 gives 52.
TEST(PresetTitleTest, RoundsTheLevelInPercentToAWholeNumberHalvesToEven) {
    const struct {
        double level;
        const char* title;
    } cases[] = {
        {0.5, "50% baseline"},   {0.505, "50% baseline"}, {0.515, "52% baseline"},  {0.125, "12% baseline"},
        {0.375, "38% baseline"}, {0.004, "0% baseline"},  {0.995, "100% baseline"}, {0.4567, "46% baseline"},
    };
    for (const auto& [level, title] : cases) EXPECT_EQ(PresetsViewController::titleFor(level), title) << level;
}

/// The popover over settings and presets kept under a test home; the store
/// holds Desk (0.45), Sofa (0.3) and Standing (0.62) when the popover opens.
class PresetsPopoverTest : public ::testing::Test {
protected:
    // The store is filled before show(), since the popover reads the list when it opens.
    PresetsPopoverTest() {
        store.setPresets({std::make_shared<Preset>("Desk", 0.45), std::make_shared<Preset>("Sofa", 0.3),
                          std::make_shared<Preset>("Standing", 0.62)});
        popover.show();
    }

    /// What a fresh start would read from the presets file.
    std::vector<std::string> storedPresets() const {
        // A second Presets over the same directory sees only what was written, not the first
        // store's memory.
        const Presets restarted(directory(), clock);
        std::vector<std::string> descriptions;
        for (const auto& preset : restarted.presets()) descriptions.push_back(preset->description());
        return descriptions;
    }
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (int row = 0; row < popover.list().count(); ++row)
            titles.push_back(popover.list().item(row)->text().toStdString());
        return titles;
    }
    // Clears first, so only the given rows end up selected.
    void select(std::initializer_list<int> rows) {
        popover.list().clearSelection();
        for (const int row : rows) popover.list().item(row)->setSelected(true);
    }
    void click(QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

    // Builds a new handle on the same data folder on each call, so the fixture's store and a
    // restarted one read the same file.
    ApplicationDirectory directory() const { return ApplicationDirectory(home.path() / "data", alerts); }

    TemporaryDirectory home;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualClock clock{800'000'000};
    NotificationCenter notifications;
    Preferences preferences{
        testing::preferencesEnvironmentIn(home.path(), alerts, screen, resources, clock, notifications)};
    Presets store{directory(), clock};
    // Collects the log lines that Apply's message is checked against.
    LogRecorder log;
    // Declared last because it takes the store and the preferences, which must already be built;
    // nullptr gives it no parent widget.
    PresetsPopover popover{store, preferences, nullptr};
};

TEST_F(PresetsPopoverTest, ShowsTheStoresListAfreshEachTimeItOpens) {
    EXPECT_THAT(shownTitles(), ElementsAre("Desk", "Sofa", "Standing"));

    // Hiding and showing again is what makes the popover read the store's new list.
    popover.hide();
    store.setPresets({std::make_shared<Preset>("Elsewhere", 0.5)});
    popover.show();

    EXPECT_THAT(shownTitles(), ElementsAre("Elsewhere"));
}

TEST_F(PresetsPopoverTest, SavingAddsThePreciseCurrentLevelUnderItsRoundedTitleAndStoresTheList) {
    // 0.004 shows as 0% but is stored unrounded; the two saves at 0.5 below show that equal levels
    // and equal titles are both kept as separate rows.
    preferences.setEyeLevelInPercent(0.004);
    click(popover.saveButton());
    preferences.setEyeLevelInPercent(0.5);
    click(popover.saveButton());
    click(popover.saveButton());

    EXPECT_THAT(shownTitles(), ElementsAre("Desk", "Sofa", "Standing", "0% baseline", "50% baseline", "50% baseline"));
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)",
                                             "Preset(title: Sofa, eyeLevelInPercent: 0.3)",
                                             "Preset(title: Standing, eyeLevelInPercent: 0.62)",
                                             "Preset(title: 0% baseline, eyeLevelInPercent: 0.004)",
                                             "Preset(title: 50% baseline, eyeLevelInPercent: 0.5)",
                                             "Preset(title: 50% baseline, eyeLevelInPercent: 0.5)"));
}

TEST_F(PresetsPopoverTest, ApplyingSetsTheLowestSelectedRowsLevelAndSaysSo) {
    // Rows 0 and 2 are Desk at 0.45 and Standing at 0.62; row 2, the lower of the two in the list,
    // wins, so the level becomes 0.62.
    select({0, 2});
    click(popover.applyButton());

    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.62);
    // The message gives the level as a percentage with one decimal.
    EXPECT_THAT(log.lines(), ElementsAre("Set eye level to: 62.0%"));
    // Applying leaves the popup open.
    EXPECT_TRUE(popover.isVisible());

    select({1});
    click(popover.applyButton());
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.3);
    EXPECT_EQ(log.lines().back(), "Set eye level to: 30.0%");
}

TEST_F(PresetsPopoverTest, ApplyingWithoutASelectionDoesNothing) {
    const double before = preferences.eyeLevelInPercent();

    // With no row selected the level stays as it was and nothing is logged.
    click(popover.applyButton());

    EXPECT_EQ(preferences.eyeLevelInPercent(), before);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(PresetsPopoverTest, DeletingRemovesTheSelectedRowsAndStoresWhatIsLeft) {
    // Removes Desk and Standing together, leaving only Sofa.
    select({0, 2});
    click(popover.deleteButton());

    EXPECT_THAT(shownTitles(), ElementsAre("Sofa"));
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Sofa, eyeLevelInPercent: 0.3)"));

    click(popover.deleteButton());  // nothing selected: nothing removed
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Sofa, eyeLevelInPercent: 0.3)"));

    select({0});
    click(popover.deleteButton());
    EXPECT_THAT(shownTitles(), IsEmpty());
    EXPECT_THAT(storedPresets(), IsEmpty()) << "an empty list is stored as such, not replaced by the first-run presets";
}

TEST_F(PresetsPopoverTest, MarksThePresetsWhoseEyeLevelIsTheOneInForceAsItChanges) {
    // Collects every row the popover marks as holding the level in force.
    const auto marked = [this] {
        std::vector<int> rows;
        for (int row = 0; row < popover.list().count(); ++row)
            if (popover.isMarkedInForce(row)) rows.push_back(row);
        return rows;
    };
    // Two presets share 0.3, so more than one row may be marked.
    store.setPresets({std::make_shared<Preset>("Desk", 0.45), std::make_shared<Preset>("Sofa", 0.3),
                      std::make_shared<Preset>("Couch", 0.3)});
    preferences.setEyeLevelInPercent(0.3);
    // Reopens so the list is rebuilt from the new store.
    popover.hide();
    popover.show();
    EXPECT_THAT(marked(), ElementsAre(1, 2)) << "every preset of that level";

    // Levels are compared exactly, so 0.3000001 marks neither 0.3 row; the marks follow this
    // change without the popover being reopened.
    preferences.setEyeLevelInPercent(0.3000001);
    EXPECT_THAT(marked(), IsEmpty()) << "equal means equal";

    select({0});
    // Applying Desk sets the level to 0.45, so Desk alone is marked.
    click(popover.applyButton());
    EXPECT_THAT(marked(), ElementsAre(0));

    // Save appends row 3 at 0.45, the level in force, so it is marked as well.
    click(popover.saveButton());
    EXPECT_THAT(marked(), ElementsAre(0, 3)) << "a preset saved now holds the level in force";
}

class PresetRenameTest : public PresetsPopoverTest {
protected:
    /// Opens the title of `row` for editing, as the Rename button does, and types `title` over it.
    QLineEdit& typeTitle(int row, const char* title) {
        // Rename acts on the current row, so that row is made current first.
        popover.list().setCurrentRow(row);
        click(popover.renameButton());
        QLineEdit* editor = nullptr;
        // Takes the visible line edit among the list's children, since hidden editors may be left
        // over from earlier edits.
        for (QLineEdit* open : popover.list().findChildren<QLineEdit*>())
            if (open->isVisible()) editor = open;
        // Throws because the reference returned must refer to an editor.
        if (!editor) throw std::runtime_error("no title editor opened");
        // Selecting the old title makes the typed text replace it.
        editor->selectAll();
        QTest::keyClicks(editor, title);
        return *editor;
    }
    /// Enter in the editor; the view takes the title once the key is handled.
    static void commit(QLineEdit& editor) {
        QTest::keyClick(&editor, Qt::Key_Return);
        // Lets the view handle the commit that follows the key before the test reads the list.
        QCoreApplication::processEvents();
    }
};

TEST_F(PresetRenameTest, EnterKeepsTheNewTitleInTheStoreAndItsFile) {
    // Sofa at 0.3 is then the marked row, which the rename must not lose.
    preferences.setEyeLevelInPercent(0.3);
    commit(typeTitle(1, "standing desk"));

    EXPECT_THAT(shownTitles(), ElementsAre("Desk", "standing desk", "Standing"));
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)",
                                             "Preset(title: standing desk, eyeLevelInPercent: 0.3)",
                                             "Preset(title: Standing, eyeLevelInPercent: 0.62)"));
    EXPECT_TRUE(popover.isMarkedInForce(1)) << "a renamed preset keeps its mark";
    EXPECT_TRUE(popover.isVisible());
}

TEST_F(PresetRenameTest, EscKeepsTheOldTitleAndThePopupOpen) {
    // Esc goes to the editor, which cancels the edit without closing the popup or touching the
    // store.
    QTest::keyClick(&typeTitle(0, "Kitchen"), Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_THAT(shownTitles(), ElementsAre("Desk", "Sofa", "Standing"));
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)",
                                             "Preset(title: Sofa, eyeLevelInPercent: 0.3)",
                                             "Preset(title: Standing, eyeLevelInPercent: 0.62)"));
    EXPECT_TRUE(popover.isVisible()) << "Esc in the title leaves the popup open";
}

TEST_F(PresetRenameTest, TitlesAreTrimmedAndAnEmptyOneKeepsTheOld) {
    // "  Couch  " is stored as "Couch"; "   " trims to nothing, so Sofa keeps its title.
    commit(typeTitle(0, "  Couch  "));
    commit(typeTitle(1, "   "));

    EXPECT_THAT(shownTitles(), ElementsAre("Couch", "Sofa", "Standing"));
    EXPECT_THAT(storedPresets(), ElementsAre("Preset(title: Couch, eyeLevelInPercent: 0.45)",
                                             "Preset(title: Sofa, eyeLevelInPercent: 0.3)",
                                             "Preset(title: Standing, eyeLevelInPercent: 0.62)"));
}

}  // namespace
}  // namespace spinewise
