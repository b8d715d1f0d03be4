#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// Bounds a binary property list keeps before a parser that expands it into a
/// tree may see it.
inline constexpr std::size_t kMaxBinaryPlistBytes = 64 * 1024 * 1024;
/// Arrays, sets and dictionaries nested in each other.
inline constexpr std::size_t kMaxBinaryPlistDepth = 64;
/// Objects in the expanded tree: an object referenced n times counts n times.
/// Writers share strings and numbers but not containers, so their files expand
/// to at most one object per byte; shared containers may expand to four.
inline constexpr std::uint64_t kMaxBinaryPlistExpandedObjects = 2'000'000;
inline constexpr std::uint64_t kMaxBinaryPlistExpandedObjectsPerByte = 4;
/// Bytes of strings and data in the expanded tree, counted the same way.
inline constexpr std::uint64_t kMaxBinaryPlistExpandedBytes = 16 * 1024 * 1024;

/// Why `bytes` is not a binary property list ("bplist00") that is safe to
/// expand, or nothing when it is. Checks the trailer, the offset table, every
/// object reachable from the top object (markers, sizes and references inside
/// the object area), dictionary keys being strings, strings (ASCII or UTF-16)
/// without U+0000, and the bounds above. Ill-formed text passes: its reader
/// repairs it.
/// Objects may be shared; each reference counts towards the expanded size.
std::optional<std::string> binaryPlistProblem(std::string_view bytes);

}  // namespace spinewise
