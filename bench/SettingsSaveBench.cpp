// spinewise-settings-bench: the cost of saving the settings file with a
// history of 1 k and 300 k postures: the copy made on the main thread, the
// encoding, and the whole save (encode, write, fsync, read back, rename) done
// on the background queue. Argument: a folder on the disk to measure
// (default: the system's temporary folder).
#include "Statistics.hpp"

#include "foundation/AlertPresenter.hpp"
#include "foundation/Clock.hpp"
#include "settings/ApplicationDirectory.hpp"
#include "settings/PreferencesFile.hpp"
#include "settings/SettingsAutosave.hpp"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace spinewise {
namespace {

State stateWithHistory(std::size_t entries) {
    State state;
    state.notificationSoundFilename = "Basso.wav";
    state.history.reserve(entries);
    const Posture::State states[] = {Posture::State::correct, Posture::State::poor};
    for (std::size_t i = 0; i < entries; ++i)
        state.history.push_back({states[i % 2], 800'000'000.0 + 60.0 * static_cast<double>(i), std::nullopt});
    return state;
}

/// The median milliseconds of `runs` calls of `work`.
double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return percentile(samples, 0.5);
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    using namespace spinewise;
    const std::filesystem::path parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const auto dataHome = parent / ("spinewise-settings-bench-" + std::to_string(::getpid()));
    const ApplicationDirectory directory(dataHome, std::make_shared<LogAlertPresenter>());
    PreferencesFile file(directory, systemClock());
    std::printf("folder: %s\n", directory.path()->c_str());
    std::printf("%9s %10s %14s %12s %14s\n", "entries", "file MB", "main copy ms", "encode ms", "save ms (bg)");
    double largestFileMb = 0;
    for (const std::size_t entries : {std::size_t{1'000}, std::size_t{300'000}}) {
        const State state = stateWithHistory(entries);
        const int runs = entries > 10'000 ? 7 : 51;
        State copy;
        const double copyMs = medianMilliseconds(runs, [&] { copy = state; });
        std::string encoded;
        const double encodeMs = medianMilliseconds(runs, [&] { encoded = toJson(state).dump(); });
        const double saveMs = medianMilliseconds(runs, [&] { file.save(state); });
        const double fileMb =
            static_cast<double>(std::filesystem::file_size(directory.filePathWithin(PreferencesFile::kFileName))) / 1e6;
        largestFileMb = fileMb;
        std::printf("%9zu %10.2f %14.2f %12.1f %14.1f\n", entries, fileMb, copyMs, encodeMs, saveMs);
    }
    // Live mode, one posture change a minute: each change is one history entry, written at
    // once; a setting changed meanwhile rides along, so settings add nothing unless changed alone.
    const double writesPerHour = 60;
    std::printf(
        "live mode, one posture change a minute: %.0f writes/hour (+1 per setting change %.0f s after "
        "the last one); %.0f MB/hour at the largest history\n",
        writesPerHour, SettingsAutosave::kDelay, writesPerHour * largestFileMb);
    std::filesystem::remove_all(dataHome);
}
