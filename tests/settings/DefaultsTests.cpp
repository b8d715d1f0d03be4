/*
 * Checks State::defaults, which builds the first settings from the main screen's frame and the
 * resource bundle, and checks the default notification sound kept in that bundle. The defaults
 * must match a fixed JSON form, take the eye level from the screen frame, and end the program when
 * there is no usable screen or the sound resource is missing. The sound is read as raw bytes and
 * its WAV header fields are checked at fixed offsets.
 */
#include "support/SettingsTestSupport.hpp"

#include "settings/DefaultSound.hpp"

#include <cstdint>
#include <cstring>

namespace spinewise::testing {
namespace {

// One bundle over the build's resource directory, made on the first call and shared by every test
// in this file.
const ResourceBundle& buildResources() {
    static const ResourceBundle resources(SPINEWISE_RESOURCE_DIR);
    return resources;
}

TEST(StateDefaults, AreTheDocumentedValues) {
    const auto state = State::defaults(FakeMainScreen(Rect{0, 0, 1920, 1080}), buildResources());
    EXPECT_EQ(toJson(state), nlohmann::json::parse(R"({
        "scheduleInterval": 1.0, "correctPostureTime": 5.0, "poorPostureTime": 2.0, "unknownPostureTime": 10.0,
        "eyeLevelInPercent": 0.5,
        "notificationColor": {"red": 1.0, "green": 0.0, "blue": 0.0, "alpha": 1.0},
        "notificationTransparency": 0.5, "playNotificationSound": true,
        "notificationSoundFilename": "Basso.wav",
        "showStatusBarItem": true, "showPreferencesWindowOnStartUp": false, "launchAtLogin": false,
        "history": []})"));
}

// The third case gives (200 + 800 / 2) / 800 = 0.75, taking the last two fields as width and
// height; the first gives 540 / 1080 = 0.5.
TEST(StateDefaults, EyeLevelIsTheMiddleOfTheMainScreenFrameOverItsHeight) {
    const std::vector<std::pair<Rect, double>> cases{
        {Rect{0, 0, 1920, 1080}, 0.5},
        {Rect{-1280, 0, 1280, 1024}, 0.5},
        {Rect{0, 200, 1000, 800}, 0.75},
    };
    for (const auto& [frame, eyeLevel] : cases)
        EXPECT_EQ(State::defaults(FakeMainScreen(frame), buildResources()).eyeLevelInPercent, eyeLevel);
}

TEST(StateDefaults, NoMainScreenStopsTheProgram) {
    EXPECT_DEATH(State::defaults(FakeMainScreen(std::nullopt), buildResources()), "Fatal error: No main screen");
    // A frame of zero height counts as no main screen, so the eye level is never divided by zero.
    EXPECT_DEATH(State::defaults(FakeMainScreen(Rect{0, 0, 1920, 0}), buildResources()), "Fatal error: No main screen");
}

TEST(StateDefaults, MissingSoundResourceStopsTheProgramNamingTheFile) {
    // A bundle over an empty directory has no sounds, so the death message must name the missing
    // sound path.
    const TemporaryDirectory empty;
    EXPECT_DEATH(State::defaults(FakeMainScreen(Rect{0, 0, 1920, 1080}), ResourceBundle(empty.path())),
                 "Fatal error: .*sounds/Basso.wav");
}

// Reads size bytes from offset as an unsigned little-endian number: the loop starts at the highest
// byte and shifts it up, so the bytes 0x10 0x00 give 16. at() throws std::out_of_range past the
// end.
std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

TEST(DefaultSound, IsAShortSmall16BitMonoWave) {
    const auto bytes = readFile(buildResources().requiredResource(kDefaultSoundResource));
    // The canonical header takes 44 bytes, so every fixed offset read below exists.
    ASSERT_GE(bytes.size(), 44U);
    EXPECT_LT(bytes.size(), 50'000U);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1U) << "PCM";
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1U) << "mono";
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16U) << "bits per sample";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    // Data size at 40, divided by 2 bytes per 16-bit mono sample and by the sample rate at 24;
    // 17640 bytes at 22050 Hz gives 0.4 s.
    const double seconds = littleEndian(bytes, 40, 4) / 2.0 / littleEndian(bytes, 24, 4);
    EXPECT_GE(seconds, 0.3);
    EXPECT_LE(seconds, 0.5);
}

}  // namespace
}  // namespace spinewise::testing
