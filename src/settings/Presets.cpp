/*
 * Keeps the preset list in memory and in presets.data. The constructor either loads the file or,
 * on a first start, writes three presets and then a marker file so that they are not made again.
 * save() archives the list and accepts the written file only when decoding it gives the same
 * descriptions. loaded() guards the read with a LoadingMark and moves a bad or crash-causing file
 * aside so that later saves do not overwrite it.
 */
#include "settings/Presets.hpp"

#include "foundation/BinaryPlistCheck.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/FileSystem.hpp"
#include "foundation/KeyedArchive.hpp"
#include "foundation/Log.hpp"
#include "settings/LoadingMark.hpp"
#include "settings/PresetsArchive.hpp"
#include "settings/UnreadableFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace spinewise {
namespace {

std::vector<std::shared_ptr<Preset>> firstRunPresets() {
    return {std::make_shared<Preset>("40% baseline", 0.4), std::make_shared<Preset>("50% baseline", 0.5),
            std::make_shared<Preset>("60% baseline", 0.6)};
}

/// The empty marker file; a failure is logged.
void createMarker(const std::filesystem::path& marker) {
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::close(fd) != 0) logLine("Cannot create " + marker.string() + ": " + std::strerror(errno));
}

}  // namespace

Presets::Presets(ApplicationDirectory directory, const Clock& clock) : directory_(std::move(directory)), clock_(clock) {
    const auto folder = directory_.path();
    if (!folder) fatalError("applicationDirectory == nil");
    removeStaleTemporaryFiles(*folder / kFileName);
    if (directory_.contains(kFirstRunMarkerName)) {
        presets_ = loaded();
        return;
    }
    presets_ = firstRunPresets();
    // The marker is created only after a successful save, so a failed first save brings the
    // first-run presets back at the next start.
    if (save()) createMarker(*folder / kFirstRunMarkerName);
}

void Presets::setPresets(std::vector<std::shared_ptr<Preset>> presets) {
    presets_ = std::move(presets);
    save();
}

bool Presets::save() const {
    std::vector<std::string> written;
    // Descriptions hold the title and the decimal eye level, so comparing them checks both fields
    // of every preset, in order.
    for (const auto& preset : presets_) written.push_back(preset->description());
    return directory_.saveFile(kFileName, archivePresets(presets_), [&](std::string_view bytes) {
        std::vector<std::string> readBack;
        for (const auto& preset : unarchivePresets(bytes)) readBack.push_back(preset->description());
        if (readBack != written) throw KeyedArchiveError("the presets read back differ from those written");
    });
}

std::vector<std::shared_ptr<Preset>> Presets::loaded() const {
    const auto path = directory_.filePathWithin(kFileName);
    const auto markPath = directory_.filePathWithin(kLoadingMarkName);
    // A mark left over means the last read never returned, so the file is set aside unread and the
    // list starts empty.
    if (LoadingMark::isLeftOver(markPath)) {
        logLine("Reading " + path.string() + " stopped the program last time");
        LoadingMark::clear(markPath);
        keepUnreadableFileAside(path, "presets file", clock_.now());
        return {};
    }
    try {
        const LoadingMark mark(markPath);
        return unarchivePresets(readFileContents(path, {.maxBytes = kMaxBinaryPlistBytes}));
    } catch (const std::system_error& error) {
        // A missing file is not an error: the list just starts empty.
        if (isMissingFile(error)) return {};
        logLine(error.what());
    } catch (const KeyedArchiveError& error) {
        logLine("Cannot decode " + path.string() + ": " + error.what());
    }
    // Keeping a file aside protects it from the next save; no save comes while saving is disabled.
    if (!directory_.savingDisabled()) keepUnreadableFileAside(path, "presets file", clock_.now());
    return {};
}

}  // namespace spinewise
