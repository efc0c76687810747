#include "game/play/play_draw.h"

void DrawPlayArea() {}
void DrawFormation(int32_t, int32_t, Formation&, bool, int16_t) {}
void DrawInstructionPanel() {}
void StepSparkles() {}
void StepPopups() {}
void UpdateHint() {}
void WarnTick(int32_t) {}
ScreenPoint PolarPoint(int32_t cx, int32_t cy, int32_t, int32_t) { return {cx, cy}; }
void PlayDrawResetForTest() {}
