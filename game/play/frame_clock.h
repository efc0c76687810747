// The time of the play frame being run and the phase of its actions.
//
// The play frame and the two screens over it read the clock once, as they
// begin: every rule step of the frame and every action taken in it happen
// at that time, which the game's replay records with the frame. A frame
// lasts as long as its PlayFrame record, declared first in the frame
// function. Actions taken before the frame's rules ran (the keys') and after
// them (the mouse's, the menus') go into the replay as such.
#pragma once

#include <cstdint>

#include "game/rules/play_actions.h"

struct PlayFrame {
  PlayFrame();   // reads the clock, records the frame
  ~PlayFrame();
  PlayFrame(const PlayFrame&) = delete;
  PlayFrame& operator=(const PlayFrame&) = delete;
};
// The time of the frame being run; ElapsedMs() outside frames.
uint32_t PlayFrameTime();
// The frame's rules have run: actions from here on come after them.
void PlayFrameRulesDone();
// Records an action of the player that did something, in the phase of the
// frame it came in.
void PlayRecordAction(const PlayAction& action);
