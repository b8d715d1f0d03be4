/*
 * Tests the V4L2 driver, its device tree and the capture backend against a made-up sysfs and /dev
 * tree in a temporary folder, with a fake node access standing in for the ioctls. FakeDeviceTree
 * writes the name files, bus links and udev-style links that the driver reads. FakeNodeAccess
 * answers capability queries, claim errors and stream opens by node file name, and counts the
 * queries so tests can check what is cached. V4l2Test builds one webcam node, video0, and
 * V4l2StreamingTest puts a FakeV4l2Camera behind it and collects the driver's log lines. Frames
 * carry their number in their luma, so a retrieved picture tells which frame the reader kept.
 */
#include "camera/DriverCaptureBackend.hpp"
#include "camera/FolderWatch.hpp"
#include "camera/V4l2DeviceTree.hpp"
#include "camera/V4l2Driver.hpp"
#include "camera/VideoDataOutput.hpp"
#include "foundation/Log.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/FakeV4l2Camera.hpp"

#include <linux/videodev2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <map>
#include <thread>

namespace spinewise::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A node that streams video. kMetadata is a node that streams only metadata, which the listing
// test expects to be left out.
constexpr std::uint32_t kCapture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
constexpr std::uint32_t kMetadata = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;

/// Answers for the nodes of a made-up tree, by node name.
class FakeNodeAccess final : public V4l2NodeAccess {
public:
    // Counts every query by file name, answered or not. A node with no capabilities set gives
    // nullopt, and the listing test expects such a node to be asked again at each look.
    std::optional<std::uint32_t> deviceCapabilities(const fs::path& node) const override {
        const std::lock_guard lock(mutex_);
        ++queries_[node.filename().string()];
        const auto found = capabilities_.find(node.filename().string());
        if (found == capabilities_.end()) return std::nullopt;
        return found->second;
    }
    // Zero means the node can be claimed. Any other value is an errno that the driver turns into a
    // CaptureError, as the claim-error test maps them.
    int claimError(const fs::path& node) const override {
        const std::lock_guard lock(mutex_);
        const auto found = claimErrors_.find(node.filename().string());
        return found == claimErrors_.end() ? 0 : found->second;
    }
    // Each open makes a new stream over the shared camera, so repeated opens drive one fake camera
    // whose modesSet() keeps growing across opens.
    std::variant<std::unique_ptr<V4l2Stream>, int> openStream(const fs::path& node) const override {
        const std::lock_guard lock(mutex_);
        const auto found = cameras_.find(node.filename().string());
        // A node without a camera behind it is a plain file, on which every ioctl fails.
        if (found == cameras_.end()) return ENOTTY;
        return std::make_unique<FakeV4l2Stream>(found->second);
    }
    int queries(const std::string& node) const {
        const std::lock_guard lock(mutex_);
        // operator[] inserts a zero count for a name never asked, so an unknown node reads as 0
        // queries.
        return queries_[node];
    }

    void setCapabilities(const std::string& node, std::uint32_t capabilities) {
        const std::lock_guard lock(mutex_);
        capabilities_[node] = capabilities;
    }
    void setClaimError(const std::string& node, int error) {
        const std::lock_guard lock(mutex_);
        claimErrors_[node] = error;
    }
    void setCamera(const std::string& node, std::shared_ptr<FakeV4l2Camera> camera) {
        const std::lock_guard lock(mutex_);
        cameras_[node] = std::move(camera);
    }

private:
    // Mutable so that the const overrides can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::uint32_t> capabilities_;
    std::map<std::string, int> claimErrors_;
    std::map<std::string, std::shared_ptr<FakeV4l2Camera>> cameras_;
    // Mutable because the const deviceCapabilities() updates it.
    mutable std::map<std::string, int> queries_;
};

/// A sysfs and /dev tree in a temporary folder.
class FakeDeviceTree {
public:
    const fs::path& root() const { return folder_.path(); }

