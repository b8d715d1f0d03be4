#pragma once

#include "platform/ScreenCover.hpp"
#include "platform/wayland/LayerSurface.hpp"
#include "platform/wayland/WaylandConnection.hpp"

#include <map>
#include <memory>
#include <optional>

namespace spinewise {

/// The overlay drawn by a Wayland compositor that offers the wlr layer shell
/// (sway, KDE Plasma, Hyprland and the other wlroots desktops): one layer
/// surface on each output, from a connection of the program's own, so it
/// works whatever Qt's platform. Main thread only.
class LayerShellCover final : public ScreenCover {
public:
    /// The cover when WAYLAND_DISPLAY names a compositor with a layer shell;
    /// nullptr elsewhere. A diagnostic line tells which.
    static std::unique_ptr<LayerShellCover> make();
    ~LayerShellCover() override;

    void show(const Color& color, double alpha, CoverShape shape) override;
    void hide() override;
    bool isShown() const override { return look_.has_value(); }
    bool isAvailable() const override { return connection_->isAlive(); }

private:
    explicit LayerShellCover(std::unique_ptr<WaylandConnection> connection);
    void cover(wl_output* output);

    std::unique_ptr<WaylandConnection> connection_;
    /// What is shown, none while hidden.
    std::optional<CoverLook> look_;
    std::map<wl_output*, std::unique_ptr<LayerSurface>> surfaces_;
};

}  // namespace spinewise
