#pragma once

// WORKAROUND: the layer shell's generated C header names an argument "namespace", which C++
// reserves; every C++ file includes it through here.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