    // Without a sysfs name no "name" file is written, and the listing test expects such a node to
    // be named by its node name. The /dev entry is an empty regular file, so a real open of it
    // yields no video device.
    void addNode(const std::string& node, std::optional<std::string> sysfsName) {
        const auto sysfs = root() / "sys/class/video4linux" / node;
        fs::create_directories(sysfs);
        if (sysfsName) std::ofstream(sysfs / "name") << *sysfsName;
        fs::create_directories(root() / "dev");
        std::ofstream(root() / "dev" / node) << "";
    }
    /// Places the node on a bus, as the sysfs "device" link does, with its "index".
    void placeOnBus(const std::string& node, const std::string& position, int index) {
        const auto sysfs = root() / "sys/class/video4linux" / node;
        // The link is relative to sys/class/video4linux/<node>, so the three ".." steps reach the
        // temporary root. The target need not exist; the identifier in the bus test carries the
        // position string, as in "@3-1:1.0".
        fs::create_symlink("../../../" + position, sysfs / "device");
        // The index tells apart several nodes at one bus position; the bus test gets identifiers
        // ending "-index0" and "-index1".
        std::ofstream(sysfs / "index") << index << "\n";
    }
    void removeNode(const std::string& node) {
        // Links under dev/v4l are left in place, pointing at nothing until a test repoints them.
        fs::remove_all(root() / "sys/class/video4linux" / node);
        fs::remove(root() / "dev" / node);
    }
    /// A link in dev/v4l/<folder> ("by-id" or "by-path") to `target`, as udev makes it.
    void link(const std::string& folder, const std::string& name, const fs::path& target) {
        const auto links = root() / "dev/v4l" / folder;
        fs::create_directories(links);
        // create_symlink fails when the name exists, so the old link is removed first; this lets
        // the renumbering test point the webcam's by-id link at video4.
        fs::remove(links / name);
        fs::create_symlink(target, links / name);
    }

private:
    TemporaryDirectory folder_;
};

// Keeps the devices' order, so ElementsAre checks the order as well as the identifiers.
std::vector<std::string> idsOf(const std::vector<VideoDevice>& devices) {
    std::vector<std::string> ids;
    for (const auto& device : devices) ids.push_back(device.uniqueID);
    return ids;
}

class V4l2Test : public ::testing::Test {
protected:
    // video0 gets both a by-id and a by-path link. The listing test expects the by-id name as its
    // identifier, so by-id wins when both exist.
    V4l2Test() {
        tree.addNode("video0", "HD Webcam: HD Webcam\n");
        tree.link("by-id", "usb-Acme_HD_Webcam_0001-video-index0", "../../video0");
        tree.link("by-path", "pci-0000:00:14.0-usb-0:1:1.0-video-index0", "../../video0");
        access->setCapabilities("video0", kCapture);
    }

    FakeDeviceTree tree;
    std::shared_ptr<FakeNodeAccess> access = std::make_shared<FakeNodeAccess>();
};

// The expected list shows numeric order, with video2 before video10 where string order would
// reverse them. video1 is left out as metadata-only, and video3 as having no capabilities.
// video2's absolute by-path link still identifies it. Names lose their surrounding spaces and
// newline, and video10, with neither name nor link, is both named and identified "video10".
TEST_F(V4l2Test, ListsCaptureNodesInNumberOrderNamedBySysfsAndIdentifiedByTheirStableLinks) {
    tree.addNode("video1", "HD Webcam: HD Webcam\n");
    tree.link("by-id", "usb-Acme_HD_Webcam_0001-video-index1", "../../video1");
    access->setCapabilities("video1", kMetadata);
    tree.addNode("video10", std::nullopt);
    access->setCapabilities("video10", kCapture);
    tree.addNode("video2", "  Integrated Camera \n");
    tree.link("by-path", "platform-vivid.0-video-index0", "/dev/video2");
    access->setCapabilities("video2", kCapture);
    tree.addNode("video3", "Not a V4L2 node");

    const V4l2Driver driver(tree.root(), access);
    EXPECT_THAT(driver.devices(),
                ElementsAre(VideoDevice{"usb-Acme_HD_Webcam_0001-video-index0", "HD Webcam: HD Webcam"},
                            VideoDevice{"platform-vivid.0-video-index0", "Integrated Camera"},
                            VideoDevice{"video10", "video10"}));

    // A second listing, so the counts show which answers were cached: video0 answered on the first
    // look, video3 did not.
    driver.devices();
    EXPECT_EQ(access->queries("video0"), 1) << "a capture node is asked once, not at every look";
    EXPECT_EQ(access->queries("video3"), 2) << "a node that gave no answer is asked again";
}

