#include "shell/StatusMenus.hpp"

#include <QKeyEvent>

#include <algorithm>
#include <optional>
#include <string>

namespace spinewise {
namespace {

/// The entries with the alternate interval titles left out: those change
/// every second and are updated in place.
std::vector<StatusMenuItem> withoutAlternateTitles(std::vector<StatusMenuItem> items) {
    for (auto& item : items) {
        if (item.isAlternate) item.title.clear();
    }
    return items;
}

std::optional<std::string> alternateTitle(const std::vector<StatusMenuItem>& items) {
    const auto found = std::ranges::find_if(items, &StatusMenuItem::isAlternate);
    if (found == items.end()) return std::nullopt;
    return found->title;
}

/// Takes the Alt key's presses and releases from a pop-up menu, which some
/// styles close on Alt (menu-bar navigation), and tells whether it is held.
class AlternateKeyFilter final : public QObject {
public:
    AlternateKeyFilter(QObject* parent, std::function<void(bool held)> changed)
        : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) {
            return QObject::eventFilter(watched, event);
        }
        changed_(type == QEvent::KeyPress);
        return true;
    }

private:
    std::function<void(bool held)> changed_;
};

}  // namespace

StatusMenus::StatusMenus(Sources sources, Queue& queue) : sources_(std::move(sources)), queue_(queue) {}

StatusMenus::~StatusMenus() = default;

std::unique_ptr<QMenu> StatusMenus::popUpMenu() {
    auto menu = std::make_unique<QMenu>();
    track(*menu, false);
    fill(*menu, menus_.at(menu.get()));
    // Alt swaps the interval titles at once; the one-second refresh is for the host's menus.
    // The guard is gone once this object is being destroyed, which may be before the menu.
    const QPointer<QObject> alive = &menuSignals_;
    menu->installEventFilter(new AlternateKeyFilter(menu.get(), [this, alive, shown = menu.get()](bool held) {
        if (!alive) return;
        if (const auto found = menus_.find(shown); found != menus_.end())
            StatusMenuWidget::showAlternate(found->second.primary, found->second.alternate, held);
    }));
    return menu;
}

std::unique_ptr<QMenu> StatusMenus::hostMenu() {
    auto menu = std::make_unique<QMenu>();
    track(*menu, true);
    // Some hosts read the entries before they ever say the menu is about to show.
    fill(*menu, menus_.at(menu.get()));
    return menu;
}

void StatusMenus::refresh() {
    for (auto& [menu, tracked] : menus_) {
        if (tracked.open || tracked.drawnByHost) update(*menu, tracked);
    }
}

void StatusMenus::track(QMenu& menu, bool drawnByHost) {
    menus_[&menu].drawnByHost = drawnByHost;
    QObject::connect(&menu, &QMenu::aboutToShow, &menuSignals_, [this, shown = &menu] { opened(*shown); });
    QObject::connect(&menu, &QMenu::aboutToHide, &menuSignals_, [this, hidden = &menu] { closed(hidden); });
    QObject::connect(&menu, &QObject::destroyed, &menuSignals_, [this, gone = &menu] {
        closed(gone);
        menus_.erase(gone);
    });
}

void StatusMenus::fill(QMenu& menu, Tracked& tracked) {
    tracked.items = sources_.items();
    const StatusMenuWidget widget(menu, tracked.items, sources_.isAlternateKeyHeld(), sources_.perform,
                                  sources_.presetSubmenu);
    tracked.primary = widget.primaryAction();
    tracked.alternate = widget.alternateAction();
}

void StatusMenus::update(QMenu& menu, Tracked& tracked) {
    auto items = sources_.items();
    if (withoutAlternateTitles(items) != withoutAlternateTitles(tracked.items)) {
        fill(menu, tracked);
        return;
    }
    tracked.items = std::move(items);
    if (!tracked.alternate) return;
    const auto title = QString::fromStdString(alternateTitle(tracked.items).value_or(std::string()));
    if (tracked.alternate->text() != title) tracked.alternate->setText(title);
    StatusMenuWidget::showAlternate(tracked.primary, tracked.alternate, sources_.isAlternateKeyHeld());
}

void StatusMenus::opened(QMenu& menu) {
    auto& tracked = menus_.at(&menu);
    if (tracked.drawnByHost) {
        fill(menu, tracked);
        tracked.patience =
            std::make_unique<DispatchTimer>(kHostMenuPatience, false, queue_, [this, shown = &menu] { closed(shown); });
        tracked.patience->start();
    }
    if (tracked.open) return;
    tracked.open = true;
    if (openCount_++ > 0) return;
    refresh_ = std::make_unique<DispatchTimer>(1.0, true, queue_, [this] { refresh(); });
    refresh_->start();
    sources_.openChanged(true);
}

void StatusMenus::closed(QMenu* menu) {
    const auto found = menus_.find(menu);
    if (found == menus_.end() || !found->second.open) return;
    found->second.open = false;
    found->second.patience.reset();
    if (--openCount_ > 0) return;
    refresh_.reset();
    sources_.openChanged(false);
}

}  // namespace spinewise
