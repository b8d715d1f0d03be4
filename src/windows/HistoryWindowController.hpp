#pragma once

#include "foundation/Clock.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "windows/PreferenceBindings.hpp"
#include "windows/TimeZoneCalendar.hpp"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMainWindow;
class QMessageBox;
class QTableView;

namespace spinewise {

class HistoryStatisticsPanel;
class HistoryTableModel;
class NotificationCenter;
class Preferences;

/// The history window: one row per recorded posture change, with its date in
/// the user's locale and "Good", "Poor" or "Unknown", newest first until the
/// user sorts otherwise; above it the figures of the days (HistoryStatisticsPanel)
/// in `timeZone`, with "now" from `clock`. Toolbar buttons clear the history,
/// once the user confirms, and export it as CSV. Built when first shown; from then on it follows the
/// history (the "historyDidChange" notification), also while closed. Esc
/// closes it. Main thread only.
class HistoryWindowController {
public:
    /// `preferences` and `notifications`, the centre its history changes are
    /// posted on, must outlive the controller.
    HistoryWindowController(Preferences& preferences, NotificationCenter& notifications, QLocale locale = QLocale(),
                            const Clock& clock = systemClock(), QTimeZone timeZone = QTimeZone::systemTimeZone());
    ~HistoryWindowController();
    HistoryWindowController(const HistoryWindowController&) = delete;
    HistoryWindowController& operator=(const HistoryWindowController&) = delete;

    /// Builds the window on first use, then shows it and brings it to the front.
    void showWindow();
    /// Asks "Delete all N entries of your posture history?" in a window-modal
    /// box, Cancel the default and Esc's button, and empties the history on
    /// Delete (the toolbar button's action). The box is deleted once answered.
    QMessageBox& askToClearHistory();
    /// Empties the history.
    void clearHistory();
    /// Writes the history as CSV (historyCsv) to `path`, replacing the file
    /// whole or not at all; why it could not, if so.
    std::optional<QString> exportHistory(const QString& path) const;
    /// Where "Export CSV…" writes: asks with a save dialog unless replaced
    /// (an empty path: nothing is written).
    void setExportPathChooser(std::function<QString()> choose) { chooseExportPath_ = std::move(choose); }

    bool isWindowLoaded() const { return window_ != nullptr; }
    /// The window, built on first use.
    QMainWindow& window();
    QTableView& tableView();
    QAction& clearHistoryAction();
    QAction& exportAction();
    HistoryStatisticsPanel& statisticsPanel();

private:
    void windowDidLoad();
    void historyDidChange();
    /// "Export CSV…": a path from the chooser, then the export, or an alert saying why it failed.
    void exportChosenPath();

    Preferences& preferences_;
    NotificationCenter& notifications_;
    QLocale locale_;
    const Clock& clock_;
    TimeZoneCalendar calendar_;
    std::function<QString()> chooseExportPath_;
    std::unique_ptr<QMainWindow> window_;
    HistoryTableModel* rows_ = nullptr;
    QTableView* tableView_ = nullptr;
    QAction* clearHistoryAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    HistoryStatisticsPanel* statistics_ = nullptr;
    ObservationToken historyObservation_;
    /// The settings that bound the Lasted column's spans.
    std::unique_ptr<PreferenceBindings> spanSettings_;
};

}  // namespace spinewise
