// The alert sound: which file plays (the user's pick or "Basso"), what is
// logged when the pick cannot be used, decoding for the output and quiet playback.
#include "support/ShellTestSupport.hpp"

#include "settings/DefaultSound.hpp"
#include "settings/Preferences.hpp"
#include "shell/AlertSound.hpp"
#include "shell/SoundPreview.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"

#include <QFile>
#include <QMediaDevices>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

QByteArray bassoContents() {
    QFile file(
        QString::fromStdString((std::filesystem::path(SPINEWISE_RESOURCE_DIR) / kDefaultSoundResource).string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class AlertSoundSourceTest : public ::testing::Test {
protected:
    void pick(const std::string& path) {
        UserDefaults(home.path() / "config" / "user-defaults.json")
            .setData(kNotificationSoundBookmarkKey, std::as_bytes(std::span(path.data(), path.size())));
    }
    std::filesystem::path userFile(const char* name) const { return home.path() / name; }

    /// "load <size of Basso> bytes".
    const std::string loadBasso = "load " + std::to_string(bassoContents().size()) + " bytes";

    TemporaryDirectory home;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    SystemClock clock;
    LogRecorder log;
    NotificationCenter notifications;
    Preferences preferences{preferencesEnvironmentIn(home.path(), alerts, screen, resources, clock, notifications)};
    RecordingSounds sounds;
    AlertSoundSource source{preferences, resources, sounds.maker()};
};

TEST_F(AlertSoundSourceTest, WithoutAPickItIsBasso) {
    log.clear();
    EXPECT_NE(source.alertSound(), nullptr);
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso));
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(AlertSoundSourceTest, APickedWaveFileIsLoadedFromACopyOfItsContents) {
    writeBytes(userFile("Ping.wav"), waveFile(100));
    pick(userFile("Ping.wav").string());
    log.clear();

    const auto sound = source.alertSound();
    std::filesystem::remove(userFile("Ping.wav"));
    sound->play();

    EXPECT_THAT(*sounds.events, ElementsAre("load 244 bytes", "play 244 bytes"));
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(AlertSoundSourceTest, APickedFileOfAnotherFormatIsLoadedAsWell) {
    const auto oga = std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / "tone.oga";
    pick(oga.string());
    log.clear();

    EXPECT_NE(source.alertSound(), nullptr);
    EXPECT_THAT(*sounds.events, ElementsAre("load " + std::to_string(std::filesystem::file_size(oga)) + " bytes"));
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(AlertSoundSourceTest, APickThatCannotBeUsedIsLoggedAndBassoPlays) {
    const auto missing = userFile("Gone.wav");
    const auto folder = userFile("Folder.wav");
    std::filesystem::create_directory(folder);
    const auto notSound = userFile("Notes.wav");
    writeBytes(notSound, "RIFF but not a wave file at all, nothing to decode here");
    const auto truncated = userFile("Short.wav");
    writeBytes(truncated, waveFile(100).left(20));
    const auto tooLong = std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / "eleven-seconds.ogg";
    const auto tooLarge = userFile("Huge.flac");
    writeBytes(tooLarge, "fLaC");
    std::filesystem::resize_file(tooLarge, 8 * 1024 * 1024 + 1);

    const struct {
        std::string bookmark;
        std::string line;
    } cases[] = {
        {missing.string(), "Error resolving URL from bookmark: The file \"" + missing.string() + "\" does not exist"},
        {"", "Error resolving URL from bookmark: The bookmark holds no file path"},
        {folder.string(), "Could not create sound from: " + folder.string()},
        {notSound.string(), "Could not create sound from: " + notSound.string()},
        {truncated.string(), "Could not create sound from: " + truncated.string()},
        {tooLong.string(), "Could not create sound from: " + tooLong.string()},
        {tooLarge.string(), "Could not create sound from: " + tooLarge.string()},
    };
    for (const auto& [bookmark, line] : cases) {
        SCOPED_TRACE(bookmark);
        pick(bookmark);
        log.clear();
        sounds.events->clear();

        EXPECT_NE(source.alertSound(), nullptr);
        EXPECT_THAT(log.lines(), ElementsAre(line));
        EXPECT_THAT(*sounds.events, ElementsAre(loadBasso));
    }
}

TEST_F(AlertSoundSourceTest, APreviewPlaysTheSoundOfTheMomentAndStopsTheOneBefore) {
    writeBytes(userFile("Ping.wav"), waveFile(100));
    const std::string basso = std::to_string(bassoContents().size()) + " bytes";
    {
        SoundPreview preview(AlertSoundSource(preferences, resources, sounds.maker()));
        preview.play();
        pick(userFile("Ping.wav").string());
        preview.play();
    }
    EXPECT_THAT(*sounds.events, ElementsAre("load " + basso, "play " + basso, "stop " + basso, "load 244 bytes",
                                            "play 244 bytes", "stop 244 bytes"))
        << "a new pick is heard at once; the last sound stops with the preview";
}

TEST(AlertSoundSourceDeathTest, AMissingBassoStopsTheProgram) {
    TemporaryDirectory home;
    const ResourceBundle real(SPINEWISE_RESOURCE_DIR);
    FakeMainScreen screen;
    SystemClock clock;
    NotificationCenter notifications;
    Preferences preferences(
        preferencesEnvironmentIn(home.path(), std::make_shared<RecordingAlerts>(), screen, real, clock, notifications));
    const ResourceBundle empty(home.path());
    AlertSoundSource source(preferences, empty, RecordingSounds().maker());
    EXPECT_DEATH(source.alertSound(), "Fatal error: Missing resource: .*sounds/Basso.wav");
}

TEST(PcmAudioTest, DecodesIntoTheOutputsFormat) {
    const SampleFormat output{44100, 2, SampleFormat::Type::float32};
    const auto basso = decodePcm(bassoContents(), output);
    ASSERT_TRUE(basso);
    EXPECT_EQ(basso->format.sampleRate(), 44100);
    EXPECT_EQ(basso->format.channelCount(), 2);
    EXPECT_EQ(basso->format.sampleFormat(), QAudioFormat::Float);
    // Basso: 8820 frames at 22050 a second, twice as many at 44100.
    EXPECT_NEAR(double(basso->samples.size()) / basso->format.bytesPerFrame(), 17640, 64);

    std::string problem;
    EXPECT_FALSE(decodePcm(QByteArray("ID3\x03 an mp3 file"), output, &problem));
    EXPECT_EQ(problem, "Not a sound file");
}

TEST(PcmAudioTest, TheLastSoundIsDecodedOnceForTheSameContentsAndFormat) {
    const SampleFormat output{44100, 2, SampleFormat::Type::float32};
    LastDecodedSound last;
    const auto first = last.decode(bassoContents(), output);
    ASSERT_TRUE(first);
    const auto again = last.decode(bassoContents(), output);
    EXPECT_EQ(last.decodings(), 1) << "kept in memory";
    ASSERT_TRUE(again);
    EXPECT_EQ(again->samples, first->samples);

    EXPECT_EQ(last.decode(bassoContents(), SampleFormat{})->format.sampleRate(), 48000);
    EXPECT_EQ(last.decodings(), 2) << "another output format";
    const QByteArray replaced("ID3\x03 an mp3 file");
    EXPECT_FALSE(last.decode(replaced, SampleFormat{}));
    EXPECT_FALSE(last.decode(replaced, SampleFormat{}));
    EXPECT_EQ(last.decodings(), 3) << "a file replaced since is decoded afresh, a refusal kept too";
}

TEST(PcmAudioTest, TheOutputsPreferredFormatOrTwoSixteenBitChannelsWithoutADevice) {
    EXPECT_EQ(sampleFormatFor(QAudioDevice()), (SampleFormat{48000, 2, SampleFormat::Type::signed16}));
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) return;
    const SampleFormat format = sampleFormatFor(output);
    EXPECT_TRUE(output.isFormatSupported(decodePcm(bassoContents(), format)->format));
}

TEST(QtAlertSoundTest, PlaysQuietlyWhereThereIsNoAudioDevice) {
    auto sound = qtSoundFromContents(bassoContents());
    ASSERT_NE(sound, nullptr);
    sound->play();
    sound->play();
    sound->stop();
    EXPECT_FALSE(dynamic_cast<QtAlertSound&>(*sound).isPlaying());
    EXPECT_EQ(qtSoundFromContents("not a sound"), nullptr);
}

}  // namespace
}  // namespace spinewise::testing
