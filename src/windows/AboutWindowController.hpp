#pragma once

#include "foundation/ResourceBundle.hpp"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace spinewise {

class CreditsWindow;
class HyperTextField;
class InfoDictionary;

/// The about window: the program's name, "Version <short version> (<source
/// revision>)" and the copyright line from the information dictionary, a line
/// on the licences of what it is built with, a link to the program's web page
/// and a "Credits" button that opens the credits and third-party notices
/// (CreditsWindow). The texts are read once, when the window is first built;
/// without all three dictionary values they keep their defaults. Esc closes
/// the window. Main thread only.
class AboutWindowController {
public:
    static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
    static constexpr const char* kRevisionKey = "com.brightfold.spinewise.GitRevChecksum";
    static constexpr const char* kCopyrightKey = "NSHumanReadableCopyright";
    /// The credits and notices, in the resource folder.
    static constexpr const char* kCreditsResource = "CREDITS.txt";
    static constexpr const char* kLicenceLine =
        "Built with Qt, OpenCV, FFmpeg and other free software, each under its own licence.";

    /// `info` must outlive the controller; the credits are read from `resources`.
    explicit AboutWindowController(const InfoDictionary& info, ResourceBundle resources = ResourceBundle::main());
    ~AboutWindowController();
    AboutWindowController(const AboutWindowController&) = delete;
    AboutWindowController& operator=(const AboutWindowController&) = delete;

    const QString& appName() const { return appName_; }
    const QString& version() const { return version_; }
    const QString& copyright() const { return copyright_; }

    /// What the window's "Send Feedback..." button does; without one the
    /// button is not shown. Set before the window is first built.
    void setFeedbackAction(std::function<void()> action) { feedbackAction_ = std::move(action); }

    /// Builds the window on first use, then shows it and brings it to the front.
    void showWindow();
    /// The window, built (and centred on the screen) on first use.
    QWidget& window();
    HyperTextField& link();
    /// Opens the credits view, built on first use, and brings it to the front.
    CreditsWindow& showCredits();

private:
    void windowDidLoad();

    const InfoDictionary& info_;
    ResourceBundle resources_;
    QString appName_;
    QString version_;
    QString copyright_;
    std::function<void()> feedbackAction_;
    std::unique_ptr<QWidget> window_;
    HyperTextField* link_ = nullptr;
    /// A child of the window, so that it goes with it.
    CreditsWindow* credits_ = nullptr;
};

}  // namespace spinewise
