#pragma once

#include "foundation/AlertPresenter.hpp"
#include "foundation/FileSystem.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// The folder of the program's data files: <data home>/com.brightfold.spinewise,
/// and the saving of files in it. Copies share one folder: it is checked once,
/// and the user hears about it at most once per run.
class ApplicationDirectory {
public:
    /// How a failed save reaches the user.
    enum class FailureNotice {
        /// The first failed save of the run is shown in an alert; every one is logged.
        firstShown,
        /// Logged only: for saves while the program ends, when no alert can be seen.
        loggedOnly,
    };

    /// `dataHome` is the user's data folder (XdgBaseDirectories::dataHome), or
    /// nothing when it cannot be determined. `alerts` tells the user when the
    /// folder cannot be used and when a save fails.
    ApplicationDirectory(std::optional<std::filesystem::path> dataHome, std::shared_ptr<AlertPresenter> alerts);

    /// The folder's path. The first call checks the folder, creating it with
    /// its missing parents when nothing exists there; a folder that cannot be
    /// created or written, that belongs to another user or that others may
    /// write in disables saving for the run, with one alert. The path
    /// is returned anyway. Nothing when there is no data home.
    std::optional<std::filesystem::path> path() const;

    /// path() + "/" + filename; stops the program when there is no path.
    std::filesystem::path filePathWithin(std::string_view filename) const;

    /// Whether the folder cannot be used, so that nothing is saved in this run.
    bool savingDisabled() const;

    /// Whether something named `filename` exists in the folder; false when that cannot be told.
    bool contains(std::string_view filename) const;

    /// Replaces the file `filename` in the folder (replaceFileContents, with
    /// `check` on the bytes read back). False when it was not written: saving
    /// is disabled (logged), or the write failed (reported as `notice` says).
    bool saveFile(std::string_view filename, std::string_view bytes, const ReadBackCheck& check,
                  FailureNotice notice = FailureNotice::firstShown) const;

private:
    struct Folder;
    void check() const;
    void reportSaveFailure(const std::string& description, FailureNotice notice) const;

    std::shared_ptr<Folder> folder_;
};

}  // namespace spinewise
