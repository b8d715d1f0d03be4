/*
 * Shows an alert by logging its text, then running a warning box.
 */
#include "platform/QtAlertPresenter.hpp"

#include "platform/WarningAlert.hpp"

namespace spinewise {

void QtAlertPresenter::presentAlert(std::string_view text) {
    logLine(text);
    runWarningAlert(text);
}

}  // namespace spinewise
