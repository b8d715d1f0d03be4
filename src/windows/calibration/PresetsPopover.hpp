#pragma once

#include "windows/calibration/PresetsViewController.hpp"

#include <QFrame>
#include <QPointer>

#include <cstddef>
#include <vector>

class QListWidget;
class QPushButton;

namespace spinewise {

/// The presets popup: the list of presets with buttons to save the current
/// eye level, apply the selected preset and delete the selected ones. It
/// stays open while used, closes on Esc or a click outside it (that click
/// goes nowhere else), follows its anchor's window when that moves, and
/// reloads the list from the store every time it shows.
class PresetsPopover final : public QFrame {
    Q_OBJECT

public:
    PresetsPopover(Presets& store, Preferences& preferences, QWidget* parent);

    /// Shows the popup above `anchor`, centred on it.
    void showAbove(QWidget& anchor);

    QListWidget& list() const { return *list_; }
    QPushButton& saveButton() const { return *saveButton_; }
    QPushButton& applyButton() const { return *applyButton_; }
    QPushButton& deleteButton() const { return *deleteButton_; }

signals:
    /// However it closed.
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAboveAnchor();
    std::vector<std::size_t> selectedRows() const;
    void refreshList();

    PresetsViewController controller_;
    QListWidget* list_;
    QPushButton* saveButton_;
    QPushButton* applyButton_;
    QPushButton* deleteButton_;
    QPointer<QWidget> anchor_;
    /// The anchor's window, watched for moves.
    QPointer<QWidget> anchorWindow_;
};

}  // namespace spinewise
