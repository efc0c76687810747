// The screens around a game: the game choice, and the pause screen and the
// game menu that lie over a running game.
//
// The two overlays keep drawing the board behind a translucent panel while
// the play clock stands still. Both are toggles: asking for either while one
// of them shows resumes the game instead.
#pragma once

#include <cstdint>

bool GameChoiceOpen(uint8_t argument);
void GameChoiceFrame();
// False (the screen does not become current) when it resumes the game or is
// asked for from a screen other than play, or over a game that has ended.
bool PauseOpen(uint8_t argument);
void PauseFrame();
// False when it resumes the game, is asked for from a screen other than
// play, help or options, or over a game that has ended.
bool GameMenuOpen(uint8_t argument);
void GameMenuFrame();

// Button widths in pieces, chosen to fit their labels.
constexpr int16_t CONTINUE_SAVED_PIECES = 11;
constexpr int16_t GAME_KIND_PIECES = 8;
