/*
 * Builds the history window the first time any accessor needs it and keeps it in step with the
 * preferences' history. Every accessor goes through window(), which runs windowDidLoad() once, so
 * the child pointers are never read while still null. windowDidLoad() wires the table model, the
 * statistics panel and the toolbar, then subscribes to the history notification and to the span
 * settings. From then on historyDidChange() passes each change to the model, to the Clear action's
 * enabled state and, while the window is visible, to the statistics.
 */
#include "windows/HistoryWindowController.hpp"

#include "foundation/FileSystem.hpp"
#include "foundation/NotificationCenter.hpp"
#include "settings/Preferences.hpp"
#include "statistics/HistoryCsv.hpp"
#include "windows/EscapeCloses.hpp"
#include "windows/HistoryStatisticsPanel.hpp"
#include "windows/HistoryTableModel.hpp"
#include "windows/ScreenFitting.hpp"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <string>

namespace spinewise {

HistoryWindowController::HistoryWindowController(Preferences& preferences, NotificationCenter& notifications,
                                                 QLocale locale, const Clock& clock, QTimeZone timeZone)
    : preferences_(preferences), notifications_(notifications), locale_(std::move(locale)), clock_(clock),
      calendar_(std::move(timeZone)) {
    // window_.get() is read when the chooser runs, so the dialog is parented to the window once it
    // is built and has no parent before that.
    chooseExportPath_ = [this] {
        return QFileDialog::getSaveFileName(window_.get(), QStringLiteral("Export History"),
                                            QDir::home().filePath(QStringLiteral("spinewise-history.csv")),
                                            QStringLiteral("CSV files (*.csv)"));
    };
}

HistoryWindowController::~HistoryWindowController() = default;

void HistoryWindowController::showWindow() {
    // window() builds the window on its first call, which also creates statistics_, so the refresh
    // below always has a panel.
    QMainWindow& shown = window();
    // The figures are refreshed before showing because historyDidChange() skips the refresh while
    // the window is hidden.
    statistics_->refresh();
    shown.show();
    shown.raise();
    shown.activateWindow();
}

QMessageBox& HistoryWindowController::askToClearHistory() {
    // Example: 1 entry gives the singular sentence; 1234 entries in an English locale give "Delete
    // all 1,234 entries…", with the count grouped by locale_.
    const std::size_t entries = preferences_.history().size();
    const QString question = entries == 1 ? QStringLiteral("Delete the 1 entry of your posture history?")
                                          : QStringLiteral("Delete all %1 entries of your posture history?")
                                                .arg(locale_.toString(qulonglong(entries)));
    // Parented to the window and shown with open(), so the box is window-modal; WA_DeleteOnClose
    // frees it once answered, so the returned reference is only good until then.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Clear History"), question, QMessageBox::NoButton,
                                &window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(QStringLiteral("This cannot be undone."));
    QPushButton* deleteButton = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancelButton);
    box->setEscapeButton(cancelButton);
    // Only the Delete button clears the history; Cancel, Esc or closing the box leave it alone.
    // The window is the connection's context, so the lambda goes with the window.
    QObject::connect(box, &QMessageBox::buttonClicked, window_.get(), [this, deleteButton](QAbstractButton* clicked) {
        if (clicked == deleteButton) clearHistory();
    });
    box->open();
    return *box;
}

// The views are not touched here; the table, the Clear action and the statistics catch up in
// historyDidChange().
void HistoryWindowController::clearHistory() { preferences_.setHistory({}); }

std::optional<QString> HistoryWindowController::exportHistory(const QString& path) const {
    try {
        // Any std::exception thrown while building or writing the CSV becomes the returned
        // message; nullopt means the export succeeded.
        replaceFileContents(path.toStdString(), historyCsv(preferences_.history(), calendar_));
    } catch (const std::exception& error) {
        return QStringLiteral("The history could not be exported: %1").arg(QString::fromStdString(error.what()));
    }
    return std::nullopt;
}

