// Runs a fuzzing harness over files without the fuzzer: every file named on
// the command line, and every regular file in every folder named there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by whichever harness is linked with this file, so one main replays any of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// A path that is not a folder, including one that does not exist, is returned as is, so the open
// in main reports it.
std::vector<std::filesystem::path> inputsNamedBy(const std::filesystem::path& argument) {
    if (!std::filesystem::is_directory(argument)) return {argument};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argument))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Sorted so the files of a folder replay in the same order on every run, whatever order the
    // directory iterator gives.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int index = 1; index < argc; ++index) {
        for (const auto& file : inputsNamedBy(argv[index])) {
            std::ifstream stream(file, std::ios::binary);
            // Any unreadable file ends the whole run with status 1, before the remaining inputs.
            if (!stream) {
                std::fprintf(stderr, "Cannot read %s\n", file.c_str());
                return 1;
            }
            const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
            // The harness's return value is ignored; a property that fails aborts inside it,
            // through fuzz::require.
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("Replayed %zu inputs\n", replayed);
    // Status 1 when nothing was replayed, for instance when only empty folders were named, so a
    // run over nothing is not taken as a pass.
    return replayed == 0 ? 1 : 0;
}
