#include "shell/WaveAudio.hpp"

#include "foundation/WaveFileCheck.hpp"

#include <QBuffer>
#include <QWaveDecoder>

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

}  // namespace spinewise
