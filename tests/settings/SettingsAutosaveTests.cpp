// Saving the settings between the saves at termination: when the autosave
// writes, how writes coalesce, and how the save at termination stays last.
#include "foundation/SerialQueue.hpp"
#include "settings/SettingsAutosave.hpp"
#include "settings/SettingsWriter.hpp"
#include "support/SettingsTestSupport.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;

/// The schedule intervals of the records a store was given, in order, from any thread.
class SaveRecord {
public:
    // Called from whichever thread runs the store's save, so the lock keeps the background writer
    // and the test's reads from touching the vector at the same time.
    void add(const State& state) {
        const std::lock_guard lock(mutex_);
        intervals_.push_back(state.scheduleInterval);
    }
    // Returns a copy taken under the lock, so the caller can inspect it while saves go on.
    std::vector<double> intervals() const {
        const std::lock_guard lock(mutex_);
        return intervals_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<double> intervals_;
};

/// Passes every save on to the settings file and notes it.
class NotingStore final : public SettingsStore {
public:
    // Keeps a reference to the record, which must outlive the store; each user here declares the
    // record before whatever owns the store.
    NotingStore(std::unique_ptr<SettingsStore> file, SaveRecord& saves) : file_(std::move(file)), saves_(saves) {}
    std::optional<State> load() const override { return file_->load(); }
    // Writes the file before noting the save, so any save in the record is already on disk, and a
    // save whose file write throws is never noted.
    void save(const State& state) override {
        file_->save(state);
        saves_.add(state);
    }

private:
    std::unique_ptr<SettingsStore> file_;
    SaveRecord& saves_;
};

/// Preferences over the settings file whose background writes run on a
/// virtual queue of their own, autosaved on virtual time.
class SettingsAutosaveTest : public PreferencesTest {
protected:
    // Builds the chain preferences, writer (background saves on the writes queue), noting store,
    // settings file; writer_ is taken before ownership moves into the environment, so the autosave
    // can be handed the same writer the preferences own.
    SettingsAutosaveTest() {
        auto file = std::make_unique<PreferencesFile>(ApplicationDirectory(dataHome(), alerts), clock);
        auto writer = std::make_unique<SettingsWriter>(std::make_unique<NotingStore>(std::move(file), saves), writes);
        writer_ = writer.get();
        preferences = std::make_unique<Preferences>(PreferencesEnvironment{
            .store = std::move(writer),
            .userDefaults = UserDefaults(userDefaultsFile()),
            .mainScreen = screen,
            .resources = resources,
            .notifications = notifications,
        });
        autosave = std::make_unique<SettingsAutosave>(*preferences, *writer_, main, notifications);
    }

    /// Moves the main queue's time on, then runs the background writes it started.
    void advance(TimeInterval seconds) {
        // The order matters: timers that fire while main advances only queue writes on the writes
        // queue, so runPending must follow for their saves to reach the file before the test
        // looks.
        main.advance(seconds);
        writes.runPending();
    }

    /// The settings file as the next start reads it.
    State stored() const {
        // A fresh reader on the same directory, so the result reflects the bytes on disk and not
        // state held by the preferences; throwing turns a missing or unreadable file into a
        // failure instead of a default State.
        auto stored = PreferencesFile(ApplicationDirectory(dataHome(), alerts), clock).read();
        if (!stored) throw std::runtime_error("no usable settings file");
        return *stored;
    }

