// spinewise-settings-bench: the settings file with a history of 1 k, 200 k,
// 1.3 M and 5 M postures: the copy made on the main thread, the encoding, the
// whole save (encode, write, fsync, read back, rename, as on the background
// queue and at termination) and the read of the file at start-up and by
// --stats, with the peak resident memory after each size. Arguments: a folder
// on the disk to measure (default: the system's temporary folder), then the
// sizes (default: 1000 200000 1300000 5000000).
#include "Statistics.hpp"

#include "foundation/AlertPresenter.hpp"
#include "foundation/Clock.hpp"
#include "settings/ApplicationDirectory.hpp"
#include "settings/PreferencesFile.hpp"
#include "settings/SettingsAutosave.hpp"
#include "settings/SettingsFileText.hpp"

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

double peakResidentMegabytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    using namespace spinewise;
    const std::filesystem::path parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    std::vector<std::size_t> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {1'000, 200'000, 1'300'000, 5'000'000};
    const auto dataHome = parent / ("spinewise-settings-bench-" + std::to_string(::getpid()));
    const ApplicationDirectory directory(dataHome, std::make_shared<LogAlertPresenter>());
    PreferencesFile file(directory, systemClock());
    std::printf("folder: %s\n", directory.path()->c_str());
    std::printf("%9s %9s %12s %10s %10s %10s %12s\n", "entries", "file MB", "main copy ms", "encode ms", "save ms",
                "read ms", "peak RSS MB");
    double largestFileMb = 0;
    for (const std::size_t entries : sizes) {
        const State state = stateWithHistory(entries);
        const int runs = entries > 1'000'000 ? 3 : entries > 10'000 ? 7 : 51;
        State copy;
        const double copyMs = medianMilliseconds(runs, [&] { copy = state; });
        copy = State{};
        std::string encoded;
        const double encodeMs = medianMilliseconds(runs, [&] { encoded = settingsFileText(state); });
        encoded = std::string();
        const double saveMs = medianMilliseconds(runs, [&] { file.save(state); });
        std::size_t readEntries = 0;
        const double readMs = medianMilliseconds(runs, [&] { readEntries = file.read().value().history.size(); });
        if (readEntries != entries) {
            std::fprintf(stderr, "read %zu entries of %zu\n", readEntries, entries);
            return 1;
        }
        const double fileMb =
            static_cast<double>(std::filesystem::file_size(directory.filePathWithin(PreferencesFile::kFileName))) / 1e6;
        largestFileMb = fileMb;
        std::printf("%9zu %9.2f %12.2f %10.1f %10.1f %10.1f %12.0f\n", entries, fileMb, copyMs, encodeMs, saveMs,
                    readMs, peakResidentMegabytes());
        std::fflush(stdout);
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
