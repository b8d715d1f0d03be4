/*
 * Holds the data folder and saves files into it. All copies share one Folder, so its check, the
 * saving-disabled flag and the one-time alert and log apply to the whole run. path() and
 * savingDisabled() run the check on first use. saveFile writes through replaceFileContents and
 * reports failures according to the FailureNotice.
 */
#include "settings/ApplicationDirectory.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace spinewise {

struct ApplicationDirectory::Folder {
    // saveFailures is built from *alerts, which needs alerts to be non-null. It also relies on
    // `alerts` being declared before it, so that it is initialised first.
    Folder(std::optional<std::filesystem::path> folderPath, std::shared_ptr<AlertPresenter> presenter)
        : path(std::move(folderPath)), alerts(std::move(presenter)), saveFailures(*alerts) {}

    std::optional<std::filesystem::path> path;
    std::shared_ptr<AlertPresenter> alerts;
    FirstAlertOfRun saveFailures;
    bool checked = false;
    bool savingDisabled = false;
    // The atomic exchange lets only one saveFile log the skipped save.
    std::atomic<bool> skippedSaveLogged = false;
};

namespace {

/// Why `folder` cannot hold our files, creating it when nothing exists there;
/// nothing when it can.
std::optional<std::string> unusableReason(const std::filesystem::path& folder) {
    struct stat info {};
    // Only a missing entry, or a path through a non-folder, leads to creating the folder. Other
    // stat errors, such as a permission error, are reported as they are.
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return "Cannot use the folder " + folder.string() + ": " + std::strerror(errno);
        if (const auto error = createPrivateDirectories(folder))
            return "Cannot create the folder " + folder.string() + ": " + error.message();
        // The folder is stat'ed again after creating it, so the ownership and mode checks below
        // see the new folder.
        if (::stat(folder.c_str(), &info) != 0)
            return "Cannot use the folder " + folder.string() + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "Cannot use the folder " + folder.string() + ": " + std::strerror(ENOTDIR);
    // Another user who can write here could remove the history or plant a file that stalls the next start.
    if (info.st_uid != ::geteuid()) return "Cannot use the folder " + folder.string() + ": it belongs to another user";
    // For example, mode 0775 is refused because of its group write bit, while 0700 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "Cannot use the folder " + folder.string() + ": other users can write in it";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "Cannot use the folder " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace

ApplicationDirectory::ApplicationDirectory(std::optional<std::filesystem::path> dataHome,
                                           std::shared_ptr<AlertPresenter> alerts)
    : folder_(std::make_shared<Folder>(dataHome ? std::optional(*dataHome / kBundleIdentifier) : std::nullopt,
                                       std::move(alerts))) {}

void ApplicationDirectory::check() const {
    if (folder_->checked || !folder_->path) return;
    // The flag is set before checking, so a failing folder is checked, and alerted about, only
    // once.
    folder_->checked = true;
    if (const auto reason = unusableReason(*folder_->path)) {
        folder_->savingDisabled = true;
        folder_->alerts->presentAlert(*reason + "; nothing will be saved in this run");
    }
}

std::optional<std::filesystem::path> ApplicationDirectory::path() const {
    check();
    return folder_->path;
}

std::filesystem::path ApplicationDirectory::filePathWithin(std::string_view filename) const {
    const auto directory = path();
    // Stops the program when there is no data home.
    if (!directory) fatalError("filePathWithinApplicationDirectory == nil");
    return *directory / filename;
}

bool ApplicationDirectory::savingDisabled() const {
    check();
    return folder_->savingDisabled;
}

bool ApplicationDirectory::contains(std::string_view filename) const {
    const auto directory = path();
    if (!directory) return false;
    std::error_code ignored;
    return std::filesystem::exists(*directory / filename, ignored);
}

bool ApplicationDirectory::saveFile(std::string_view filename, std::string_view bytes, const ReadBackCheck& check,
                                    FailureNotice notice) const {
    // This runs path(), and so check(), before savingDisabled is read.
    const auto file = filePathWithin(filename);
    if (folder_->savingDisabled) {
        if (!folder_->skippedSaveLogged.exchange(true))
            logLine("Not saving " + file.string() + ": its folder cannot be used (said once per run)");
        return false;
    }
    // Only std::system_error is caught. Any other exception goes to the caller.
    try {
        replaceFileContents(file, bytes, check);
        return true;
    } catch (const std::system_error& error) {
        reportSaveFailure(error.what(), notice);
        return false;
    }
}

void ApplicationDirectory::reportSaveFailure(const std::string& description, FailureNotice notice) const {
    logLine(description);
    // Every failure is logged. FirstAlertOfRun shows only the first alert of the run.
    if (notice == FailureNotice::firstShown)
        folder_->saveFailures.presentIfFirst(description + "; changes may be lost when the program ends");
}

}  // namespace spinewise
