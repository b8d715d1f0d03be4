#pragma once

#include "foundation/ResourceBundle.hpp"
#include "platform/sound/SoundDecoding.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace spinewise {

class Preferences;

/// A sound loaded into memory, played once per play(). Main thread only.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    /// Plays the sound once from its start; quietly nothing without an audio device.
    virtual void play() = 0;
    virtual void stop() = 0;

protected:
    AlertSound() = default;
    AlertSound(const AlertSound&) = default;
    AlertSound& operator=(const AlertSound&) = default;
};

/// Makes the sound held in a file's contents; null when they are no sound it can decode.
using SoundMaker = std::function<std::unique_ptr<AlertSound>(const QByteArray& contents)>;

/// PCM samples and their format.
struct PcmAudio {
    QAudioFormat format;
    QByteArray samples;
};

/// The format sounds are decoded into for `output`: the one it prefers, or
/// 48000 frames a second in two 16-bit channels without a device.
SampleFormat sampleFormatFor(const QAudioDevice& output);

/// The samples of a sound file's contents (Ogg Vorbis, Opus, FLAC, MP3 or
/// WAVE, at most 10 seconds) in `format`; nothing and why when they cannot be decoded.
std::optional<PcmAudio> decodePcm(const QByteArray& contents, const SampleFormat& format,
                                  std::string* problem = nullptr);

/// The last sound decoded, kept in memory: contents read again unchanged,
/// for the same format, are not decoded again (an alert reads its file each
/// time, so that a file replaced since it was picked is heard as it is now).
/// Main thread only.
class LastDecodedSound {
public:
    /// decodePcm, or what it gave for these contents and this format last time.
    std::optional<PcmAudio> decode(const QByteArray& contents, const SampleFormat& format);
    /// How many times contents were decoded.
    int decodings() const { return decodings_; }

private:
    QByteArray contents_;
    SampleFormat format_;
    std::optional<PcmAudio> audio_;
    int decodings_ = 0;
};

/// Decoded samples played on the default audio output. Without an output
/// device, or with one that cannot take the samples' format, play() does nothing.
class QtAlertSound final : public AlertSound {
public:
    explicit QtAlertSound(PcmAudio audio);
    ~QtAlertSound() override;
    QtAlertSound(const QtAlertSound&) = delete;
    QtAlertSound& operator=(const QtAlertSound&) = delete;

    void play() override;
    void stop() override;

    /// Whether samples are being played (for tests).
    bool isPlaying() const;

private:
    PcmAudio audio_;
    QBuffer samples_;
    std::unique_ptr<QAudioSink> sink_;
};

/// The program's SoundMaker: the file decoded for the default audio output
/// (LastDecodedSound: the same file is decoded once), played with Qt Multimedia.
std::unique_ptr<AlertSound> qtSoundFromContents(const QByteArray& contents);

/// Chooses the alert sound: the file the user picked, else the program's own
/// "Basso". The pick is kept as a bookmark in the user defaults; here a
/// bookmark is the file's path in UTF-8 bytes. Problems with the picked file
/// are logged and fall back to "Basso"; a missing or broken "Basso" is an
/// installation fault that stops the program.
class AlertSoundSource {
public:
    AlertSoundSource(const Preferences& preferences, const ResourceBundle& resources, SoundMaker makeSound);

    /// soundFromBookmark(), or the default sound when that gives nothing.
    std::unique_ptr<AlertSound> alertSound();

    /// The picked file's sound, loaded from a copy of its contents (read
    /// with the bounded reader: at most 8 MB); null without a bookmark, and
    /// null after a logged line when the file is gone ("Error resolving URL
    /// from bookmark: ") or holds no sound ("Could not create sound from: ").
    std::unique_ptr<AlertSound> soundFromBookmark();

    /// "Basso".
    std::unique_ptr<AlertSound> defaultSound();

private:
    std::unique_ptr<AlertSound> soundFromFile(const std::filesystem::path& location);

    const Preferences& preferences_;
    const ResourceBundle& resources_;
    SoundMaker makeSound_;
};

}  // namespace spinewise
