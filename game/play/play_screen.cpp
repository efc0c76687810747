#include "game/play/play_screen.h"

namespace {

bool g_instructionsShowing = true;

}  // namespace

bool PlayScreenOpen(uint8_t) { return true; }
void PlayScreenFrame() {}
void HandleGameKeys() {}
bool InstructionsShowing() { return g_instructionsShowing; }
void PlayScreenInstallHooks() {}
void PlayScreenResetForTest() { g_instructionsShowing = true; }
