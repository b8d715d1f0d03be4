#!/usr/bin/env python3
"""Writes the seed inputs of the fuzzing harnesses to corpus/<harness>/ beside
this script: valid files of each kind and the small damaged files that stopped
or exhausted the program before its readers checked them. Inputs the fuzzers
find are added to the same folders by hand, named after what they show."""
import pathlib
import plistlib
import shutil
import struct
import subprocess
import sys
import zlib

sys.dont_write_bytecode = True

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "settings" / "fixtures"))
import importlib

presets_fixture = importlib.import_module("make-presets-fixture")

ROOT = pathlib.Path(__file__).resolve().parents[1]
CORPUS = ROOT / "fuzz" / "corpus"


def write(harness, name, data):
    folder = CORPUS / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data.encode() if isinstance(data, str) else data)


def doubled_arrays(levels):
    """Arrays that each hold the next one twice: 2**levels arrays once expanded."""
    inner = []
    for _ in range(levels):
        inner = [inner, inner]
    return plistlib.dumps(inner, fmt=plistlib.FMT_BINARY)


def nested_arrays(levels):
    inner = []
    for _ in range(levels):
        inner = [inner]
    return plistlib.dumps(inner, fmt=plistlib.FMT_BINARY)


def presets_seeds():
    # The tests' presets fixtures seed the harness where they are (fuzz/CMakeLists.txt).
    # U+0000 in UTF-16 text failed an assertion in libplist; in ASCII text it cut the text short.
    desk = presets_fixture.presets_archive([{"title": "Desk", "eyeLevelInPercent": 0.45}])
    write("presets_archive", "nul-in-ascii-title.data", desk.replace(b"Desk", b"De\0k"))
    door = presets_fixture.presets_archive([{"title": "T\u00fcr", "eyeLevelInPercent": 0.45}])
    write("presets_archive", "nul-in-utf16-title.data", door.replace(b"\0\xfc", b"\0\0"))
    noted = presets_fixture.presets_archive([{"title": "Desk", "eyeLevelInPercent": 0.45, "n\u00f6te": "x"}])
    write("presets_archive", "nul-in-utf16-key.data", noted.replace(b"\0\xf6", b"\0\0"))
    write("presets_archive", "doubled-arrays-24.data", doubled_arrays(24))
    write("presets_archive", "doubled-arrays-28.data", doubled_arrays(28))
    write("presets_archive", "nested-arrays-65.data", nested_arrays(65))


