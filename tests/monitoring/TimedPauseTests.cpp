// The timed pause on virtual time: it ends at its end and not before, also
// when the computer sleeps through it; it is taken up again from the user
// defaults only while its end is ahead; a new end or a cancel replaces it.
#include "monitoring/TimedPause.hpp"

#include "support/CommonTestSupport.hpp"

#include "foundation/Log.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The virtual time at which every test's clock starts.
constexpr TimeInterval kStart = 800'000'000;

/// The clock of `base` moved on by the seconds the computer slept.
class WallClock final : public Clock {
public:
    // The base clock is held by reference, so it must outlive this one.
    explicit WallClock(const Clock& base) : base_(base) {}
    // Sleeping raises only `slept`, so wall time moves on while no delayed task on the base clock
    // comes due.
    TimeInterval now() const override { return base_.now() + slept; }
    TimeInterval slept = 0;

private:
    const Clock& base_;
};

/// The main queue as it runs on a computer that sleeps: its delays stand
/// still while it sleeps, the wall clock it reads goes on.
class SleepingQueue final : public Queue {
public:
    // Tasks and delays go to the awake queue, so a delay counts only awake seconds. Only clock()
    // reports wall time.
    void async(Task task) override { awake.async(std::move(task)); }
    DelayedTask asyncAfter(TimeInterval delay, Task task) override { return awake.asyncAfter(delay, std::move(task)); }
    bool isCurrent() const override { return awake.isCurrent(); }
    const Clock& clock() const override { return wall; }

    // This mimics a suspended computer: wall time jumps ahead, and the pending timers resume
    // afterwards with their remaining delays unchanged.
    void sleep(TimeInterval seconds) { wall.slept += seconds; }

    VirtualMainQueue awake{kStart};
    // `wall` is declared after `awake` because it binds to `awake`'s clock when it is constructed.
    WallClock wall{awake.clock()};
};

class TimedPauseTest : public ::testing::Test {
protected:
    TimeInterval now() const { return queue.clock().now(); }
    std::optional<double> stored() const { return defaults.number(kPausedUntilKey); }

    TemporaryDirectory home;
    UserDefaults defaults{home.path() / "config" / "user-defaults.json"};
    SleepingQueue queue;
    std::vector<TimeInterval> endings;
    // The pause is declared last so the queue and defaults it uses already exist. Its callback
    // records the wall time of each ending.
    TimedPause pause{queue, defaults, [this] { endings.push_back(now()); }};
};

// Half a second before the end nothing happens. At the end it fires exactly once and clears both
// its own end and the stored one, and an hour later there is still only one ending.
TEST_F(TimedPauseTest, EndsAtItsEndAndNotBeforeAndForgetsTheStoredEnd) {
    pause.pauseUntil(kStart + 1800);
    EXPECT_EQ(stored(), kStart + 1800);

    queue.awake.advance(1799.5);
    EXPECT_TRUE(endings.empty());
    EXPECT_EQ(pause.end(), kStart + 1800);

    queue.awake.advance(0.5);
    EXPECT_THAT(endings, ElementsAre(kStart + 1800));
    EXPECT_EQ(pause.end(), std::nullopt);
    EXPECT_EQ(stored(), std::nullopt);

    queue.awake.advance(3600);
    EXPECT_EQ(endings.size(), 1U);
}

// The pause ends 1800 s ahead. The computer is awake for 600 s and then sleeps 7200 s, so the wall
// clock is past the end while 1200 awake seconds remain on the timer. A wake check ends the pause
// at `woken`. Without one, the next step of at most kLongestStep ends it at woken + kLongestStep.
TEST_F(TimedPauseTest, ASleepThroughTheEndEndsItOnWakingOrAtTheLatestOneStepLater) {
    for (const bool wakeSignal : {true, false}) {
        SCOPED_TRACE(wakeSignal ? "with a wake signal" : "without one");
        endings.clear();
        const TimeInterval end = now() + 1800;
        pause.pauseUntil(end);
        queue.awake.advance(600);
        queue.sleep(7200);  // the lid is closed for two hours
        const TimeInterval woken = now();

        if (wakeSignal) {
            pause.check();
        } else {
            queue.awake.advance(TimedPause::kLongestStep - 1);
            EXPECT_TRUE(endings.empty());
            queue.awake.advance(1);
        }
        EXPECT_THAT(endings, ElementsAre(wakeSignal ? woken : woken + TimedPause::kLongestStep));
        EXPECT_EQ(stored(), std::nullopt);
    }
}

