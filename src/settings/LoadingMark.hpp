#pragma once

#include <filesystem>

namespace spinewise {

/// An empty file that exists only while a data file is being parsed. Found at
/// the next start, it means that parsing stopped the program, so the data file
/// must not be parsed again. Filesystem failures are ignored: without the mark
/// the load only loses that protection.
class LoadingMark {
public:
    /// Whether a mark at `path` survived an earlier load.
    static bool isLeftOver(const std::filesystem::path& path);
    /// Removes a mark left over at `path`.
    static void clear(const std::filesystem::path& path);

    /// Writes the mark before the parse starts.
    explicit LoadingMark(std::filesystem::path path);
    /// Removes it once the parse has returned or thrown.
    ~LoadingMark();
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    std::filesystem::path path_;
};

}  // namespace spinewise