def wave(channels=1, rate=8000, bits=16, encoding=1, samples=b"\0\0\0\0", block_align=None):
    block_align = channels * bits // 8 if block_align is None else block_align
    fmt = struct.pack("<HHIIHH", encoding, channels, rate, rate * block_align, block_align, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(codec_options, container):
    """A tenth of a second of a 660 Hz tone, encoded by the ffmpeg program."""
    command = ["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=0.1",
               *codec_options, "-map_metadata", "-1", "-fflags", "+bitexact", "-f", container, "-"]
    return subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout


def sound_seeds():
    shutil.copy(ROOT / "resources" / "sounds" / "Basso.wav", CORPUS / "sound_file" / "Basso.wav")
    write("sound_file", "stereo-float.wav", wave(channels=2, bits=32, encoding=3, samples=bytes(16)))
    # 102 bytes whose header claims 24,577 channels.
    write("sound_file", "channels-24577.wav", wave(channels=24577, block_align=2, samples=bytes(58)))
    write("sound_file", "data-past-the-end.wav", wave(samples=bytes(8))[:-4])
    vorbis = tone(["-c:a", "libvorbis"], "ogg")
    write("sound_file", "tone.oga", vorbis)
    write("sound_file", "tone-cut-short.oga", vorbis[: len(vorbis) // 2])
    write("sound_file", "tone.opus", tone(["-c:a", "libopus"], "opus"))
    write("sound_file", "tone.flac", tone(["-ac", "2", "-c:a", "flac"], "flac"))
    write("sound_file", "tone.mp3", tone(["-ar", "22050", "-c:a", "libmp3lame"], "mp3"))
    # A playlist, which a demuxer would follow to another file.
    write("sound_file", "playlist.m3u8", b"#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n")


def settings_seeds():
    # The tests' settings fixtures seed the harness where they are (fuzz/CMakeLists.txt).
    write("settings_file", "nested-arrays-100.plist", "[" * 100 + "]" * 100)


def defaults_seeds():
    write("user_defaults", "bookmark.json", '{"notificationSoundBookmark":{"base64":"L3RtcC9zb3VuZC53YXY="}}')
    write("user_defaults", "other-values.json", '{"a":1,"b":"text","c":{"base64":"!"},"d":[null,true]}')
    write("user_defaults", "damaged.json", '{"notificationSoundBookmark":{"base64":')
    write("user_defaults", "nested-objects-100.json", '{"a":' * 100 + "{}" + "}" * 100)


def probe_seeds():
    write("probe_options", "files", "\0".join(["--detector", "dlib", "--eye-level", "0.4", "a.jpg", "b.mp4"]))
    write("probe_options", "camera", "\0".join(["--camera", "0", "--frames", "30", "--target", "1920x1080"]))
    write("probe_options", "monitor", "\0".join(["--monitor", "live", "--device", "usb-1", "--duration", "2.5"]))
    write("probe_options", "help", "--help")


def pb_varint(value):
    out = bytearray()
    while True:
        out.append((value & 0x7F) | (0x80 if value > 0x7F else 0))
        value >>= 7
        if not value:
            return bytes(out)


def pb_number(field, value):
    return pb_varint(field << 3) + pb_varint(value)


def pb_message(field, content):
    content = content.encode() if isinstance(content, str) else content
    return pb_varint(field << 3 | 2) + pb_varint(len(content)) + content


def onnx_model(tensor_dims=(2, 1, 1, 1), raw=None):
    """A one-convolution graph: a float weight tensor, an int64 shape, a node with attributes."""
    raw = struct.pack("<2f", 0.5, -1.0) if raw is None else raw
    weights = b"".join(pb_number(1, d) for d in tensor_dims) + pb_number(2, 1) + pb_message(8, "w") + pb_message(9, raw)
    shape = pb_number(1, 4) + pb_number(2, 7) + pb_message(7, b"".join(pb_varint(d) for d in (1, 4, 8, 8))) + pb_message(8, "s")
    kernel = pb_message(1, "kernel_shape") + pb_message(8, pb_varint(1) + pb_varint(1)) + pb_number(20, 7)
    zero = pb_message(1, "value") + pb_message(5, pb_number(1, 1) + pb_number(2, 1) + pb_message(9, bytes(4)))
    conv = pb_message(1, "x") + pb_message(1, "w") + pb_message(2, "y") + pb_message(4, "Conv") + pb_message(5, kernel)
    fill = pb_message(1, "s") + pb_message(2, "z") + pb_message(4, "ConstantOfShape") + pb_message(5, zero)
    graph = (pb_message(1, conv) + pb_message(1, fill) + pb_message(5, weights) + pb_message(5, shape)
             + pb_message(11, pb_message(1, "x")) + pb_message(12, pb_message(1, "y")))
    return pb_number(1, 7) + pb_message(2, "seed") + pb_message(7, graph)


def onnx_seeds():
    write("onnx_graph", "one-convolution.onnx", onnx_model())
    write("onnx_graph", "cut-inside-the-graph.onnx", onnx_model()[:-20])
    write("onnx_graph", "raw-data-too-short.onnx", onnx_model(raw=bytes(4)))
    write("onnx_graph", "dims-of-2-63.onnx", onnx_model(tensor_dims=(1 << 62, 1 << 62)))


def png(width, height, pixels=None):
    """An 8-bit RGB PNG; the pixels (grey by default) need not match the size in its header."""
    def chunk(kind, content):
        return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))
    rows = pixels if pixels is not None else b"".join(b"\0" + b"\x80" * (3 * width) for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def jpeg(width, height):
    """A grey baseline JPEG, made by ffmpeg."""
    return subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", f"color=gray:size={width}x{height}",
                           "-frames:v", "1", "-c:v", "mjpeg", "-f", "image2pipe", "-"],
                          check=True, capture_output=True).stdout


def announcing(jpeg_bytes, width, height):
    """The JPEG with another size in its frame header."""
    at = jpeg_bytes.index(b"\xff\xc0") + 5
    return jpeg_bytes[:at] + struct.pack(">HH", height, width) + jpeg_bytes[at + 4:]


def image_seeds():
    write("image_file", "grey-8x6.png", png(8, 6))
    write("image_file", "grey-16x8.jpg", jpeg(16, 8))
    # A few hundred bytes announcing gigabytes of pixels.
    write("image_file", "announces-16000x16000.png", png(16000, 16000, pixels=b"\0" * 64))
    write("image_file", "announces-16000x16000.jpg", announcing(jpeg(16, 8), 16000, 16000))
    write("image_file", "announces-3841x2160.png", png(3841, 2160, pixels=b"\0" * 64))
    write("image_file", "cut-short.png", png(8, 6)[:40])


def main():
    for harness in ("presets_archive", "sound_file", "settings_file", "user_defaults", "image_file",
                    "probe_options", "onnx_graph"):
        (CORPUS / harness).mkdir(parents=True, exist_ok=True)
    presets_seeds()
    sound_seeds()
    settings_seeds()
    defaults_seeds()
    image_seeds()
    probe_seeds()
    onnx_seeds()


if __name__ == "__main__":
    main()
