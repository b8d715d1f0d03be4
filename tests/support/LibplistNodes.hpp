#pragma once

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <string>

namespace spinewise::testing {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
/// A libplist node tree that frees itself.
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

/// What libplist's own writer makes of `node`.
inline std::string libplistBytes(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    return result;
}

}  // namespace spinewise::testing
