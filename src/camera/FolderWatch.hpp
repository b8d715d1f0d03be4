#pragma once

#include "camera/DeviceChangeSource.hpp"

#include <filesystem>
#include <map>
#include <vector>

namespace spinewise {

/// Entries created, removed, renamed or given other permissions in any of
/// some folders, seen with inotify. A folder that does not exist yet is waited
/// for: its nearest existing ancestor is watched instead until it appears.
class FolderWatch final : public DeviceChangeSource {
public:
    explicit FolderWatch(std::vector<std::filesystem::path> folders);
    ~FolderWatch() override;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    int descriptor() const override { return descriptor_; }
    void drain() override;

private:
    void watchNearestFolders();

    const std::vector<std::filesystem::path> folders_;
    const int descriptor_;
    /// The watches by watched folder.
    std::map<std::filesystem::path, int> watches_;
};

}  // namespace spinewise