// The by-id link is repointed at video4 after video0 goes, and find() by the old identifier
// resolves to the new node.
TEST_F(V4l2Test, ADeviceKeepsItsIdentifierWhenItComesBackUnderAnotherNumber) {
    tree.removeNode("video0");
    tree.addNode("video4", "HD Webcam: HD Webcam\n");
    tree.link("by-id", "usb-Acme_HD_Webcam_0001-video-index0", "../../video4");
    access->setCapabilities("video4", kCapture);

    const V4l2DeviceTree devices(tree.root(), access);
    const auto node = devices.find("usb-Acme_HD_Webcam_0001-video-index0");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->path, tree.root() / "dev/video4");
}

// With no udev links, the expected identifiers are "v4l2:" plus the sysfs name, "@", the bus
// position and "-index" plus the index. The nodes listed are video0, video5 and video6, in that
// order.
TEST_F(V4l2Test, WithoutUdevLinksADeviceIsIdentifiedByNameAndBusPositionSoItKeepsItAcrossNumbers) {
    for (const auto& [node, index] : {std::pair{"video5", 0}, std::pair{"video6", 1}}) {
        tree.addNode(node, "USB Camera: USB Camera\n");
        tree.placeOnBus(node, "3-1:1.0", index);
        access->setCapabilities(node, kCapture);
    }
    const V4l2DeviceTree devices(tree.root(), access);
    ASSERT_EQ(devices.nodes().size(), 3U);
    EXPECT_EQ(devices.nodes()[1].device.uniqueID, "v4l2:USB Camera: USB Camera@3-1:1.0-index0");
    EXPECT_EQ(devices.nodes()[2].device.uniqueID, "v4l2:USB Camera: USB Camera@3-1:1.0-index1");

    // Unplugged and back under other numbers.
    tree.removeNode("video5");
    tree.removeNode("video6");
    tree.addNode("video7", "USB Camera: USB Camera\n");
    tree.placeOnBus("video7", "3-1:1.0", 0);
    access->setCapabilities("video7", kCapture);
    const auto node = devices.find("v4l2:USB Camera: USB Camera@3-1:1.0-index0");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->path, tree.root() / "dev/video7");
}

// With V4L2_CAP_DEVICE_CAPS set, the node's own device_caps are the answer even when the whole
// device has more. Without the flag, as in the third case, capabilities is returned as it stands
// and device_caps is ignored.
TEST(V4l2NodeCapabilities, AreTheNodesOwnWhenTheDriverReportsThem) {
    struct Case {
        std::uint32_t capabilities;
        std::uint32_t deviceCaps;
        std::uint32_t expected;
    };
    const std::vector<Case> cases{
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS, kMetadata, kMetadata},
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS, kCapture, kCapture},
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, 0, V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING},
    };
    for (const auto& c : cases) {
        v4l2_capability capability{};
        capability.capabilities = c.capabilities;
        capability.device_caps = c.deviceCaps;
        EXPECT_EQ(nodeCapabilities(capability), c.expected);
    }
}

