/*
 * Tests the capture session over replay drivers, which play image folders and video files as
 * cameras. A fixture builds a DriverCaptureBackend over a ReplayDriver wrapped in WatchedDriver,
 * which counts open readers, grabbed frames and decoded frames. The fixture also records each
 * frame delivered on its serial queue with its number and arrival time. The tests check loop order
 * and timing, that a slow receiver gets a recent frame rather than a backlog, that unplugged,
 * failing or missing devices give the right events and errors, and that paths come and go with
 * their files. Clip folders, ReplayFrameReader's grab and retrieve, and the replay environment
 * variable are also tested on their own.
 */
#include "camera/DriverCaptureBackend.hpp"
#include "camera/ReplayClip.hpp"
#include "camera/ReplayDriver.hpp"
#include "camera/ReplayFrameReader.hpp"
#include "camera/VideoDataOutput.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/ReplayFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace spinewise::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Moment = std::chrono::steady_clock::time_point;

// The result is negative when to comes before from.
double secondsBetween(Moment from, Moment to) { return std::chrono::duration<double>(to - from).count(); }

/// A driver's devices as the capture uses them: how many are open, how many frames were grabbed and how many decoded.
class WatchedDriver final : public CaptureDriver {
public:
    explicit WatchedDriver(std::shared_ptr<const CaptureDriver> driver) : driver_(std::move(driver)) {}

    std::vector<VideoDevice> devices() const override { return driver_->devices(); }
    std::optional<CaptureError> checkAvailable(const VideoDevice& device) const override {
        return driver_->checkAvailable(device);
    }
    // Each opened reader is wrapped so its use is counted; an error from the inner driver is
    // passed on unchanged.
    OpenedReader open(const VideoDevice& device, double maximumFramesPerSecond) const override {
        auto opened = driver_->open(device, maximumFramesPerSecond);
        if (auto* reader = std::get_if<std::unique_ptr<FrameReader>>(&opened))
            return std::make_unique<WatchedReader>(std::move(*reader), counts_);
        return opened;
    }

    int openReaders() const { return counts_->openReaders; }
    int framesRead() const { return counts_->framesRead; }
    int framesDecoded() const { return counts_->framesDecoded; }

private:
    // Atomic because readers update the counts during capture while the test thread reads them.
    struct Counts {
        std::atomic<int> openReaders = 0;
        std::atomic<int> framesRead = 0;
        std::atomic<int> framesDecoded = 0;
    };
    class WatchedReader final : public FrameReader {
    public:
        WatchedReader(std::unique_ptr<FrameReader> reader, std::shared_ptr<Counts> counts)
            : reader_(std::move(reader)), counts_(std::move(counts)) {
            // The reader counts as open from construction until destruction.
            ++counts_->openReaders;
        }
        ~WatchedReader() override {
            // The inner reader is released first, so openReaders reaches zero only once the
            // wrapped reader is gone; the unplug test waits on this.
            reader_.reset();
            --counts_->openReaders;
        }
        FrameGrab grab(std::stop_token stop) override {
            auto grab = reader_->grab(stop);
            // Only grabs that yield FrameGrabbed count as frames read.
            if (std::holds_alternative<FrameGrabbed>(grab)) ++counts_->framesRead;
            return grab;
        }
        FrameRetrieval retrieve() override {
            // Counted before the call, so a failed retrieval also counts as a decode.
            ++counts_->framesDecoded;
            return reader_->retrieve();
        }

    private:
        std::unique_ptr<FrameReader> reader_;
        std::shared_ptr<Counts> counts_;
    };

    const std::shared_ptr<const CaptureDriver> driver_;
    // Every reader shares these counts, so they remain valid for a reader that outlives this
    // driver.
    const std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

/// A session over replay drivers whose frames are recorded as they arrive on the frame queue.
class ReplayTest : public ::testing::Test {
protected:
    struct Delivered {
        int number;
        Moment at;
    };

    // Resetting the backend stops new frames arriving. The empty sync then waits out any delivery
    // already queued, whose callback uses this fixture's members.
    ~ReplayTest() override {
        backend.reset();
        frameQueue.sync([] {});
    }

