/*
 * Lays out a popup frame over a PresetsViewController, which holds the list of presets and writes
 * them to the store. Button clicks and in-place title edits go to the controller; afterwards the
 * list widget is rebuilt from the controller's presets, or the edited row is reset to the title it
 * kept. Each row's check mark follows the eye-level preference, which is observed for the popup's
 * whole lifetime. Showing reloads from the store. While the popup is visible, moves and resizes of
 * the anchor's window keep it centred above the anchor.
 */
#include "windows/calibration/PresetsPopover.hpp"

#include "settings/Preferences.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace spinewise {
namespace {

/// Item data: whether the row holds the eye level in force.
constexpr int kInForceRole = Qt::UserRole + 1;

/// A check mark in `color`, or an empty square of the same size, so that the
/// titles line up either way.
QIcon inForceIcon(bool inForce, const QColor& color, int size) {
    QPixmap pixmap(size, size);
    // Filled transparent so that unmarked rows still get an icon of the same size and their titles
    // line up.
    pixmap.fill(Qt::transparent);
    if (inForce) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tick;
        // Points are fractions of the icon size; for a size of 16 the tick runs from (2.88, 8.8)
        // through (6.72, 12.48) to (13.44, 3.84).
        tick.moveTo(size * 0.18, size * 0.55);
        tick.lineTo(size * 0.42, size * 0.78);
        tick.lineTo(size * 0.84, size * 0.24);
        // The stroke is 14 % of the icon size, with round caps and joins.
        painter.setPen(QPen(color, size * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }
    return QIcon(pixmap);
}

}  // namespace

PresetsPopover::PresetsPopover(Presets& store, Preferences& preferences, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), controller_(store, preferences),
      list_(new QListWidget(this)), saveButton_(new QPushButton(tr("Save"), this)),
      applyButton_(new QPushButton(tr("Apply"), this)), renameButton_(new QPushButton(tr("Rename"), this)),
      deleteButton_(new QPushButton(tr("Delete"), this)),
      eyeLevelObservation_(preferences.observe(PreferenceKey::eyeLevelInPercent, [this] { refreshMarks(); })) {
    setFrameShape(QFrame::StyledPanel);
    // A click outside only closes it: the presets button must not open it again at once.
    setAttribute(Qt::WA_NoMouseReplay);
    // Extended selection lets Apply and Delete act on several rows at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton_);
    buttons->addWidget(applyButton_);
    buttons->addWidget(renameButton_);
    buttons->addWidget(deleteButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(saveButton_, &QPushButton::clicked, this, [this] {
        controller_.saveCurrentEyeLevel();
        // Rebuilt from the controller so the new preset appears as the last row.
        refreshList();
    });
    connect(applyButton_, &QPushButton::clicked, this, [this] { controller_.apply(selectedRows()); });
    connect(renameButton_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* current = list_->currentItem()) list_->editItem(current);
    });
    // Programmatic changes to items run under a QSignalBlocker, so only real edits reach
    // titleEdited.
    connect(list_, &QListWidget::itemChanged, this, &PresetsPopover::titleEdited);
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        controller_.remove(selectedRows());
        refreshList();
    });
}

void PresetsPopover::showAbove(QWidget& anchor) {
    anchor_ = &anchor;
    // The event filter is moved only when the anchor lies in a different window, so one window is
    // never watched twice.
    if (anchorWindow_ != anchor.window()) {
        if (anchorWindow_) anchorWindow_->removeEventFilter(this);
        anchorWindow_ = anchor.window();
        anchorWindow_->installEventFilter(this);
    }
    // Sized before placing, since the position depends on the popup's height.
    adjustSize();
    placeAboveAnchor();
    show();
    raise();
}

void PresetsPopover::placeAboveAnchor() {
    if (!anchor_) return;
    const QPoint anchorTopLeft = anchor_->mapToGlobal(QPoint(0, 0));
    // E.g. an anchor at (100, 500) that is 80 wide and a popup of 200x150 give (40, 350): centred
    // and just above it.
    move(anchorTopLeft.x() + (anchor_->width() - width()) / 2, anchorTopLeft.y() - height());
}

void PresetsPopover::showEvent(QShowEvent* event) {
    // Reloaded before the base handler, so every opening shows the store's current presets.
    controller_.reload();
    refreshList();
    QFrame::showEvent(event);
}

void PresetsPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit hidden();
}

bool PresetsPopover::eventFilter(QObject* watched, QEvent* event) {
    const bool windowMoved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == anchorWindow_ && windowMoved && isVisible()) placeAboveAnchor();
    // Always defers to the base, so the anchor window still gets its own events.
    return QFrame::eventFilter(watched, event);
}

std::vector<std::size_t> PresetsPopover::selectedRows() const {
    std::vector<std::size_t> rows;
    // Rows come in the selection model's order, not sorted.
    for (const auto& index : list_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    return rows;
}

bool PresetsPopover::isMarkedInForce(int row) const {
    const QListWidgetItem* item = list_->item(row);
    return item && item->data(kInForceRole).toBool();
}

void PresetsPopover::refreshList() {
    // Blocked so that clearing and adding items trigger no itemChanged, and so no titleEdited.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& preset : controller_.presets()) {
        auto* item = new QListWidgetItem(QString::fromStdString(preset->title()), list_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    refreshMarks();
}

void PresetsPopover::refreshMarks() {
    const QSignalBlocker quiet(list_);
    // The icon is one text line high, matching the row's font.
    const int iconSize = list_->fontMetrics().height();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool inForce = controller_.isInForce(static_cast<std::size_t>(row));
        item->setData(kInForceRole, inForce);
        item->setIcon(inForceIcon(inForce, list_->palette().color(QPalette::Text), iconSize));
        // An empty tool tip removes a tip left over from when the row was marked.
        item->setToolTip(inForce ? tr("The eye level in force") : QString());
    }
}

void PresetsPopover::titleEdited(QListWidgetItem* item) {
    const int row = list_->row(item);
    // A row of -1 means the item is no longer in the list.
    if (row < 0) return;
    controller_.rename(static_cast<std::size_t>(row), item->text().toStdString());
    // Shows the title kept: trimmed, or the old one for an empty title.
    const QSignalBlocker quiet(list_);
    item->setText(QString::fromStdString(controller_.presets()[static_cast<std::size_t>(row)]->title()));
}

}  // namespace spinewise
