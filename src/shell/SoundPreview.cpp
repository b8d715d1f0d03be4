/*
 * Plays a freshly loaded alert sound after stopping the previous one; destruction stops it too.
 */
#include "shell/SoundPreview.hpp"

namespace spinewise {

SoundPreview::~SoundPreview() {
    if (playing_) playing_->stop();
}

void SoundPreview::play() {
    if (playing_) playing_->stop();
    playing_ = sounds_.alertSound();
    playing_->play();
}

}  // namespace spinewise
