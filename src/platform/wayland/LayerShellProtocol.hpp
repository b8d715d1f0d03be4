#pragma once

// The client side of the wlr layer shell, generated at build time. Its header
// names an argument after a C++ keyword, renamed here while it is read.
#include <wayland-client.h>

#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
