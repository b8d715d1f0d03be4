#pragma once

#include "foundation/Log.hpp"

#include <set>
#include <string>
#include <string_view>

namespace spinewise {

/// Shows an error the user must see. The desktop shell presents it as a modal
/// box with one "OK" button and returns once the user has dismissed it.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void presentAlert(std::string_view text) = 0;
};

/// The presenter of a program without a desktop shell: the alert's text
/// becomes a diagnostic line.
class LogAlertPresenter final : public AlertPresenter {
public:
    void presentAlert(std::string_view text) override { logLine(text); }
};

/// Shows only the first alert of one kind in a run, so that a fault that comes
/// back (a failing save, an unusable camera) does not stack up modal boxes.
class FirstAlertOfRun {
public:
    explicit FirstAlertOfRun(AlertPresenter& alerts) : alerts_(alerts) {}

    /// Presents `text` when no alert of this kind was shown yet; true if it did.
    bool presentIfFirst(std::string_view text) {
        if (shown_) return false;
        shown_ = true;
        alerts_.presentAlert(text);
        return true;
    }

private:
    AlertPresenter& alerts_;
    bool shown_ = false;
};

/// Shows only the first alert of each kind in a run: a fault that comes back
/// on every retry is one alert, while a fault of another kind still is one.
class FirstAlertOfKind {
public:
    explicit FirstAlertOfKind(AlertPresenter& alerts) : alerts_(alerts) {}

    /// Presents `text` when no alert of `kind` was shown yet; true if it did.
    bool presentIfFirst(const std::string& kind, std::string_view text) {
        if (!shownKinds_.insert(kind).second) return false;
        alerts_.presentAlert(text);
        return true;
    }

private:
    AlertPresenter& alerts_;
    std::set<std::string> shownKinds_;
};

}  // namespace spinewise
