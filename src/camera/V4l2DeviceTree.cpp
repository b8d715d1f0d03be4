/*
 * Lists capture nodes by reading the entries of sys/class/video4linux under root_ and sorting them
 * by node number. Each node gets an identifier from uniqueIDOf, and only nodes that canCapture
 * accepts are kept. canCapture opens a node through access_ only when its (path, identifier) pair
 * is not cached. nodes() then prunes every cached pair not seen in this walk, so a node that
 * reappears with another path or identifier is queried again. mutex_ guards only the cache; the
 * filesystem reads happen outside it.
 */
#include "camera/V4l2DeviceTree.hpp"

#include "foundation/DirectoryEntries.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>

namespace spinewise {
namespace {

namespace fs = std::filesystem;

/// The number of a node named "video<N>", for ordering.
int nodeNumber(const std::string& name) {
    // A name without digits gives -1 and sorts before every numbered node.
    int number = -1;
    const auto digits = name.find_first_of("0123456789");
    // from_chars stops at the first non-digit: "video10" gives 10. If the number is out of range,
    // number is left at -1.
    if (digits != std::string::npos) std::from_chars(name.data() + digits, name.data() + name.size(), number);
    return number;
}

// Strips whitespace from both ends, such as the newline sysfs files end with.
std::string trimmed(std::string text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
    const auto begin = std::ranges::find_if_not(text, isSpace);
    return {begin, text.end()};
}

std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

V4l2DeviceTree::V4l2DeviceTree(fs::path root, std::shared_ptr<const V4l2NodeAccess> access)
    : root_(std::move(root)), access_(std::move(access)) {}

std::vector<V4l2DeviceTree::Node> V4l2DeviceTree::nodes() const {
    std::vector<std::string> entries;
    for (const auto& entry : directoryEntries(root_ / "sys/class/video4linux"))
        entries.push_back(entry.filename().string());
    // The key is (number, name), so video2 (2) sorts before video10 (10), and equal numbers are
    // ordered by name.
    std::ranges::sort(entries, {}, [](const std::string& name) { return std::pair(nodeNumber(name), name); });

    std::vector<Node> nodes;
    // Every entry is recorded, including nodes that cannot capture, so their cached capabilities
    // survive and they are not reopened at each look.
    std::set<std::pair<fs::path, std::string>> present;
    for (const auto& entry : entries) {
        const auto path = root_ / "dev" / entry;
        auto uniqueID = uniqueIDOf(path);
        present.emplace(path, uniqueID);
        // A node whose capabilities could not be read counts as unable to capture for this look.
        if (!canCapture(path, uniqueID)) continue;
        const auto name = readText(root_ / "sys/class/video4linux" / entry / "name");
        // A missing or blank sysfs name leaves the entry name ("video0") as the display name.
        auto displayName = name ? trimmed(*name) : std::string();
        nodes.push_back({VideoDevice{std::move(uniqueID), displayName.empty() ? entry : std::move(displayName)}, path});
    }

    const std::lock_guard lock(mutex_);
    std::erase_if(capabilities_, [&](const auto& cached) { return !present.contains(cached.first); });
    return nodes;
}

std::optional<V4l2DeviceTree::Node> V4l2DeviceTree::find(const std::string& uniqueID) const {
    // Each lookup runs a full listing, which also prunes the capability cache.
    auto all = nodes();
    const auto found = std::ranges::find(all, uniqueID, [](const Node& node) { return node.device.uniqueID; });
    if (found == all.end()) return std::nullopt;
    return std::move(*found);
}

std::string V4l2DeviceTree::uniqueIDOf(const fs::path& node) const {
    // The by-id link is preferred, then by-path, then the bus identity, and the node name comes
    // last.
    if (auto link = linkTo(root_ / "dev/v4l/by-id", node)) return *link;
    if (auto link = linkTo(root_ / "dev/v4l/by-path", node)) return *link;
    if (auto identity = busIdentityOf(node.filename().string())) return *identity;
    return node.filename().string();
}

std::optional<std::string> V4l2DeviceTree::busIdentityOf(const std::string& entry) const {
    const auto sysfs = root_ / "sys/class/video4linux" / entry;
    std::error_code error;
    const auto device = fs::read_symlink(sysfs / "device", error);
    // Without a device link the node is on no bus, and the caller falls back to the node name.
    if (error || device.filename().empty()) return std::nullopt;
    const auto name = readText(sysfs / "name");
    const auto index = readText(sysfs / "index");
    // For name "HD Webcam\n", a device link ending in "3-1:1.0" and index "0\n", the result is
    // "v4l2:HD Webcam@3-1:1.0-index0". A missing index gives "0", and a missing name leaves
    // nothing before '@'.
    return "v4l2:" + (name ? trimmed(*name) : std::string()) + "@" + device.filename().string() + "-index" +
           (index ? trimmed(*index) : std::string("0"));
}

/// The first link (by name) in `linkFolder` that points at `node`. Link
/// targets are read inside the tree: relative to the folder, or from root_
/// when absolute.
std::optional<std::string> V4l2DeviceTree::linkTo(const fs::path& linkFolder, const fs::path& node) const {
    // A sorted set, so among several links to one node the alphabetically first is returned.
    std::set<std::string> matches;
    for (const auto& entry : directoryEntries(linkFolder)) {
        std::error_code linkError;
        const auto target = fs::read_symlink(entry, linkError);
        if (linkError) continue;
        // Example: by-id/cam pointing to "../../video0" resolves to
        // root_/dev/v4l/by-id/../../video0. Normalized, that is root_/dev/video0, so the
        // comparison works without touching the real /dev.
        const auto resolved = target.is_absolute() ? root_ / target.relative_path() : linkFolder / target;
        // The comparison is purely lexical, so the node must be named by the same normalized path
        // as the link's target.
        if (resolved.lexically_normal() == node.lexically_normal()) matches.insert(entry.filename().string());
    }
    if (matches.empty()) return std::nullopt;
    return *matches.begin();
}

bool V4l2DeviceTree::canCapture(const fs::path& node, const std::string& uniqueID) const {
    const auto key = std::pair(node, uniqueID);
    std::uint32_t capabilities = 0;
    {
        const std::lock_guard lock(mutex_);
        if (const auto cached = capabilities_.find(key); cached != capabilities_.end()) {
            capabilities = cached->second;
        } else if (const auto queried = access_->deviceCapabilities(node)) {
            capabilities = *queried;
            capabilities_.emplace(key, capabilities);
        }
    }
    return (capabilities & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

}  // namespace spinewise