    // Two separate virtual queues: main carries the autosave's timers and writes carries the
    // writer's background saves, so a test can let time pass without writing, or write without
    // letting time pass.
    VirtualMainQueue main;
    VirtualMainQueue writes;
    SaveRecord saves;
    // Borrowed from the writer the preferences own; valid only while preferences lives.
    SettingsWriter* writer_ = nullptr;
    std::unique_ptr<Preferences> preferences;
    // Declared last so it is destroyed first, before the preferences and writer it was built on.
    std::unique_ptr<SettingsAutosave> autosave;
};

// One case of the parameterised test: name labels it, change makes one kind of edit, and isStored
// checks that edit in what was read back.
struct SettingChange {
    const char* name;
    std::function<void(Preferences&)> change;
    std::function<bool(const State&)> isStored;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SettingChange& change, std::ostream* out) { *out << change.name; }

class ChangedSetting : public SettingsAutosaveTest, public ::testing::WithParamInterface<SettingChange> {};

TEST_P(ChangedSetting, IsInTheFileOnceTheDelayHasPassedWithoutAnotherChange) {
    GetParam().change(*preferences);
    // At 0.1 s short of the delay nothing is written yet; the next step reaches the delay exactly,
    // and exactly one save follows.
    advance(SettingsAutosave::kDelay - 0.1);
    EXPECT_FALSE(std::filesystem::exists(preferencesFile()));

    advance(0.1);

    EXPECT_TRUE(GetParam().isStored(stored()));
    EXPECT_EQ(saves.intervals().size(), 1U);
}

// The last argument turns each name into the test's suffix, so names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(EachKind, ChangedSetting,
                         ::testing::Values(SettingChange{"calibration",
                                                         [](Preferences& p) { p.setEyeLevelInPercent(0.25); },
                                                         [](const State& s) { return s.eyeLevelInPercent == 0.25; }},
                                           SettingChange{"shortcut",
                                                         [](Preferences& p) {
                                                             p.setKeyCombo(KeyShortcut{38, 0x40000});
                                                         },
                                                         [](const State& s) {
                                                             return s.keyCombo == KeyShortcut{38, 0x40000};
                                                         }},
                                           SettingChange{"mode", [](Preferences& p) { p.setScheduleInterval(0); },
                                                         [](const State& s) { return s.scheduleInterval == 0; }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SettingsAutosaveTest, ChangesWithinTheDelayAreWrittenOnceAfterTheLast) {
    // Each change lands 2 s after the previous one and restarts the wait, so nothing is written
    // along the way; this holds only while kDelay exceeds 2 s. Only the last value, 4, is saved,
    // once, and 60 more seconds add no write.
    preferences->setScheduleInterval(2);
    advance(2);
    preferences->setScheduleInterval(3);
    advance(2);
    preferences->setScheduleInterval(4);
    advance(SettingsAutosave::kDelay - 0.1);
    EXPECT_TRUE(saves.intervals().empty());

    advance(0.1);
    advance(60);

    EXPECT_THAT(saves.intervals(), ElementsAre(4));
    EXPECT_EQ(stored().scheduleInterval, 4);
}

TEST_F(SettingsAutosaveTest, SettingsThatEndAtTheirSavedValuesAreNotWritten) {
    const double loaded = preferences->scheduleInterval();
    // Announces every setting's key without changing any value; none of these announcements may
    // count as a change.
    forEachSetting([&]<auto member>(Setting<member> setting) { preferences->announce({setting.key}); });
    advance(60);
    // Changing and changing back before the delay leaves the values equal to what was loaded, so
    // no write is due.
    preferences->setScheduleInterval(loaded + 1);
    preferences->setScheduleInterval(loaded);
    advance(60);

    EXPECT_TRUE(saves.intervals().empty()) << "announcements and undone changes leave the file alone";
    EXPECT_FALSE(std::filesystem::exists(preferencesFile()));

    // Once loaded + 1 has been saved, setting it again matches the saved value and is skipped.
    preferences->setScheduleInterval(loaded + 1);
    advance(60);
    preferences->setScheduleInterval(loaded + 1);
    advance(60);
    EXPECT_THAT(saves.intervals(), ElementsAre(loaded + 1)) << "the second change repeats what was saved";
}

TEST_F(SettingsAutosaveTest, AHistoryEntryIsWrittenAtOnceWithTheChangesWaitingForTheDelay) {
    preferences->setScheduleInterval(2);
    // An appended entry is written without waiting for the delay, and its record carries the
    // pending interval 2 as well; runPending alone, with no time passing, writes it.
    preferences->appendToHistory({Posture::State::poor, 100});
    writes.runPending();

    EXPECT_THAT(saves.intervals(), ElementsAre(2));
    EXPECT_EQ(stored().history.size(), 1U);
    EXPECT_EQ(stored().history.at(0).start, 100);

    // The delayed save started by the interval change finds nothing left to write.
    advance(60);
    EXPECT_EQ(saves.intervals().size(), 1U) << "the delayed save was already done by the history's";
}

TEST_F(SettingsAutosaveTest, RecordsWaitingForTheWriterAreCoalescedIntoTheNewest) {
    // Three changes and three appends queue records while the writer is idle; when it runs it
    // writes only the newest, which already holds all three history entries.
    for (const double interval : {2.0, 3.0, 4.0}) {
        preferences->setScheduleInterval(interval);
        preferences->appendToHistory({Posture::State::correct, interval});
    }
    writes.runPending();

    EXPECT_THAT(saves.intervals(), ElementsAre(4));
    EXPECT_EQ(stored().history.size(), 3U);
}

TEST_F(SettingsAutosaveTest, TheSaveAtTerminationDropsTheWaitingRecordAndIsTheLastWrite) {
    preferences->appendToHistory({Posture::State::correct, 1});
    preferences->setScheduleInterval(5);
    // The record queued by the append is still waiting when save() writes synchronously, so it is
    // dropped and only this write reaches the store.
    preferences->save();

    // Changes after the save at termination, appended history included, are never written, even
    // after time passes and the writer runs.
    preferences->setScheduleInterval(6);
    preferences->appendToHistory({Posture::State::poor, 2});
    advance(60);

    EXPECT_THAT(saves.intervals(), ElementsAre(5));
    EXPECT_EQ(stored().scheduleInterval, 5);
    EXPECT_EQ(stored().history.size(), 1U);
}

TEST_F(SettingsAutosaveTest, NothingWaitingIsWrittenOnceTheSettingsAreGone) {
    // The append queues a background write; the autosave goes before the preferences that own the
    // writer, and running the queue afterwards must find nothing to write.
    preferences->appendToHistory({Posture::State::correct, 1});
    autosave.reset();
    preferences.reset();

    writes.runPending();

    EXPECT_TRUE(saves.intervals().empty());
    EXPECT_FALSE(std::filesystem::exists(preferencesFile()));
}

/// Holds its first save until released; notes every save and whether two ever overlapped.
class HeldStore final : public SettingsStore {
public:
    explicit HeldStore(SaveRecord& saves) : saves_(saves) {}
    // Starts with no stored state.
    std::optional<State> load() const override { return std::nullopt; }
    // The first save sets held_, wakes waitUntilHeld and blocks until release(); waiting frees the
    // mutex, so a second save entering meanwhile sees saving_ still true and sets overlapped_.
    // Later saves pass straight through.
    void save(const State& state) override {
        std::unique_lock lock(mutex_);
        overlapped_ = overlapped_ || saving_;
        saving_ = true;
        if (std::exchange(first_, false)) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !held_; });
        }
        saves_.add(state);
        saving_ = false;
    }
    // Returns once the first save has begun and is blocked, so the caller knows a background write
    // is under way.
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    bool overlapped() const {
        const std::lock_guard lock(mutex_);
        return overlapped_;
    }