// Sleeping 1200 of 3600 s ends nothing on waking. The end still comes at kStart+3600, after 2400
// more awake seconds, not after the 3600 that remained before the sleep.
TEST_F(TimedPauseTest, AWakeBeforeTheEndChangesNothing) {
    pause.pauseUntil(kStart + 3600);
    queue.sleep(1200);
    pause.check();
    EXPECT_TRUE(endings.empty());
    queue.awake.advance(2399);
    EXPECT_TRUE(endings.empty());
    queue.awake.advance(1);
    EXPECT_THAT(endings, ElementsAre(kStart + 3600));
}

// An end is restored only when it lies more than 0 and at most kLongestPause ahead. An end exactly
// now, a past end, a text value, a missing key and an unparseable file all give no pause. Every
// case leaves nothing stored, whether the pause ran out or was dropped.
TEST_F(TimedPauseTest, AStoredEndIsTakenUpOnlyWhileItIsAheadAndNoFurtherThanTheLongestPause) {
    const auto storedFile = home.path() / "config" / "user-defaults.json";
    const struct {
        const char* name;
        /// The stored end, this far from now; or else the file's text.
        std::optional<TimeInterval> ahead;
        const char* file;
        bool restored;
    } cases[] = {
        {"half an hour ahead", 1800, nullptr, true},
        {"a day and an hour ahead", TimedPause::kLongestPause, nullptr, true},
        {"beyond the longest pause", TimedPause::kLongestPause + 1, nullptr, false},
        {"the end is now", 0, nullptr, false},
        {"past", -1000, nullptr, false},
        {"not a number", std::nullopt, R"({"pausedUntil": "800001800"})", false},
        {"nothing stored", std::nullopt, R"({})", false},
        {"a damaged file", std::nullopt, R"({"pausedUntil": 8000)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Numeric cases write through the defaults. The other cases write raw text into the file
        // those defaults read.
        if (c.ahead) {
            defaults.setNumber(kPausedUntilKey, now() + *c.ahead);
        } else {
            writeFile(storedFile, c.file);
        }
        // A fresh pause, as after a restart, sharing the same queue and defaults.
        TimedPause restored{queue, defaults, [this] { endings.push_back(now()); }};

        EXPECT_EQ(restored.restore(), c.restored);
        if (c.restored) {
            const TimeInterval end = now() + *c.ahead;
            EXPECT_EQ(restored.end(), end);
            queue.awake.advance(*c.ahead - 0.5);
            EXPECT_TRUE(endings.empty());
            queue.awake.advance(0.5);
            EXPECT_THAT(endings, ElementsAre(end));
            endings.clear();
        } else {
            EXPECT_EQ(restored.end(), std::nullopt);
        }
        EXPECT_EQ(stored(), std::nullopt) << "ended or dropped";
    }
}

// A second pauseUntil replaces the first, so the pause ends once, at 600, and not at 3600. A
// cancel clears the memory and the store, and never calls the callback.
TEST_F(TimedPauseTest, ANewEndReplacesThePauseAndACancelEndsItSilently) {
    pause.pauseUntil(kStart + 3600);
    pause.pauseUntil(kStart + 600);
    EXPECT_EQ(stored(), kStart + 600);
    queue.awake.advance(3600);
    EXPECT_THAT(endings, ElementsAre(kStart + 600)) << "once, at the new end";

    pause.pauseUntil(now() + 60);
    pause.cancel();
    EXPECT_EQ(pause.end(), std::nullopt);
    EXPECT_EQ(stored(), std::nullopt);
    queue.awake.advance(120);
    EXPECT_EQ(endings.size(), 1U);
}

TEST_F(TimedPauseTest, ThePauseThatEndsMayStartTheNext) {
    // `chained` is captured by reference inside its own initializer. This works because the
    // callback runs only after construction, when a pause ends.
    TimedPause chained{queue, defaults, [&] {
                           endings.push_back(now());
                           // Each ending starts another pause 90 s later until three endings have
                           // happened, so the endings land at 90, 180 and 270.
                           if (endings.size() < 3) chained.pauseUntil(now() + 90);
                       }};
    chained.pauseUntil(kStart + 90);
    queue.awake.advance(600);
    EXPECT_THAT(endings, ElementsAre(kStart + 90, kStart + 180, kStart + 270));
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(TimedPauseTest, AnUnwritableDefaultsFileIsLoggedAndThePauseStillEnds) {
    // A file stands where the config folder should be, so writing the stored end fails. The
    // failure is logged, and the timer still ends the pause.
    writeFile(home.path() / "config", "a file where the folder should be");
    std::vector<std::string> lines;
    const ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });

    pause.pauseUntil(kStart + 60);
    queue.awake.advance(60);
    EXPECT_THAT(endings, ElementsAre(kStart + 60));
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], HasSubstr("Cannot keep the end of the pause in "));
}

}  // namespace
}  // namespace spinewise::testing
