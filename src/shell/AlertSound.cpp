/*
 * Turns sound file contents into PCM in the default output's preferred format, plays it through a
 * Qt audio sink, and chooses which file the alert plays. AlertSoundSource tries the path kept as
 * the bookmark, reads it with the bounded reader and hands the bytes to its SoundMaker.
 * qtSoundFromContents decodes through one process-wide LastDecodedSound, so unchanged contents are
 * not decoded twice, and wraps the samples in a QtAlertSound. When the picked file gives nothing
 * the bundled default resource is used, and a failure there ends the program.
 */
#include "shell/AlertSound.hpp"

#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "platform/sound/SoundFile.hpp"
#include "settings/DefaultSound.hpp"
#include "settings/Preferences.hpp"

#include <QMediaDevices>

#include <optional>
#include <string>
#include <system_error>

namespace spinewise {
namespace {

std::optional<SampleFormat::Type> sampleType(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8: return SampleFormat::Type::unsigned8;
    case QAudioFormat::Int16: return SampleFormat::Type::signed16;
    case QAudioFormat::Int32: return SampleFormat::Type::signed32;
    case QAudioFormat::Float: return SampleFormat::Type::float32;
    case QAudioFormat::Unknown:
    // Formats without a SampleFormat counterpart give nothing, which sends sampleFormatFor to its
    // default.
    case QAudioFormat::NSampleFormats: break;
    }
    return std::nullopt;
}

QAudioFormat::SampleFormat qtSampleFormat(SampleFormat::Type type) {
    switch (type) {
    case SampleFormat::Type::unsigned8: return QAudioFormat::UInt8;
    case SampleFormat::Type::signed16: return QAudioFormat::Int16;
    case SampleFormat::Type::signed32: return QAudioFormat::Int32;
    // Float is returned after the switch, so float32 and any value outside the enumeration both
    // map to it.
    case SampleFormat::Type::float32: break;
    }
    return QAudioFormat::Float;
}

}  // namespace

SampleFormat sampleFormatFor(const QAudioDevice& output) {
    const QAudioFormat preferred = output.isNull() ? QAudioFormat() : output.preferredFormat();
    const auto type = sampleType(preferred.sampleFormat());
    // No device, an invalid preferred format and an unknown sample type all give the
    // default-constructed SampleFormat.
    if (!preferred.isValid() || !type) return {};
    return {preferred.sampleRate(), preferred.channelCount(), *type};
}

std::optional<PcmAudio> decodePcm(const QByteArray& contents, const SampleFormat& format, std::string* problem) {
    auto decoded = decodeSound({contents.constData(), static_cast<std::size_t>(contents.size())}, format);
    if (!decoded.sound) {
        if (problem) *problem = std::move(decoded.problem);
        return std::nullopt;
    }
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(decoded.sound->format.framesPerSecond);
    qtFormat.setChannelCount(decoded.sound->format.channels);
    qtFormat.setSampleFormat(qtSampleFormat(decoded.sound->format.type));
    return PcmAudio{qtFormat, QByteArray::fromStdString(decoded.sound->samples)};
}

std::optional<PcmAudio> LastDecodedSound::decode(const QByteArray& contents, const SampleFormat& format) {
    // The count guards the first call: without it, empty contents with a default format would
    // match the empty members and return an empty result without decoding. Failures are remembered
    // too. For example, two alerts from an unchanged file leave decodings() at 1.
    if (decodings_ > 0 && format == format_ && contents == contents_) return audio_;
    ++decodings_;
    contents_ = contents;
    format_ = format;
    audio_ = decodePcm(contents, format);
    return audio_;
}

// The buffer reads audio_.samples in place; copying is deleted, so the address it holds stays
// valid for the object's life.
QtAlertSound::QtAlertSound(PcmAudio audio) : audio_(std::move(audio)) { samples_.setBuffer(&audio_.samples); }

QtAlertSound::~QtAlertSound() { stop(); }

void QtAlertSound::play() {
    // Stopping first drops any sink still playing, and closing then reopening the buffer moves its
    // read position back to the start, so each play begins at the first sample.
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || !output.isFormatSupported(audio_.format)) return;
    if (!samples_.open(QIODevice::ReadOnly)) return;
    sink_ = std::make_unique<QAudioSink>(output, audio_.format);
    sink_->start(&samples_);
}

void QtAlertSound::stop() {
    if (sink_) {
        // The sink is stopped and destroyed before the buffer it reads is closed.
        sink_->stop();
        sink_.reset();
    }
    samples_.close();
}

bool QtAlertSound::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

std::unique_ptr<AlertSound> qtSoundFromContents(const QByteArray& contents) {
    static LastDecodedSound last;
    auto audio = last.decode(contents, sampleFormatFor(QMediaDevices::defaultAudioOutput()));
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
    // The bookmark's bytes are taken as the path. An empty path, or one with a zero byte that
    // would cut C-string file calls short, is refused.
    if (path.empty() || path.find('\0') != std::string::npos) {
        logLine("Error resolving URL from bookmark: The bookmark holds no file path");
        return nullptr;
    }
    // With the error_code overload, a failed check counts as a missing file instead of throwing.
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
    // A picked file may be anything: the bounded reader refuses what is no regular file or too large.
    const auto read = readSoundFileBytes(location);
    auto sound = read.bytes ? makeSound_(QByteArray::fromStdString(*read.bytes)) : nullptr;
    if (!sound) logLine("Could not create sound from: " + location.string());
    return sound;
}

}  // namespace spinewise
