// The preferences window with its real tabs as it first opens, on the
// offscreen platform's own screen and on a 1600x900 one (tests/windows/fixtures)
// as it is, with larger fonts (QT_FONT_DPI=144) and scaled twice
// (QT_SCALE_FACTOR=2: 800x450 points): every label and button shows its whole
// text, no two of them overlap, nothing lies outside its parent, and the
// window fits the screen's available area.
#include "camera/Camera.hpp"
#include "foundation/SerialQueue.hpp"
#include "settings/Presets.hpp"
#include "support/EngineTestSupport.hpp"
#include "support/VirtualMainQueue.hpp"
#include "support/WindowsTestSupport.hpp"
#include "windows/MonitoringViewController.hpp"
#include "windows/NotificationsViewController.hpp"
#include "windows/PreferencesWindow.hpp"
#include "windows/PreferencesWindowController.hpp"
#include "windows/calibration/PreviewViewController.hpp"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

// Names a widget for failure messages by its class and, for labels and buttons, by its text. Other
// widgets get empty quotes.
std::string describe(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    const QString text = label ? label->text() : button ? button->text() : QString();
    return std::string(widget.metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// Formats a rectangle as width x height + x + y. For example, a 200 by 30 rectangle at (10, 5)
// gives 200x30+10+5.
std::string rectText(const QRect& rect) {
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" + std::to_string(rect.x()) + "+" +
           std::to_string(rect.y());
}

/// Whether the label's whole text fits inside its contents, as Qt lays it out.
bool textFits(const QLabel& label) {
    // Empty text cannot be cut, and rich text is laid out as a document that plain font metrics do
    // not measure, so both count as fitting.
    if (label.text().isEmpty() || label.textFormat() == Qt::RichText) return true;
    // The room is the contents rectangle less the label's margin on every side.
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    // Measures with the label's own alignment and, when it wraps, with word wrapping at the room's
    // width. A wrapped label then fails only when its lines need more height than it has.
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = QFontMetrics(label.font()).boundingRect(room, flags, label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

/// What is wrong with the layout of `parent`'s shown children, and theirs.
void findLayoutProblems(const QWidget& parent, std::vector<std::string>& problems) {
    // Labels and buttons among these direct children, collected for the overlap check. Siblings
    // share the parent's coordinates, so only they are compared with each other.
    std::vector<const QWidget*> texts;
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden widgets are skipped. So are separate windows parented here, such as dialogs,
        // because their geometry is on the screen rather than in this parent.
        if (!child->isVisible() || child->isWindow()) continue;
        // A child's geometry is in the parent's coordinates, so it must lie within the parent's
        // own rect, which starts at (0,0).
        if (!parent.rect().contains(child->geometry()))
            problems.push_back(describe(*child) + " at " + rectText(child->geometry()) + " lies outside its parent " +
                               describe(parent) + " of " + rectText(parent.rect()));
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            if (!textFits(*label)) problems.push_back(describe(*label) + " is cut: " + rectText(label->geometry()));
            texts.push_back(child);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            // A button is cut when it is smaller, in either direction, than its size hint: the
            // size its style needs for its text and icon.
            const QSize needed = button->sizeHint();
            if (needed.width() > button->width() || needed.height() > button->height())
                problems.push_back(describe(*button) + " is cut: " + rectText(button->geometry()) + " for " +
                                   std::to_string(needed.width()) + "x" + std::to_string(needed.height()));
            texts.push_back(child);
        }
        // Recurses into every shown child, labels and buttons included, so nested layouts are
        // checked against their own parents.
        findLayoutProblems(*child, problems);
    }
    // Compares each pair once. Edges that only touch do not count, because QRect::intersects needs
    // a shared area.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i]->geometry().intersects(texts[j]->geometry()))
                problems.push_back(describe(*texts[i]) + " overlaps " + describe(*texts[j]));
}

/// The preferences window with the program's three tabs over settings of
/// their own, a scripted camera and face finder.
class LayoutFitTest : public ::testing::Test {
protected:
    // Builds the tabs in the order calibration preview, notifications, monitoring. The tests rely
    // on index 1 being the notifications tab.
    LayoutFitTest() {
        std::vector<std::unique_ptr<PreferencesViewController>> tabs;
        // The preview tab gets the fixture's main queue, camera, preferences and presets, and a
        // login item under the temporary home. It also gets face detection paced by the virtual
        // clock, fed by the scripted faces and run on the work queue.
        tabs.push_back(std::make_unique<PreviewViewController>(
            CalibrationEnvironment{main, camera, settings.preferences, presets,
                                   LoginItem(std::string(LoginItem::kLauncherIdentifier),
                                             settings.home.path() / "autostart", settings.home.path() / "launcher")},
            PacedFaceDetection(Detector(std::make_unique<ScriptedFaceDetector>(faces)), main.clock()), work));
        tabs.push_back(
            std::make_unique<NotificationsViewController>(settings.preferences, settings.userDefaults, [] {}));
        tabs.push_back(std::make_unique<MonitoringViewController>(settings.preferences));
        // The window gets its screen from this lambda, here always the primary screen the checks
        // measure against.
        controller = std::make_unique<PreferencesWindowController>(
            std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, settings.notifications);
    }

    /// The problems of the window as it shows `tab` now.
    std::vector<std::string> problemsShowing(int tab) {
        // Selecting a tab queues layout requests. Sending them and then processing other events
        // lets sizes settle before anything is measured.
        controller->selectTab(tab);
        // Lets the layouts settle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        std::vector<std::string> problems;
        findLayoutProblems(controller->window(), problems);
        // The available area leaves out desktop panels, and the frame geometry includes the
        // window's decorations, so both have to fit.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        if (!available.contains(controller->window().frameGeometry()))
            problems.push_back("the window " + rectText(controller->window().frameGeometry()) +
                               " does not fit the screen's available area " + rectText(available));
        return problems;
    }

    SettingsHome settings;
    VirtualMainQueue main{kStart};
    /// Outlives the camera's frame deliveries and the tab.
    SerialQueue work{"test.preview", "spinewise-prevw"};
    Presets presets{ApplicationDirectory(settings.home.path() / "data", settings.alerts), settings.clock};
    // Declared after work and before controller, so it is destroyed after the window and its tabs
    // and before the work queue.
    Camera camera{
        std::make_unique<ScriptedCaptureBackend>(
            std::vector{VideoDevice{"usb-Built-in_Camera-video-index0", "Built-in Camera"}}),
        CameraEnvironment{main, settings.preferences, *settings.alerts, main.clock(), settings.notifications}};
    std::shared_ptr<FaceScript> faces = std::make_shared<FaceScript>();
    std::unique_ptr<PreferencesWindowController> controller;
};

TEST_F(LayoutFitTest, EveryTabFitsAtTheWindowsFirstSize) {
    const QScreen& screen = *QGuiApplication::primaryScreen();
    // Every failure names the screen's size and device pixel ratio, because the same test runs on
    // several screens and scale settings.
    SCOPED_TRACE("screen " + rectText(screen.geometry()) + " at " + std::to_string(screen.devicePixelRatio()) +
                 " pixels a point");
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));

    // The first run's scheduled checks, then manual checks, whose texts are the longest.
    for (const double scheduleInterval : {3.0, 6.0}) {
        settings.preferences.setScheduleInterval(scheduleInterval);
        for (int tab = 0; tab < controller->window().tabBar().count(); ++tab) {
            SCOPED_TRACE(controller->window().tabBar().tabText(tab).toStdString() + " at interval " +
                         std::to_string(scheduleInterval));
            const auto problems = problemsShowing(tab);
            // Each problem is reported as its own failure, so one run lists all of them instead of
            // stopping at the first.
            for (const auto& problem : problems) ADD_FAILURE() << problem;
        }
    }
}

