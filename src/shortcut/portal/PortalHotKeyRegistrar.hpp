#pragma once

#include "shortcut/HotKeyRegistrar.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace spinewise {

class PortalShortcutSession;

/// Global hot keys through the desktop's global shortcuts portal
/// (org.freedesktop.portal.GlobalShortcuts), the way to them in a Wayland
/// session. Each hot key has a session of its own, closed when it is
/// unregistered; the combination is the trigger the portal is asked to prefer.
/// The portal knows no double taps of a modifier: they are refused.
class PortalHotKeyRegistrar final : public QObject, public HotKeyRegistrar {
public:
    /// What the desktop shows its user for the hot key of an identifier.
    using Describe = std::function<QString(std::string_view identifier)>;

    /// The version of the global shortcuts interface the portal on `bus`
    /// offers; none when no portal runs there or it lacks the interface (no
    /// backend of the desktop implements it). Waits for the portal's answer.
    static std::optional<unsigned> interfaceVersion(const QDBusConnection& bus);

    PortalHotKeyRegistrar(QDBusConnection bus, Describe describe);
    ~PortalHotKeyRegistrar() override;
    PortalHotKeyRegistrar(const PortalHotKeyRegistrar&) = delete;
    PortalHotKeyRegistrar& operator=(const PortalHotKeyRegistrar&) = delete;

    void unregisterHotKey(std::string_view identifier) override;
    /// True once the portal is asked; whether the desktop binds the trigger is logged when it answers.
    bool registerHotKey(std::string identifier, KeyShortcut shortcut, std::function<void()> action) override;
    bool acceptsDoubleTaps() const override { return false; }

private:
    QDBusConnection bus_;
    Describe describe_;
    /// Each session deletes itself once ended.
    std::map<std::string, PortalShortcutSession*, std::less<>> sessions_;
};

}  // namespace spinewise