// Each claim errno maps to its own code and sentence. Only ENODEV's sentence leaves out the node
// path. The driver is built anew after each claim error is set, and checkAvailable() and open()
// must report the same error.
TEST_F(V4l2Test, ADeviceThatCannotBeTakenIsAnErrorThatNamesIt) {
    const VideoDevice webcam{"usb-Acme_HD_Webcam_0001-video-index0", "HD Webcam: HD Webcam"};
    const auto node = (tree.root() / "dev/video0").string();
    struct Case {
        int claimError;
        CaptureErrorCode code;
        std::string description;
    };
    const std::vector<Case> cases{
        {EBUSY, CaptureErrorCode::deviceBusy,
         "The camera \"HD Webcam: HD Webcam\" (" + node + ") is in use by another program."},
        {EACCES, CaptureErrorCode::accessDenied,
         "No permission to use the camera \"HD Webcam: HD Webcam\" (" + node + ")."},
        {ENODEV, CaptureErrorCode::deviceNotConnected, "The camera \"HD Webcam: HD Webcam\" is not connected."},
        {EIO, CaptureErrorCode::cannotOpen,
         "Cannot open the camera \"HD Webcam: HD Webcam\" (" + node + "): Input/output error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        access->setClaimError("video0", c.claimError);
        const V4l2Driver driver(tree.root(), access);
        const auto expected = CaptureError::make(c.code, c.description);
        EXPECT_EQ(driver.checkAvailable(webcam), expected);
        const auto opened = driver.open(webcam, kPreviewFramesPerSecond);
        ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
        EXPECT_EQ(std::get<CaptureError>(opened), expected);
    }
}

// An identifier with no link or node is deviceNotConnected. The webcam itself is available, but no
// camera is set behind video0 here, so openStream() returns ENOTTY and open() fails with
// cannotOpen.
TEST_F(V4l2Test, ADeviceThatIsNotThereOrNoCameraCannotBeOpened) {
    const V4l2Driver driver(tree.root(), access);
    EXPECT_EQ(driver.checkAvailable({"usb-Gone-video-index0", "Gone"}),
              CaptureError::make(CaptureErrorCode::deviceNotConnected, "The camera \"Gone\" is not connected."));

    const VideoDevice webcam{"usb-Acme_HD_Webcam_0001-video-index0", "HD Webcam: HD Webcam"};
    EXPECT_EQ(driver.checkAvailable(webcam), std::nullopt);
    const auto opened = driver.open(webcam, kPreviewFramesPerSecond);
    ASSERT_TRUE(std::holds_alternative<CaptureError>(opened)) << "the fake node is a plain file";
    EXPECT_EQ(std::get<CaptureError>(opened).code, static_cast<int>(CaptureErrorCode::cannotOpen));
    EXPECT_THAT(std::get<CaptureError>(opened).description, HasSubstr("\"HD Webcam: HD Webcam\""));
}

constexpr std::uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr std::uint32_t kMjpeg = V4L2_PIX_FMT_MJPEG;
constexpr std::uint32_t kH264 = V4L2_PIX_FMT_H264;
const VideoDevice kWebcam{"usb-Acme_HD_Webcam_0001-video-index0", "HD Webcam: HD Webcam"};

/// An 8x4 YUYV frame without colour whose luma (16 + 20 * number) tells its number.
std::vector<std::uint8_t> numberedYuyv(int number) {
    const auto luma = static_cast<std::uint8_t>(16 + 20 * number);
    std::vector<std::uint8_t> bytes;
    for (int pair = 0; pair < 4 * 4; ++pair) bytes.insert(bytes.end(), {luma, 128, luma, 128});
    return bytes;
}

/// The number of a decoded numberedYuyv() frame: video luma 16..235 spreads over 0..255.
int numberOf(const cv::Mat& picture) {
    // Undoes the 16..235 to 0..255 spread and divides by the step of 20. For number 3, luma 76
    // decodes to about (76 - 16) * 255 / 219 = 69.9; times 219 / 255 that is 60, and 60 / 20 = 3.
    // lround absorbs decoding rounding.
    return static_cast<int>(std::lround(cv::mean(picture)[0] * 219.0 / 255.0 / 20.0));
}

/// The fake tree's webcam backed by a fake camera that offers small YUYV
/// frames; the driver needs just 4 lines of them.
class V4l2StreamingTest : public V4l2Test {
protected:
    // Runs after V4l2Test has set up video0, so streams opened on video0 now come from this
    // camera.
    V4l2StreamingTest() { access->setCamera("video0", camera); }

    /// The lines the driver logs.
    std::vector<std::string> lines;
    // Declared after lines, so lines already exists when capture begins and outlives it.
    const ScopedLogCapture logCapture{[this](std::string_view line) { lines.emplace_back(line); }};

    // Records a failure and returns nullptr when open() gives an error, so tests can ASSERT_TRUE
    // the reader.
    std::unique_ptr<FrameReader> open() {
        auto opened = driver.open(kWebcam, kPreviewFramesPerSecond);
        if (auto* error = std::get_if<CaptureError>(&opened)) ADD_FAILURE() << error->description;
        if (auto* reader = std::get_if<std::unique_ptr<FrameReader>>(&opened)) return std::move(*reader);
        return nullptr;
    }
    // -1 marks a retrieve that gave no picture, which never matches a frame number.
    int retrievedNumber(FrameReader& reader) {
        auto picture = reader.retrieve();
        if (!std::holds_alternative<cv::Mat>(picture)) return -1;
        EXPECT_EQ(std::get<cv::Mat>(picture).size(), cv::Size(8, 4));
        return numberOf(std::get<cv::Mat>(picture));
    }

    // Offers MJPEG 8x4 at 15 fps, YUYV 16x8 at 15 fps, and YUYV 8x4 at 30 and 15 fps. With the
    // need below, the driver picks YUYV 8x4 at 15 fps, as the mode test's second log line shows.
    std::shared_ptr<FakeV4l2Camera> camera = std::make_shared<FakeV4l2Camera>(std::vector<ModeOffer>{
        {kMjpeg, 8, 4, {{1, 15}}}, {kYuyv, 16, 8, {{1, 15}}}, {kYuyv, 8, 4, {{1, 30}, {1, 15}}}});
    V4l2Driver driver{tree.root(), access, ModeNeed{4, 15}};
};

// With the default need, YUYV 640x480 at 15 fps is chosen over MJPEG 1280x720 at 30. It is set at
// both opens but logged once.
TEST_F(V4l2StreamingTest, ACameraIsSetToTheChosenModeWhichIsLoggedOnceUntilItChanges) {
    const auto bigger = std::make_shared<FakeV4l2Camera>(
        std::vector<ModeOffer>{{kYuyv, 640, 480, {{1, 30}, {1, 15}}}, {kMjpeg, 1280, 720, {{1, 30}}}});
    access->setCamera("video0", bigger);
    const V4l2Driver defaultNeed(tree.root(), access);

    // Each opened reader is destroyed at the end of its pass, and that stops streaming before the
    // next open.
    for (int start = 0; start < 2; ++start) {
        auto opened = defaultNeed.open(kWebcam, kPreviewFramesPerSecond);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FrameReader>>(opened));
        EXPECT_TRUE(bigger->isStreaming());
    }
    EXPECT_FALSE(bigger->isStreaming()) << "streaming stops with the reader";
    EXPECT_EQ(bigger->modesSet(), (std::vector<CaptureMode>(2, CaptureMode{kYuyv, 640, 480, {1, 15}})));
    EXPECT_THAT(lines, ElementsAre("Camera mode \"HD Webcam: HD Webcam\": YUYV 640x480 at 15 fps"));

    access->setCamera("video0", camera);
    // The reader here is a temporary, gone at the end of the statement. Its mode differs, so it
    // adds a second log line.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FrameReader>>(driver.open(kWebcam, kPreviewFramesPerSecond)));
    EXPECT_THAT(lines, ElementsAre(::testing::_, "Camera mode \"HD Webcam: HD Webcam\": YUYV 8x4 at 15 fps"));
}

