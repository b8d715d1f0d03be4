#pragma once

#include <string_view>

namespace spinewise {

/// The entry `symbol` of a module the program loads on first use, at `module`
/// relative to the installation prefix (the executable's folder's parent). The
/// module stays loaded. Null when it cannot be loaded: "Cannot load the
/// <what> <path>: <reason>" is logged.
void* moduleEntry(std::string_view module, const char* symbol, std::string_view what);

}  // namespace spinewise