void HistoryWindowController::exportChosenPath() {
    const QString path = chooseExportPath_();
    // The chooser reports a cancelled dialog as an empty path: nothing is written and no alert is
    // shown.
    if (path.isEmpty()) return;
    if (const auto problem = exportHistory(path)) {
        // Only a failure is reported; the alert is non-blocking and deletes itself when closed.
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Export CSV"), *problem, QMessageBox::Ok,
                                      window_.get());
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    }
}

QMainWindow& HistoryWindowController::window() {
    if (!window_) windowDidLoad();
    return *window_;
}

QTableView& HistoryWindowController::tableView() {
    // Called only for its side effect, so tableView_ is set before it is dereferenced.
    window();
    return *tableView_;
}

QAction& HistoryWindowController::clearHistoryAction() {
    window();
    return *clearHistoryAction_;
}

QAction& HistoryWindowController::exportAction() {
    window();
    return *exportAction_;
}

HistoryStatisticsPanel& HistoryWindowController::statisticsPanel() {
    window();
    return *statistics_;
}

void HistoryWindowController::windowDidLoad() {
    // window_ owns the window; everything built below is parented to it, directly or through the
    // layout, and is deleted with it.
    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(QStringLiteral("History"));
    window_->resize(sizeWithinAvailableArea(*window_, QSize(460, 620)));
    closeOnEscape(*window_);

    // The model is parented to the window, not to the view.
    rows_ = new HistoryTableModel(preferences_, locale_, window_.get());

    tableView_ = new QTableView(window_.get());
    tableView_->setModel(rows_);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->verticalHeader()->hide();
    tableView_->horizontalHeader()->setStretchLastSection(true);
    // Created without a parent; addWidget below reparents it to the central widget.
    statistics_ = new HistoryStatisticsPanel(preferences_, clock_, calendar_);
    auto* central = new QWidget(window_.get());
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(statistics_);
    // A stretch of 1 gives the table all the spare height, and the panel keeps its natural height.
    layout->addWidget(tableView_, 1);
    window_->setCentralWidget(central);

    auto* toolbar = window_->addToolBar(QStringLiteral("History"));
    toolbar->setMovable(false);
    clearHistoryAction_ = toolbar->addAction(QStringLiteral("Clear History"));
    QObject::connect(clearHistoryAction_, &QAction::triggered, window_.get(), [this] { askToClearHistory(); });
    exportAction_ = toolbar->addAction(QStringLiteral("Export CSV…"));
    QObject::connect(exportAction_, &QAction::triggered, window_.get(), [this] { exportChosenPath(); });

    // Newest first: enabling sorting sorts once, by the indicator.
    tableView_->horizontalHeader()->setSortIndicator(HistoryTableModel::kDateColumn, Qt::DescendingOrder);
    tableView_->setSortingEnabled(true);
    // Sized after the first sort, to fit the widest date text.
    tableView_->resizeColumnToContents(HistoryTableModel::kDateColumn);
    // With an empty history, Clear starts disabled; historyDidChange() keeps this current.
    clearHistoryAction_->setEnabled(rows_->rowCount() > 0);
    // The subscription starts only once the window exists; changes made before the first show
    // reach the new model when it first reads the history.
    historyObservation_ = notifications_.addObserver(std::string(Preferences::Notifications::historyDidChange),
                                                     [this] { historyDidChange(); });
    // Any change to the interval or to either posture time makes the model read its Lasted column
    // again.
    spanSettings_ = std::make_unique<PreferenceBindings>(preferences_);
    for (const auto key :
         {PreferenceKey::scheduleInterval, PreferenceKey::correctPostureTime, PreferenceKey::unknownPostureTime})
        spanSettings_->follow(key, [this] { rows_->spansDidChange(); });
}

void HistoryWindowController::historyDidChange() {
    // The model goes first, so that rowCount() below sees the new history.
    rows_->historyDidChange();
    // Example: after clearHistory() rowCount() is 0, so Clear stays disabled until a posture is
    // recorded.
    clearHistoryAction_->setEnabled(rows_->rowCount() > 0);
    // A closed window's figures are read again when it is shown.
    if (window_->isVisible()) statistics_->refresh();
}

}  // namespace spinewise
