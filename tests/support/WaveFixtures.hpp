/*
 * Builds the bytes of a minimal canonical WAVE file in memory for sound tests, and writes byte
 * arrays to disk. put32 and put16 emit every multi-byte field least significant byte first.
 */
#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace spinewise::testing {

/// A mono 16-bit WAVE file at 8000 Hz holding `sampleCount` samples of silence.
inline QByteArray waveFile(std::uint32_t sampleCount) {
    QByteArray bytes;
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((value >> shift) & 0xFF));
    };
    const auto put16 = [&bytes](std::uint16_t value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    };
    // Each sample takes two bytes. The RIFF size written next counts the 36 header bytes that
    // follow it plus the data, so 100 samples give 200 data bytes and 236.
    const std::uint32_t dataSize = sampleCount * 2;
    bytes.append("RIFF");
    put32(36 + dataSize);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(8000);
    // The byte rate is 8000 samples a second times 2 bytes. The block align that follows is 2, one
    // 16-bit mono frame.
    put32(16000);
    put16(2);
    put16(16);
    bytes.append("data");
    put32(dataSize);
    bytes.append(QByteArray(static_cast<qsizetype>(dataSize), '\0'));
    return bytes;
}

inline void writeBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

}  // namespace spinewise::testing
