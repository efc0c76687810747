/*
 * Holds one clock reading for the length of a play frame and tells the replay whether an action
 * came before that frame's rules.
 */
#include "game/play/frame_clock.h"

#include "engine/core/clock.h"
#include "game/play/replay_record.h"

namespace {

struct FrameClock {
  bool running = false;
  bool rulesDone = false;
  uint32_t nowMs = 0;
};
FrameClock g_frame;

}  // namespace

PlayFrame::PlayFrame() {
  g_frame.running = true;
  g_frame.rulesDone = false;
  g_frame.nowMs = ElapsedMs();
  RecordFrame(g_frame.nowMs);
}

PlayFrame::~PlayFrame() { g_frame.running = false; }

uint32_t PlayFrameTime() { return g_frame.running ? g_frame.nowMs : ElapsedMs(); }

void PlayFrameRulesDone() { g_frame.rulesDone = true; }

void PlayRecordAction(const PlayAction& action) {
  // Outside a frame this passes false, whatever rulesDone still holds.
  RecordAction(action, g_frame.running && !g_frame.rulesDone);
}
