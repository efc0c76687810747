/*
 * Holds the single record that PlatformSinks hands out by reference.
 */
#include "engine/platform/platform_sink.h"

namespace {
PlatformSink g_sink;
}  // namespace

PlatformSink& PlatformSinks() { return g_sink; }
