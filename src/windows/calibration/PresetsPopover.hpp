#pragma once

#include "foundation/ObserverRegistry.hpp"
#include "windows/calibration/PresetsViewController.hpp"

#include <QFrame>
#include <QPointer>

#include <cstddef>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace spinewise {

/// The presets popup: the list of presets, those with the eye level in force
/// marked, with buttons to save the current eye level, apply the selected
/// preset, rename the current one and delete the selected ones. A title is
/// edited in place (Rename, a double click or F2): Enter keeps it, Esc leaves
/// the old one. It stays open while used, closes on Esc or a click outside it
/// (that click goes nowhere else), follows its anchor's window when that
/// moves, and reloads the list from the store every time it shows.
class PresetsPopover final : public QFrame {
    Q_OBJECT

public:
    PresetsPopover(Presets& store, Preferences& preferences, QWidget* parent);

    /// Shows the popup above `anchor`, centred on it.
    void showAbove(QWidget& anchor);

    QListWidget& list() const { return *list_; }
    QPushButton& saveButton() const { return *saveButton_; }
    QPushButton& applyButton() const { return *applyButton_; }
    QPushButton& renameButton() const { return *renameButton_; }
    QPushButton& deleteButton() const { return *deleteButton_; }
    /// Whether the row is marked as holding the eye level in force.
    bool isMarkedInForce(int row) const;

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
    /// Marks the rows whose eye level is the one in force.
    void refreshMarks();
    void titleEdited(QListWidgetItem* item);

    PresetsViewController controller_;
    QListWidget* list_;
    QPushButton* saveButton_;
    QPushButton* applyButton_;
    QPushButton* renameButton_;
    QPushButton* deleteButton_;
    ObservationToken eyeLevelObservation_;
    QPointer<QWidget> anchor_;
    /// The anchor's window, watched for moves.
    QPointer<QWidget> anchorWindow_;
};

}  // namespace spinewise