private:
    SaveRecord& saves_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // first_ is consumed by the first save alone, held_ is true while that save is blocked, and
    // saving_ marks a save in progress.
    bool first_ = true;
    bool held_ = false;
    bool saving_ = false;
    bool overlapped_ = false;
};

TEST(SettingsWriter, TheSaveAtTerminationWaitsForTheBackgroundWriteAndComesAfterIt) {
    SaveRecord saves;
    auto store = std::make_unique<HeldStore>(saves);
    auto& held = *store;
    // A real serial queue with its own thread, unlike the virtual queues above, so the save at
    // termination truly races the background write.
    SerialQueue queue("settings-test");
    SettingsWriter writer(std::move(store), queue);
    State state;

    state.scheduleInterval = 1;
    writer.saveInBackground(state);
    // From here the background thread is inside the save of 1, and the save of 2 queues behind it.
    held.waitUntilHeld();
    state.scheduleInterval = 2;
    writer.saveInBackground(state);
    state.scheduleInterval = 3;
    // Runs on its own thread because it must block until the held write of 1 ends; release() then
    // lets both go on.
    std::thread termination([&] { writer.save(state); });
    held.release();
    termination.join();
    // Issued after the save at termination; it must not reach the store.
    state.scheduleInterval = 4;
    writer.saveInBackground(state);
    // An empty task run synchronously drains everything queued before it, so any write of 2 or 4
    // has happened by now.
    queue.sync([] {});

    const auto intervals = saves.intervals();
    // Whether 2 is written depends on whether the save at termination began before the queue
    // reached it, so only the first and last entries are pinned.
    ASSERT_GE(intervals.size(), 2U);
    EXPECT_EQ(intervals.front(), 1);
    EXPECT_EQ(intervals.back(), 3);
    EXPECT_FALSE(held.overlapped());
}

}  // namespace
}  // namespace spinewise::testing
