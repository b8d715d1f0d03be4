/*
 * Keeps one LayerSurface per output while shown, all painted with one CoverLook. show stores the
 * look and repaints or creates a surface on every current output, and the output listeners do the
 * same for outputs that appear later or drop the surface of one that leaves. hide forgets the look
 * and destroys every surface, and the following flush sends those requests.
 */
#include "platform/wayland/LayerShellCover.hpp"

#include "foundation/Log.hpp"

namespace spinewise {

std::unique_ptr<LayerShellCover> LayerShellCover::make() {
    auto connection = WaylandConnection::open();
    if (!connection) return nullptr;
    if (!connection->layerShell()) {
        logLine("The Wayland compositor offers no layer shell: the overlay is a window");
        return nullptr;
    }
    logLine("The overlay is a layer surface of the Wayland compositor on each output");
    return std::unique_ptr<LayerShellCover>(new LayerShellCover(std::move(connection)));
}

LayerShellCover::LayerShellCover(std::unique_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {
    // Both lambdas capture this, so the destructor must clear them before the object goes.
    connection_->setOutputListeners([this](wl_output* output) { cover(output); },
                                    [this](wl_output* output) { surfaces_.erase(output); });
}

LayerShellCover::~LayerShellCover() {
    // Surfaces go first: each holds a reference to the connection and must be destroyed while it
    // is open.
    surfaces_.clear();
    connection_->setOutputListeners({}, {});
}

void LayerShellCover::show(const Color& color, double alpha, CoverShape shape) {
    look_ = CoverLook{color, alpha, shape};
    for (const auto& [name, output] : connection_->outputs()) cover(output);
    connection_->flush();
}

void LayerShellCover::hide() {
    look_.reset();
    surfaces_.clear();
    connection_->flush();
}

void LayerShellCover::cover(wl_output* output) {
    if (!look_) return;
    // operator[] adds an empty slot for an unseen output, which the else branch fills.
    auto& surface = surfaces_[output];
    if (surface) {
        surface->repaint(*look_);
    } else {
        surface = std::make_unique<LayerSurface>(*connection_, output, *look_);
    }
}

}  // namespace spinewise
