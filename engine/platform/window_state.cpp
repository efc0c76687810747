#include "engine/platform/window_state.h"

WindowState& Window() {
  static WindowState state;
  return state;
}