TEST_F(LayoutFitTest, AMessageThatComesAndGoesLeavesTheWindowAsItWas) {
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));
    // Index 1 is the notifications tab. Its layout must be sound before any message appears.
    EXPECT_TRUE(problemsShowing(1).empty());
    const QSize before = controller->window().size();
    // If the tab order changed, the dynamic_cast to a reference would throw std::bad_cast instead
    // of going on with the wrong tab.
    auto& tab = dynamic_cast<NotificationsViewController&>(*controller->window().currentTab());
    // Writes the bytes to the file, then picks it through the tab's own file dialog, as a user
    // would.
    const auto pick = [&](const std::filesystem::path& file, const std::string& bytes) {
        writeFile(file, bytes);
        QFileDialog& dialog = tab.browseNotificationSound();
        dialog.selectFile(QString::fromStdString(file.string()));
        // The cast calls accept through QDialog's public interface. Because accept is virtual,
        // QFileDialog's own accept still runs.
        static_cast<QDialog&>(dialog).accept();
    };

    // Bytes that are not a sound get the file refused with a message, and the long name makes the
    // message wrap.
    pick(settings.home.path() / "A sound with a name long enough to wrap on the tab.ogg", "no sound");
    for (const auto& problem : problemsShowing(1)) ADD_FAILURE() << "with the message: " << problem;
    EXPECT_GT(controller->window().height(), before.height()) << "the window makes room for the message";

    // A real WAV fixture is accepted, which takes the message away again.
    pick(settings.home.path() / "Chime.wav",
         readFile(std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / "tone.wav"));
    EXPECT_TRUE(problemsShowing(1).empty());
    EXPECT_EQ(controller->window().size(), before) << "no blank space where the message was";
}

}  // namespace
}  // namespace spinewise::testing
