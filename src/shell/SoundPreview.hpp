#pragma once

#include "shell/AlertSound.hpp"

#include <memory>

namespace spinewise {

/// Plays the alert sound now, as the next alert would play it: the picked
/// file, else "Basso". Each play loads the sound afresh, so a new pick is
/// heard at once, and stops the one before. Main thread only.
class SoundPreview {
public:
    explicit SoundPreview(AlertSoundSource sounds) : sounds_(std::move(sounds)) {}
    ~SoundPreview();
    SoundPreview(const SoundPreview&) = delete;
    SoundPreview& operator=(const SoundPreview&) = delete;

    void play();

private:
    AlertSoundSource sounds_;
    std::unique_ptr<AlertSound> playing_;
};

}  // namespace spinewise