    void makeBackend(std::vector<std::shared_ptr<const CaptureDriver>> drivers,
                     std::vector<std::shared_ptr<DeviceChangeSource>> changes = {}) {
        backend = std::make_unique<DriverCaptureBackend>(std::move(drivers), std::move(changes));
        backend->setEvents(&events);
        ASSERT_TRUE(backend->addOutput(output));
    }
    /// A session over one replay driver of `paths`, watched, with the first path as input.
    void play(const std::vector<fs::path>& paths) {
        driver = std::make_shared<ReplayDriver>(paths);
        watched = std::make_shared<WatchedDriver>(driver);
        // The backend sees the counting wrapper, while the change sources are taken from the inner
        // driver.
        makeBackend({watched}, driver->changeSources());
        // The first listed device is attached, so at least one path must exist when play is
        // called.
        ASSERT_TRUE(std::holds_alternative<InputAttached>(backend->attachInput(driver->devices().front())));
    }

    std::vector<Delivered> delivered() const {
        // Copied under the lock because the frame queue appends while the test reads.
        const std::lock_guard lock(mutex);
        return delivered_;
    }
    std::vector<int> numbers() const {
        std::vector<int> numbers;
        for (const auto& frame : delivered()) numbers.push_back(frame.number);
        return numbers;
    }
    bool waitForFrames(std::size_t count) {
        return eventually([&] { return delivered().size() >= count; });
    }

