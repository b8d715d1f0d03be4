/*
 * Decides whether a Qt window will be drawn blended, and reports when that may have changed.
 * make() picks a fixed answer when Qt does not draw through xcb or when XFixes is missing.
 * Otherwise it opens a second xcb connection, and the constructor registers for XFixes owner
 * events on each screen's _NET_WM_CM_S<n> selection. A QSocketNotifier on that connection's
 * descriptor calls readEvents on the main event loop, which then calls the change handler.
 * blends() finds the window's root on Qt's own connection and asks who owns that screen's
 * selection.
 */
#include "platform/x11/X11WindowBlending.hpp"

#include "foundation/Log.hpp"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
// X11's headers define short macros (None, Success...): they come last.
#include <X11/Xlib.h>

namespace spinewise {
namespace {

/// The answer where it cannot change: every window blends, or none does.
class FixedWindowBlending final : public WindowBlending {
public:
    explicit FixedWindowBlending(bool blends) : blends_(blends) {}
    bool blends(QWidget&) override { return blends_; }
    // The handler is dropped, because this answer never changes and so nothing would call it.
    void setChangeHandler(std::function<void()>) override {}

private:
    bool blends_;
};

/// An xcb reply, freed with the C library's free().
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Wraps an xcb reply, which is null when the request failed. unique_ptr skips the deleter for
// null, so only real replies are freed.
template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

/// The display name Qt's own connection was opened with, or none when Qt does not draw through xcb.
const char* qtDisplayName() {
    // A missing X11 interface or display means Qt draws some other way, and callers then take the
    // fixed "blends" answer.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return nullptr;
    return XDisplayString(x11->display());
}

}  // namespace

// Deleter of connection_, so the private connection closes with this object.
void X11WindowBlending::Disconnect::operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }

std::unique_ptr<WindowBlending> X11WindowBlending::make() {
    const char* displayName = qtDisplayName();
    if (!displayName) return std::make_unique<FixedWindowBlending>(true);
    // xcb_connect returns a connection object even on failure, so it is checked for errors and
    // disconnected on either path below.
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    const xcb_query_extension_reply_t* xfixes =
        xcb_connection_has_error(connection) ? nullptr : xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        xcb_disconnect(connection);
        // Without XFixes no compositing manager can run either.
        logLine("Cannot follow the compositing manager: the alert shows along the screen's edges");
        return std::make_unique<FixedWindowBlending>(false);
    }
    // The extension answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // `new`, because the constructor is private. first_event is read now, while the connection
    // that owns the extension data is still open.
    return std::unique_ptr<WindowBlending>(new X11WindowBlending(connection, xfixes->first_event));
}

// XFixes numbers its events from the server-assigned base. For example, a base of 87 gives 87 +
// XCB_XFIXES_SELECTION_NOTIFY. The notifier watches the private connection's socket.
X11WindowBlending::X11WindowBlending(xcb_connection_t* connection, std::uint8_t firstXFixesEvent)
    : connection_(connection), selectionNotifyEvent_(firstXFixesEvent + XCB_XFIXES_SELECTION_NOTIFY),
      notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
    // Subscribing needs connection_ and screens_, both already set up by the member initialisers.
    // The lambda is tied to `this`, so it is disconnected when this object dies.
    watchSelections();
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

// Members die in reverse order of declaration, so notifier_ stops watching the socket before
// connection_ closes it.
X11WindowBlending::~X11WindowBlending() = default;

void X11WindowBlending::watchSelections() {
    xcb_connection_t* connection = connection_.get();
    constexpr std::uint32_t kOwnerEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                           XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                           XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    int number = 0;
    // `number` counts screens from 0 in the server's root order, which is the <n> of each
    // selection name.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0;
         xcb_screen_next(&roots), ++number) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(number);
        const auto atom = owned(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr));
        // A screen whose atom could not be interned is not recorded, so windows on it are reported
        // as not blended.
        if (!atom) continue;
        screens_.push_back({roots.data->root, atom->atom});
        xcb_xfixes_select_selection_input(connection, roots.data->root, atom->atom, kOwnerEvents);
    }
    // Selecting input has no reply, so the requests sit in the buffer until flushed.
    xcb_flush(connection);
}

bool X11WindowBlending::blends(QWidget& window) {
    // Asked on Qt's connection, which made the window: the server knows it by then.
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The geometry reply names the window's root, which tells which screen it is on. The owner is
    // queried on every call rather than cached.
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) return false;
    for (const auto& screen : screens_) {
        // For example, a window on the second screen matches screens_[1] and is judged by the
        // owner of _NET_WM_CM_S1.
        if (screen.root != geometry->root) continue;
        const auto owner = owned(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, screen.selection), nullptr));
        return owner && owner->owner != XCB_NONE;
    }
    return false;
}

void X11WindowBlending::setChangeHandler(std::function<void()> changed) { changed_ = std::move(changed); }

void X11WindowBlending::readEvents() {
    bool ownerChanged = false;
    // Drains every event already read from the socket, so one wake-up handles a burst of events.
    while (auto* event = xcb_poll_for_event(connection_.get())) {
        // The mask clears the high bit that marks events sent by another client, so those count as
        // well.
        if ((event->response_type & 0x7F) == selectionNotifyEvent_) ownerChanged = true;
        std::free(event);
    }
    // Once the connection has failed, the notifier is switched off so the loop stops waking for
    // that socket. blends() keeps working on Qt's connection.
    if (xcb_connection_has_error(connection_.get())) notifier_.setEnabled(false);
    // The handler runs at most once per drain, however many owner changes arrived.
    if (ownerChanged && changed_) changed_();
}

}  // namespace spinewise
