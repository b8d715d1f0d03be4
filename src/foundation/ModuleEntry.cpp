/*
 * Loads a shared object relative to the installation prefix with dlopen and returns one of its
 * symbols, logging the cause when anything fails.
 */
#include "foundation/ModuleEntry.hpp"

#include "foundation/Log.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace spinewise {

void* moduleEntry(std::string_view module, const char* symbol, std::string_view what) {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto path = executable.parent_path().parent_path() / module;
    // If /proc/self/exe cannot be read, nothing is opened and the read error is the one logged.
    void* handle = error ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, symbol) : nullptr;
    if (!entry)
        logLine("Cannot load the " + std::string(what) + " " + path.string() + ": " +
                (error ? error.message() : dlerror()));
    return entry;
}

}  // namespace spinewise
