#include "windows/HistoryWindowController.hpp"

#include "foundation/NotificationCenter.hpp"
#include "settings/Preferences.hpp"
#include "windows/EscapeCloses.hpp"
#include "windows/HistoryTableModel.hpp"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QToolBar>

#include <string>

namespace spinewise {

HistoryWindowController::HistoryWindowController(Preferences& preferences, NotificationCenter& notifications,
                                                 QLocale locale)
    : preferences_(preferences), notifications_(notifications), locale_(std::move(locale)) {}

HistoryWindowController::~HistoryWindowController() = default;

void HistoryWindowController::showWindow() {
    QMainWindow& shown = window();
    shown.show();
    shown.raise();
    shown.activateWindow();
}

void HistoryWindowController::clearHistory() { preferences_.setHistory({}); }

QMainWindow& HistoryWindowController::window() {
    if (!window_) windowDidLoad();
    return *window_;
}

QTableView& HistoryWindowController::tableView() {
    window();
    return *tableView_;
}

QAction& HistoryWindowController::clearHistoryAction() {
    window();
    return *clearHistoryAction_;
}

void HistoryWindowController::windowDidLoad() {
    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(QStringLiteral("History"));
    window_->resize(420, 480);
    closeOnEscape(*window_);

    rows_ = new HistoryTableModel(preferences_, locale_, window_.get());

    tableView_ = new QTableView(window_.get());
    tableView_->setModel(rows_);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->verticalHeader()->hide();
    tableView_->horizontalHeader()->setStretchLastSection(true);
    window_->setCentralWidget(tableView_);

    auto* toolbar = window_->addToolBar(QStringLiteral("History"));
    toolbar->setMovable(false);
    clearHistoryAction_ = toolbar->addAction(QStringLiteral("Clear History"));
    QObject::connect(clearHistoryAction_, &QAction::triggered, window_.get(), [this] { clearHistory(); });

    // Newest first: enabling sorting sorts once, by the indicator.
    tableView_->horizontalHeader()->setSortIndicator(HistoryTableModel::kDateColumn, Qt::DescendingOrder);
    tableView_->setSortingEnabled(true);
    tableView_->resizeColumnToContents(HistoryTableModel::kDateColumn);
    clearHistoryAction_->setEnabled(rows_->rowCount() > 0);
    historyObservation_ = notifications_.addObserver(std::string(Preferences::Notifications::historyDidChange),
                                                     [this] { historyDidChange(); });
}

void HistoryWindowController::historyDidChange() {
    rows_->historyDidChange();
    clearHistoryAction_->setEnabled(rows_->rowCount() > 0);
}

}  // namespace spinewise
