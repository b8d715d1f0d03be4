#include "windows/calibration/PresetsPopover.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace spinewise {

PresetsPopover::PresetsPopover(Presets& store, Preferences& preferences, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), controller_(store, preferences),
      list_(new QListWidget(this)), saveButton_(new QPushButton(tr("Save"), this)),
      applyButton_(new QPushButton(tr("Apply"), this)), deleteButton_(new QPushButton(tr("Delete"), this)) {
    setFrameShape(QFrame::StyledPanel);
    // A click outside only closes it: the presets button must not open it again at once.
    setAttribute(Qt::WA_NoMouseReplay);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton_);
    buttons->addWidget(applyButton_);
    buttons->addWidget(deleteButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(saveButton_, &QPushButton::clicked, this, [this] {
        controller_.saveCurrentEyeLevel();
        refreshList();
    });
    connect(applyButton_, &QPushButton::clicked, this, [this] { controller_.apply(selectedRows()); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        controller_.remove(selectedRows());
        refreshList();
    });
}

void PresetsPopover::showAbove(QWidget& anchor) {
    anchor_ = &anchor;
    if (anchorWindow_ != anchor.window()) {
        if (anchorWindow_) anchorWindow_->removeEventFilter(this);
        anchorWindow_ = anchor.window();
        anchorWindow_->installEventFilter(this);
    }
    adjustSize();
    placeAboveAnchor();
    show();
    raise();
}

void PresetsPopover::placeAboveAnchor() {
    if (!anchor_) return;
    const QPoint anchorTopLeft = anchor_->mapToGlobal(QPoint(0, 0));
    move(anchorTopLeft.x() + (anchor_->width() - width()) / 2, anchorTopLeft.y() - height());
}

void PresetsPopover::showEvent(QShowEvent* event) {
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
    return QFrame::eventFilter(watched, event);
}

std::vector<std::size_t> PresetsPopover::selectedRows() const {
    std::vector<std::size_t> rows;
    for (const auto& index : list_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    return rows;
}

void PresetsPopover::refreshList() {
    list_->clear();
    for (const auto& preset : controller_.presets()) list_->addItem(QString::fromStdString(preset->title()));
}

}  // namespace spinewise
