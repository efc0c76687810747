// The driver's game-specific commands: setting the shown score and checking
// the game's own state (buttons, the high-score table and its screens, the
// share statuses, the per-user folder). The table is documented in
// tools/drive/README.md.
#pragma once

// Adds the table to the driver (DriveAddCommands); false when it is full.
bool AddGameCommands();