// The expected modes show monitoring at 1/10 s and the preview at 1/15 s. An asked 30 fps is still
// set at 1/15 s, because the default need caps the rate.
TEST_F(V4l2StreamingTest, MonitoringAsksForTenFramesASecondAndThePreviewForFifteen) {
    const auto webcam = std::make_shared<FakeV4l2Camera>(
        std::vector<ModeOffer>{{kYuyv, 640, 480, {{1, 30}, {1, 15}, {1, 10}, {1, 5}}}});
    access->setCamera("video0", webcam);
    const V4l2Driver defaultNeed(tree.root(), access);

    for (const double rate : {kMonitoringFramesPerSecond, kPreviewFramesPerSecond, 30.0})
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FrameReader>>(defaultNeed.open(kWebcam, rate)));
    EXPECT_EQ(
        webcam->modesSet(),
        (std::vector<CaptureMode>{{kYuyv, 640, 480, {1, 10}}, {kYuyv, 640, 480, {1, 15}}, {kYuyv, 640, 480, {1, 15}}}))
        << "never more than the detector can use";
}

// No mode is set in any case. When the camera reports YUYV as its own format (16 bytes per line
// for 8 pixels), the reader decodes it. An own format of H.264 is unsupportedFormat. No own format
// at all is cannotOpen.
TEST_F(V4l2StreamingTest, ACameraWithoutAModeWeDecodeKeepsItsOwnFormatIfWeDecodeThatOne) {
    struct Case {
        std::string what;
        std::vector<ModeOffer> offers;
        std::optional<NodeFormat> ownFormat;
        bool opens;
    };
    const std::vector<Case> cases{
        {"lists nothing, delivers YUYV", {}, NodeFormat{{kYuyv, 8, 4, {}}, 16}, true},
        {"lists only H.264, delivers it", {{kH264, 8, 4, {}}}, NodeFormat{{kH264, 8, 4, {}}, 0}, false},
        {"lists nothing, tells nothing", {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto own = std::make_shared<FakeV4l2Camera>(c.offers, c.ownFormat);
        access->setCamera("video0", own);
        auto opened = driver.open(kWebcam, kPreviewFramesPerSecond);
        EXPECT_TRUE(own->modesSet().empty());
        if (c.opens) {
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FrameReader>>(opened));
            auto& reader = *std::get<std::unique_ptr<FrameReader>>(opened);
            own->push(numberedYuyv(3));
            ASSERT_TRUE(std::holds_alternative<FrameGrabbed>(reader.grab({})));
            EXPECT_EQ(retrievedNumber(reader), 3);
        } else {
            ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
            EXPECT_EQ(
                std::get<CaptureError>(opened).code,
                static_cast<int>(c.ownFormat ? CaptureErrorCode::unsupportedFormat : CaptureErrorCode::cannotOpen));
        }
    }
}

// The own format is YUYV at 7680x4320 with 2 bytes per pixel. open() refuses it with
// unsupportedFormat, the size in the message is joined by a multiplication sign, and streaming
// never starts.
TEST_F(V4l2StreamingTest, ACameraWhosePicturesAreTooLargeIsRefusedBeforeStreaming) {
    const auto huge =
        std::make_shared<FakeV4l2Camera>(std::vector<ModeOffer>{}, NodeFormat{{kYuyv, 7680, 4320, {}}, 7680 * 2});
    access->setCamera("video0", huge);

    auto opened = driver.open(kWebcam, kPreviewFramesPerSecond);

    ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
    EXPECT_EQ(std::get<CaptureError>(opened),
              CaptureError::make(CaptureErrorCode::unsupportedFormat,
                                 "The camera's pictures are too large (7680\u00d74320)"));
    EXPECT_FALSE(huge->isStreaming());
}

// A refusal of either the mode or the stream start maps errno to code and sentence just as a claim
// error does.
TEST_F(V4l2StreamingTest, ACameraThatRefusesItsModeOrStreamIsAnErrorThatNamesIt) {
    const auto node = (tree.root() / "dev/video0").string();
    struct Case {
        bool atStart;
        int error;
        CaptureError expected;
    };
    const std::vector<Case> cases{
        {false, EBUSY,
         CaptureError::make(CaptureErrorCode::deviceBusy,
                            "The camera \"HD Webcam: HD Webcam\" (" + node + ") is in use by another program.")},
        {true, EBUSY,
         CaptureError::make(CaptureErrorCode::deviceBusy,
                            "The camera \"HD Webcam: HD Webcam\" (" + node + ") is in use by another program.")},
        {true, ENODEV,
         CaptureError::make(CaptureErrorCode::deviceNotConnected,
                            "The camera \"HD Webcam: HD Webcam\" is not connected.")},
        {false, EIO,
         CaptureError::make(CaptureErrorCode::cannotOpen,
                            "Cannot open the camera \"HD Webcam: HD Webcam\" (" + node + "): Input/output error.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.description);
        const auto refusing = std::make_shared<FakeV4l2Camera>(std::vector<ModeOffer>{{kYuyv, 8, 4, {}}});
        (c.atStart ? refusing->failStart(c.error) : refusing->failSetMode(c.error));
        access->setCamera("video0", refusing);
        const auto opened = driver.open(kWebcam, kPreviewFramesPerSecond);
        ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
        EXPECT_EQ(std::get<CaptureError>(opened), c.expected);
    }
}

// Three queued frames end in one held buffer and frame 3, so a grab returns the older ones without
// decoding them.
TEST_F(V4l2StreamingTest, AGrabKeepsTheNewestFrameAndHandsTheOthersBackAtOnce) {
    auto reader = open();
    ASSERT_TRUE(reader);

    for (const int number : {1, 2, 3}) ASSERT_TRUE(camera->push(numberedYuyv(number)));
    ASSERT_TRUE(std::holds_alternative<FrameGrabbed>(reader->grab({})));
    EXPECT_EQ(camera->buffersHeld(), 1u) << "the two older frames went back undecoded";
    EXPECT_EQ(retrievedNumber(*reader), 3);

    // A damaged frame is handed back and never kept.
    ASSERT_TRUE(camera->push(numberedYuyv(4)));
    ASSERT_TRUE(camera->push(numberedYuyv(5), true));
    ASSERT_TRUE(std::holds_alternative<FrameGrabbed>(reader->grab({})));
    EXPECT_EQ(camera->buffersHeld(), 1u);
    EXPECT_EQ(retrievedNumber(*reader), 4);
    EXPECT_TRUE(std::holds_alternative<FrameDamaged>(reader->retrieve())) << "a frame is decoded once";

    // Three grabs without retrieving, with every buffer in use meanwhile: none is lost.
    for (int number = 6; number <= 8; ++number) {
        for (int more = 0; more < 3; ++more) ASSERT_TRUE(camera->push(numberedYuyv(number)));
        ASSERT_FALSE(camera->push(numberedYuyv(number))) << "the capture holds the fourth buffer";
        ASSERT_TRUE(std::holds_alternative<FrameGrabbed>(reader->grab({})));
    }
    EXPECT_EQ(retrievedNumber(*reader), 8);
}

// Stop may be requested before or after grab() starts waiting, and either way it returns
// ReadInterrupted. The promise carries the result out of the thread, read only after join().
TEST_F(V4l2StreamingTest, AGrabWaitingForAFrameEndsWhenTheCaptureIsStopped) {
    auto reader = open();
    ASSERT_TRUE(reader);
    std::stop_source stop;
    std::promise<FrameGrab> grabbed;
    std::thread capture([&] { grabbed.set_value(reader->grab(stop.get_token())); });
    stop.request_stop();
    capture.join();
    EXPECT_TRUE(std::holds_alternative<ReadInterrupted>(grabbed.get_future().get()));
}

// ENODEV, or any failure once the /dev entry is gone, is DeviceGone. EIO otherwise is readFailed
// with the error text. ETIMEDOUT is readFailed with no reason.
TEST_F(V4l2StreamingTest, AFailedWaitIsTheDeviceGoneWhenItsNodeGoesOrItSaysSoOtherwiseAReadError) {
    struct Case {
        int error;
        bool nodeRemoved;
        std::optional<std::string> readError;  // nothing: the device is gone
    };
    const std::vector<Case> cases{
        {ENODEV, false, std::nullopt},
        {EIO, true, std::nullopt},
        {EIO, false, "The camera \"HD Webcam: HD Webcam\" stopped delivering pictures: Input/output error."},
        {ETIMEDOUT, false, "The camera \"HD Webcam: HD Webcam\" stopped delivering pictures."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto reader = open();
        ASSERT_TRUE(reader);
        if (c.nodeRemoved) fs::remove(tree.root() / "dev/video0");
        camera->failNextWait(c.error);
        const auto grab = reader->grab({});
        if (c.readError) {
            ASSERT_TRUE(std::holds_alternative<CaptureError>(grab));
            EXPECT_EQ(std::get<CaptureError>(grab), CaptureError::make(CaptureErrorCode::readFailed, *c.readError));
        } else {
            EXPECT_TRUE(std::holds_alternative<DeviceGone>(grab));
        }
        // Recreates the /dev entry removed in the EIO case so the next case opens again. That
        // case's reader is released at the end of the pass.
        std::ofstream(tree.root() / "dev/video0") << "";
    }
}

// Attaching succeeds while the node is free. Taking it away before startRunning() makes the
// session report start, the busy error and stop. Both failures are reset at the end of each pass
// so the next case starts clean.
TEST_F(V4l2StreamingTest, ACameraAnotherProgramStreamsFromStopsTheSessionWithABusyError) {
    // Attached while free; by the start of the session another program has
    // taken the capture queue (REQBUFS refused) or starts streaming first (STREAMON refused).
    const std::function<void()> takeAway[] = {
        [&] { access->setClaimError("video0", EBUSY); },
        [&] { camera->failStart(EBUSY); },
    };
    const auto node = (tree.root() / "dev/video0").string();
    for (const auto& take : takeAway) {
        SerialQueue outputQueue("test-output");
        DriverCaptureBackend backend({std::make_shared<V4l2Driver>(tree.root(), access, ModeNeed{4, 15})}, {});
        EventLog events;
        backend.setEvents(&events);
        backend.addOutput(VideoDataOutput::make(outputQueue, [](const cv::Mat&, Rect) {}));
        ASSERT_TRUE(std::holds_alternative<InputAttached>(backend.attachInput(kWebcam)));
        take();
        backend.startRunning(kPreviewFramesPerSecond);

        ASSERT_TRUE(events.waitFor("stop"));
        EXPECT_THAT(events.events(), ElementsAre("start",
                                                 "error: The camera \"HD Webcam: HD Webcam\" (" + node +
                                                     ") is in use by another program.",
                                                 "stop"));
        access->setClaimError("video0", 0);
        camera->failStart(0);
    }
}

// The backend gets the driver and a FolderWatch on the temporary /dev. The expected events contain
// only the new camera and the removal, so video0, present at construction, is not announced.
TEST_F(V4l2Test, CamerasPluggedInAndOutAreSeenByTheSession) {
    // The kernel makes the node in /dev; udev would announce it, a watch on the made-up /dev stands in.
    DriverCaptureBackend backend({std::make_shared<V4l2Driver>(tree.root(), access)},
                                 {std::make_shared<FolderWatch>(std::vector{tree.root() / "dev"})});
    EventLog events;
    backend.setEvents(&events);

    // The link comes first, so that the watcher never sees the node without it.
    access->setCapabilities("video2", kCapture);
    tree.link("by-id", "usb-Other_USB_Camera-video-index0", "../../video2");
    tree.addNode("video2", "USB Camera\n");
    ASSERT_TRUE(events.waitFor("connected: usb-Other_USB_Camera-video-index0"));
    EXPECT_THAT(idsOf(backend.devices()),
                ElementsAre("usb-Acme_HD_Webcam_0001-video-index0", "usb-Other_USB_Camera-video-index0"));

    // Removing video0 leaves one camera, which becomes the default device, named "USB Camera"
    // without its newline.
    tree.removeNode("video0");
    ASSERT_TRUE(events.waitFor("disconnected: usb-Acme_HD_Webcam_0001-video-index0"));
    EXPECT_THAT(events.events(), ElementsAre("connected: usb-Other_USB_Camera-video-index0",
                                             "disconnected: usb-Acme_HD_Webcam_0001-video-index0"));
    EXPECT_EQ(backend.defaultDevice(), (VideoDevice{"usb-Other_USB_Camera-video-index0", "USB Camera"}));
}

}  // namespace
}  // namespace spinewise::testing
