#include "shell/AlertSound.hpp"

#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "foundation/WaveFileCheck.hpp"
#include "settings/DefaultSound.hpp"
#include "settings/Preferences.hpp"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QWaveDecoder>

#include <optional>
#include <string>
#include <system_error>

namespace spinewise {
std::optional<WaveAudio> decodeWave(const QByteArray& contents) {
    if (waveFileProblem({contents.constData(), static_cast<std::size_t>(contents.size())})) return std::nullopt;
    QByteArray data = contents;
    QBuffer source(&data);
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    // With the whole file at hand the decoder reads the header while opening.
    QWaveDecoder decoder(&source);
    if (!decoder.open(QIODevice::ReadOnly) || !decoder.audioFormat().isValid()) return std::nullopt;
    return WaveAudio{decoder.audioFormat(), decoder.readAll()};
}

QtAlertSound::QtAlertSound(WaveAudio audio) : audio_(std::move(audio)) { samples_.setBuffer(&audio_.samples); }

QtAlertSound::~QtAlertSound() { stop(); }

void QtAlertSound::play() {
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || !output.isFormatSupported(audio_.format)) return;
    if (!samples_.open(QIODevice::ReadOnly)) return;
    sink_ = std::make_unique<QAudioSink>(output, audio_.format);
    sink_->start(&samples_);
}

void QtAlertSound::stop() {
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    samples_.close();
}

bool QtAlertSound::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

std::unique_ptr<AlertSound> qtSoundFromContents(const QByteArray& contents) {
    auto audio = decodeWave(contents);
    if (!audio) return nullptr;
    return std::make_unique<QtAlertSound>(std::move(*audio));
}

AlertSoundSource::AlertSoundSource(const Preferences& preferences, const ResourceBundle& resources,
                                   SoundMaker makeSound)
    : preferences_(preferences), resources_(resources), makeSound_(std::move(makeSound)) {}

std::unique_ptr<AlertSound> AlertSoundSource::alertSound() {
    if (auto picked = soundFromBookmark()) return picked;
    return defaultSound();
}

std::unique_ptr<AlertSound> AlertSoundSource::soundFromBookmark() {
    const auto bookmark = preferences_.notificationSoundBookmark();
    if (!bookmark) return nullptr;
    const std::string path(reinterpret_cast<const char*>(bookmark->data()), bookmark->size());
    std::error_code error;
    if (path.empty() || path.find('\0') != std::string::npos) {
        logLine("Error resolving URL from bookmark: The bookmark holds no file path");
        return nullptr;
    }
    if (!std::filesystem::exists(path, error)) {
        logLine("Error resolving URL from bookmark: The file \"" + path + "\" does not exist");
        return nullptr;
    }
    return soundFromFile(path);
}

std::unique_ptr<AlertSound> AlertSoundSource::defaultSound() {
    const auto location = resources_.requiredResource(kDefaultSoundResource);
    auto sound = soundFromFile(location);
    if (!sound) fatalError("The default sound " + location.string() + " cannot be played");
    return sound;
}

std::unique_ptr<AlertSound> AlertSoundSource::soundFromFile(const std::filesystem::path& location) {
    // Checked before it is read whole: a picked file may be anything.
    const auto read = readWaveFile(location);
    auto sound = read.problem ? nullptr : makeSound_(QByteArray::fromStdString(read.bytes));
    if (!sound) logLine("Could not create sound from: " + location.string());
    return sound;
}

}  // namespace spinewise