    TemporaryDirectory folder;
    SerialQueue frameQueue{"test.replay"};
    /// Called on the frame queue with each frame's number, after it is recorded.
    std::function<void(int)> afterFrame = [](int) {};
    mutable std::mutex mutex;
    std::vector<Delivered> delivered_;
    // Runs on frameQueue for each frame. afterFrame is called outside the lock, so a handler that
    // blocks still lets the test read delivered().
    std::shared_ptr<VideoDataOutput> output = VideoDataOutput::make(frameQueue, [this](const cv::Mat& frame, Rect) {
        const int number = frameNumber(frame);
        {
            const std::lock_guard lock(mutex);
            delivered_.push_back({number, std::chrono::steady_clock::now()});
        }
        afterFrame(number);
    });
    EventLog events;
    std::shared_ptr<ReplayDriver> driver;
    std::shared_ptr<WatchedDriver> watched;
    std::unique_ptr<DriverCaptureBackend> backend;
};

TEST_F(ReplayTest, AnImageFolderLoopsInNameOrderAtTenFramesASecond) {
    play({writeImageFolder(folder.path() / "frames", 3)});
    backend->startRunning(kPreviewFramesPerSecond);

    ASSERT_TRUE(waitForFrames(8));
    backend->stopRunning();
    const auto frames = delivered();
    // Three images repeat as 0, 1, 2, 0, 1, 2, 0, 1.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(frames[i].number, static_cast<int>(i % 3)) << "frame " << i;
    // Frames 1 to 7 span six intervals, which at ten frames a second take 0.6 s, give or take 0.15
    // s.
    EXPECT_NEAR(secondsBetween(frames[1].at, frames[7].at), 0.6, 0.15);
    // Looping an image folder raises no event besides start and stop.
    EXPECT_THAT(events.events(), ElementsAre("start", "stop"));
}

TEST_F(ReplayTest, AVideoLoopsAtItsOwnFrameRate) {
    play({writeVideo(folder.path() / "clip.avi", 5, 25)});
    backend->startRunning(kPreviewFramesPerSecond);

    ASSERT_TRUE(waitForFrames(12));
    const auto frames = delivered();
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(frames[i].number, static_cast<int>(i % 5)) << "frame " << i;
    // Frames 1 to 11 span ten intervals of 1/25 s, 0.4 s at the video's own rate.
    EXPECT_NEAR(secondsBetween(frames[1].at, frames[11].at), 0.4, 0.12);
}

TEST_F(ReplayTest, AReceiverThatTakesLongGetsTheFrameCapturedLastNotABacklog) {
    play({writeVideo(folder.path() / "long.avi", 120, 50)});
    // The first frame's handler returns once 15 more frames were captured; one of them is delivered next.
    afterFrame = [this](int number) {
        if (number == 0) {
            EXPECT_TRUE(eventually([this] { return watched->framesRead() >= 16; }));
        }
    };
    backend->startRunning(kPreviewFramesPerSecond);

    ASSERT_TRUE(waitForFrames(3));
    const int decoded = watched->framesDecoded();
    const auto got = numbers();
    // Grabbed frames are decoded only when taken, so at most one more than those delivered has
    // been decoded.
    EXPECT_LE(decoded, static_cast<int>(got.size()) + 1) << "frames grabbed while the receiver is busy are not decoded";
    // The second delivery is a frame captured while frame 0 was held, number 10 or later, not
    // frame 1.
    EXPECT_GE(got[1], 10);
    EXPECT_LE(got[2] - got[1], 2) << "after the slow frame, delivery keeps up again";
}

TEST_F(ReplayTest, AnUnpluggedDeviceLeavesTheListAndItsCaptureEndsQuietly) {
    const auto first = writeImageFolder(folder.path() / "first", 2);
    const auto second = writeImageFolder(folder.path() / "second", 2);
    play({first, second});
    backend->startRunning(kPreviewFramesPerSecond);
    ASSERT_TRUE(waitForFrames(1));

    const int framesReadBeforeUnplug = watched->framesRead();
    // After the unplug, the session reports it, lists only the other device and still counts as
    // running, while the reader is closed.
    driver->unplug(replayID(first));
    ASSERT_TRUE(events.waitFor("disconnected: " + replayID(first)));
    EXPECT_EQ(backend->devices(), (std::vector{VideoDevice{replayID(second), "second"}}));
    EXPECT_TRUE(backend->isRunning());
    ASSERT_TRUE(eventually([this] { return watched->openReaders() == 0; })) << "the capture ends";
    // At most the frame under way at the unplug is added.
    EXPECT_LE(watched->framesRead(), framesReadBeforeUnplug + 1) << "only the frame under way is read";

    driver->plugIn(replayID(first));
    ASSERT_TRUE(events.waitFor("connected: " + replayID(first)));
    // There is no error or stop event: the capture ended quietly.
    EXPECT_THAT(events.events(),
                ElementsAre("start", "disconnected: " + replayID(first), "connected: " + replayID(first)));
}

TEST_F(ReplayTest, AFailingDeviceIsARuntimeErrorAfterWhichTheSessionStopsUntilStartedAgain) {
    const auto frames = writeImageFolder(folder.path() / "frames", 2);
    play({frames});
    backend->startRunning(kPreviewFramesPerSecond);
    ASSERT_TRUE(waitForFrames(1));

    // A failure on the attached device ends the session with an error followed by a stop.
    driver->fail(replayID(frames), "The replayed camera broke.");
    ASSERT_TRUE(events.waitFor("stop"));
    EXPECT_THAT(events.events(), ElementsAre("start", "error: The replayed camera broke.", "stop"));
    EXPECT_FALSE(backend->isRunning());

    const auto before = delivered().size();
    // Starting again must bring two more frames than were delivered before.
    backend->startRunning(kPreviewFramesPerSecond);
    EXPECT_TRUE(waitForFrames(before + 2));
}

TEST_F(ReplayTest, AClipComesAndGoesWithItsFileEvenInAFolderMadeLater) {
    // The clip's folders do not exist yet, so only frames is listed.
    const auto clip = folder.path() / "later/clips/clip.avi";
    const auto frames = writeImageFolder(folder.path() / "frames", 1);
    play({frames, clip});
    EXPECT_EQ(backend->devices(), (std::vector{VideoDevice{replayID(frames), "frames"}}));

    fs::create_directories(clip.parent_path());
    // Once written, the clip is connected under its file name.
    writeVideo(clip, 2, 25);
    ASSERT_TRUE(events.waitFor("connected: " + replayID(clip)));
    EXPECT_EQ(backend->devices(),
              (std::vector{VideoDevice{replayID(frames), "frames"}, VideoDevice{replayID(clip), "clip.avi"}}));

    fs::remove_all(frames);
    ASSERT_TRUE(events.waitFor("disconnected: " + replayID(frames)));
    // Moving the file away counts as disconnection, just as removing it does.
    fs::rename(clip, folder.path() / "moved.avi");
    ASSERT_TRUE(events.waitFor("disconnected: " + replayID(clip)));
    EXPECT_THAT(backend->devices(), IsEmpty());
    // The session never runs here, and frames, present from the start, raises no connected event.
    EXPECT_THAT(events.events(), ElementsAre("connected: " + replayID(clip), "disconnected: " + replayID(frames),
                                             "disconnected: " + replayID(clip)));
}

TEST_F(ReplayTest, ClipsThatCannotPlayAreRuntimeErrorsWhenTheSessionStarts) {
    const auto empty = folder.path() / "empty";
    fs::create_directories(empty);
    const auto notAVideo = folder.path() / "notes.avi";
    std::ofstream(notAVideo) << "not a video";
    struct Case {
        fs::path path;
        std::string error;
    };
    // An empty image folder and a text file named as a video both attach, but fail when the
    // session starts, each with its own message.
    const std::vector<Case> cases{
        {empty, "error: The folder \"" + empty.string() + "\" holds no images."},
        {notAVideo, "error: Cannot play the replay file \"" + notAVideo.string() + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EventLog log;
        // Each case gets its own session and log, sharing the fixture's output, with no change
        // sources.
        DriverCaptureBackend session({std::make_shared<ReplayDriver>(std::vector{c.path})}, {});
        session.setEvents(&log);
        session.addOutput(output);
        // The device name is left empty; attaching must still succeed.
        ASSERT_TRUE(std::holds_alternative<InputAttached>(session.attachInput({replayID(c.path), ""})));
        session.startRunning(kPreviewFramesPerSecond);
        ASSERT_TRUE(log.waitFor("stop"));
        EXPECT_THAT(log.events(), ElementsAre("start", c.error, "stop"));
    }
}

TEST_F(ReplayTest, AttachingFailsForAMissingFileAnUnpluggedDeviceOrASecondInput) {
    const auto frames = writeImageFolder(folder.path() / "frames", 1);
    const auto missing = folder.path() / "missing.avi";
    play({frames, missing});

    // A second attach while frames is attached is refused; detaching clears the way.
    EXPECT_TRUE(std::holds_alternative<InputRefused>(backend->attachInput({replayID(frames), "frames"})));
    backend->detachInput();
    // A missing file is not listed; the driver still names it when asked.
    EXPECT_EQ(std::get<CaptureError>(backend->attachInput({replayID(missing), "missing.avi"})),
              CaptureError::make(CaptureErrorCode::deviceNotConnected, "The camera \"missing.avi\" is not connected."));
    // The driver's own check names the full path, while the backend's error uses the device's
    // display name.
    EXPECT_EQ(driver->checkAvailable({replayID(missing), "missing.avi"}),
              CaptureError::make(CaptureErrorCode::deviceNotConnected,
                                 "The replay file \"" + missing.string() + "\" does not exist."));
    driver->unplug(replayID(frames));
    // A device that was listed is not connected once unplugged.
    EXPECT_EQ(std::get<CaptureError>(backend->attachInput({replayID(frames), "frames"})),
              CaptureError::make(CaptureErrorCode::deviceNotConnected, "The camera \"frames\" is not connected."));
}

TEST_F(ReplayTest, TheSessionListsTheDevicesOfEveryDriverTheFirstDriversFirst) {
    const auto a = writeImageFolder(folder.path() / "a", 1);
    const auto b = writeImageFolder(folder.path() / "b", 1);
    const auto c = writeImageFolder(folder.path() / "c", 1);
    const auto firstDriver = std::make_shared<ReplayDriver>(std::vector{a});
    const auto secondDriver = std::make_shared<ReplayDriver>(std::vector{b, c});
    makeBackend({firstDriver, secondDriver});

    // Devices appear driver by driver, each in its own path order, and the default is the first
    // listed.
    EXPECT_EQ(backend->devices(), (std::vector{VideoDevice{replayID(a), "a"}, VideoDevice{replayID(b), "b"},
                                               VideoDevice{replayID(c), "c"}}));
    EXPECT_EQ(backend->defaultDevice(), (VideoDevice{replayID(a), "a"}));
    firstDriver->unplug(replayID(a));
    // With a unplugged, the default moves to b, the first device of the second driver.
    EXPECT_EQ(backend->defaultDevice(), (VideoDevice{replayID(b), "b"}));

    // Attaching c shows that a device of the second driver can capture too.
    ASSERT_TRUE(std::holds_alternative<InputAttached>(backend->attachInput({replayID(c), "c"})));
    backend->startRunning(kPreviewFramesPerSecond);
    EXPECT_TRUE(waitForFrames(1));
}

TEST(ReplayClipFolder, EntriesThatCannotBeExaminedAreSkippedNotThrown) {
    const TemporaryDirectory folder;
    const auto frames = writeImageFolder(folder.path() / "frames", 2);
    // The symbolic link points to itself, so examining it fails; that failure must not escape as
    // an exception.
    fs::create_symlink(frames / "loop.png", frames / "loop.png");

    // Given a value first, so the assignment can sit inside ASSERT_NO_THROW.
    std::variant<std::unique_ptr<ReplayClip>, CaptureError> clip = CaptureError{};
    ASSERT_NO_THROW(clip = openReplayClip(frames));

    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ReplayClip>>(clip));
    auto& frameSource = *std::get<std::unique_ptr<ReplayClip>>(clip);
    // The two real frames play and loop, and the link is passed over.
    for (const int expected : {0, 1, 0}) {
        const auto frame = frameSource.nextFrame();
        ASSERT_TRUE(std::holds_alternative<cv::Mat>(frame));
        EXPECT_EQ(frameNumber(std::get<cv::Mat>(frame)), expected);
    }
}

/// Pictures numbered from 0, each handed out or skipped, recorded in order ("next 0", "skip 1").
class CountingClip final : public ReplayClip {
public:
    // calls is held by reference and must outlive the clip.
    explicit CountingClip(std::vector<std::string>& calls) : calls_(calls) {}
    double framesPerSecond() const override { return 1000; }
    std::variant<cv::Mat, CaptureError> nextFrame() override {
        calls_.push_back("next " + std::to_string(next_));
        return numberedFrame(next_++);
    }
    // A skip also moves to the next number, so numbers follow position in the clip.
    void skipFrame() override { calls_.push_back("skip " + std::to_string(next_++)); }

private:
    std::vector<std::string>& calls_;
    int next_ = 0;
};

TEST(ReplayFrameReader, PicturesGrabbedButNotRetrievedAreSkippedNotDecoded) {
    struct Case {
        std::string steps;  // g: grab, r: retrieve
        std::vector<std::string> clipCalls;
        std::vector<int> retrieved;
    };
    // A grab alone leaves the clip untouched; the clip is called at the next grab or a retrieve.
    // In 'grggrg', g r gives next 0, then g g skips 1, r gives next 2, and the final g leaves 3
    // pending with no call.
    const std::vector<Case> cases{
        {"grgr", {"next 0", "next 1"}, {0, 1}},
        {"gggr", {"skip 0", "skip 1", "next 2"}, {2}},
        {"grggrg", {"next 0", "skip 1", "next 2"}, {0, 2}},
    };
    const fs::path path = "/clips/desk.mp4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        std::vector<std::string> calls;
        // Each case gets a fresh reader over a one-path deck, with the device ID formed as replay:
        // followed by the path.
        ReplayFrameReader reader(std::make_shared<ReplayDeck>(std::vector{path}), "replay:" + path.string(),
                                 std::make_unique<CountingClip>(calls));
        std::vector<int> retrieved;
        for (const char step : c.steps) {
            if (step == 'g') {
                // An empty stop token, so no stop is ever requested.
                ASSERT_TRUE(std::holds_alternative<FrameGrabbed>(reader.grab({})));
            } else {
                auto frame = reader.retrieve();
                ASSERT_TRUE(std::holds_alternative<cv::Mat>(frame));
                retrieved.push_back(frameNumber(std::get<cv::Mat>(frame)));
            }
        }
        EXPECT_EQ(calls, c.clipCalls);
        EXPECT_EQ(retrieved, c.retrieved);
    }
}

TEST(ReplayDriverEnvironment, ListsThePathsSeparatedByColonsOnceEach) {
    // Devices are listed while their paths exist.
    const TemporaryDirectory clips;
    const auto desk = writeVideo(clips.path() / "desk.mp4", 1, 10).string();
    // Relative to the current directory, so the entry must be resolved against it.
    const auto frames = fs::relative(writeImageFolder(clips.path() / "frames", 1));
    ::setenv("SPINEWISE_REPLAY_DEVICES", (desk + "::" + frames.string() + "/:" + desk).c_str(), 1);
    const auto listed = ReplayDriver::fromEnvironment()->devices();
    ::unsetenv("SPINEWISE_REPLAY_DEVICES");

    EXPECT_THAT(listed, ElementsAre(VideoDevice{"replay:" + desk, "desk.mp4"},
                                    VideoDevice{"replay:" + (fs::current_path() / frames).lexically_normal().string(),
                                                "frames"}));
    // Without the variable, the driver lists nothing.
    EXPECT_THAT(ReplayDriver::fromEnvironment()->devices(), IsEmpty());
}

}  // namespace
}  // namespace spinewise::testing
