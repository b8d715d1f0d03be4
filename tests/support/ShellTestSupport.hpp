#pragma once

#include "platform/WindowBlending.hpp"
#include "shell/AlertSound.hpp"
#include "shell/ApplicationActions.hpp"
#include "support/WaveFixtures.hpp"
#include "windows/PreferencesWindowControl.hpp"

#include <QByteArray>
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spinewise::testing {

/// What happened to the sounds a RecordingSounds made, in order:
/// "load <n> bytes", "play <n> bytes", "stop <n> bytes" (n tells the files apart).
using SoundEvents = std::vector<std::string>;

class RecordingSound final : public AlertSound {
public:
    RecordingSound(qsizetype size, std::shared_ptr<SoundEvents> events) : size_(size), events_(std::move(events)) {}
    void play() override { events_->push_back("play " + std::to_string(size_) + " bytes"); }
    void stop() override { events_->push_back("stop " + std::to_string(size_) + " bytes"); }

private:
    qsizetype size_;
    std::shared_ptr<SoundEvents> events_;
};

/// A SoundMaker that decodes as the program does and records what the sounds do.
struct RecordingSounds {
    SoundMaker maker() const {
        return [events = events](const QByteArray& contents) -> std::unique_ptr<AlertSound> {
            if (!decodePcm(contents, SampleFormat{})) return nullptr;
            events->push_back("load " + std::to_string(contents.size()) + " bytes");
            return std::make_unique<RecordingSound>(contents.size(), events);
        };
    }

    std::shared_ptr<SoundEvents> events = std::make_shared<SoundEvents>();
};

/// The desktop's blending as the test sets it, for every window alike; each
/// change is announced as the desktop's would be.
class SwitchedWindowBlending final : public WindowBlending {
public:
    bool blends(QWidget&) override { return blending; }
    void setChangeHandler(std::function<void()> changed) override { changed_ = std::move(changed); }
    /// A compositing manager starts (true) or stops (false).
    void switchTo(bool blends) {
        blending = blends;
        if (changed_) changed_();
    }

    bool blending = true;

private:
    std::function<void()> changed_;
};

/// Records the application-wide actions asked for.
class RecordingActions final : public ApplicationActions {
public:
    void checkPosture() override { calls.emplace_back("checkPosture"); }
    void showHistoryWindow() override { calls.emplace_back("showHistoryWindow"); }
    void showAbout() override { calls.emplace_back("showAbout"); }
    void terminate() override { calls.emplace_back("terminate"); }

    std::vector<std::string> calls;
};

/// A preferences window that is only a frame and a visibility, and tells its
/// delegate as the real one does.
class FakePreferencesWindow final : public PreferencesWindowControl {
public:
    void setDelegate(std::weak_ptr<PreferencesWindowControllerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    bool isWindowVisible() const override { return visible; }
    QRect windowFrame() const override { return frame; }
    void setWindowFrame(const QRect& newFrame) override { frame = newFrame; }
    void setNotice(const QString& text) override { notice = text; }
    void selectTab(int index) override { selectedTab = index; }
    void showWindow() override {
        ++showCount;
        if (const auto delegate = delegate_.lock()) delegate->preferencesWindowControllerWillShowWindow(*this);
        visible = true;
    }
    /// The user closes the window.
    void close() {
        visible = false;
        if (const auto delegate = delegate_.lock()) delegate->preferencesWindowControllerDidCloseWindow(*this);
    }

    bool visible = false;
    QRect frame{10, 20, 700, 480};
    QString notice;
    int selectedTab = -1;
    int showCount = 0;

private:
    std::weak_ptr<PreferencesWindowControllerDelegate> delegate_;
};

}  // namespace spinewise::testing
