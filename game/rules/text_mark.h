// Texts marked for the translation catalogs.
//
// Every text the player sees is written in English in the code; the screens
// translate it as they draw it (Tr, game/lang/language.h). A text that is
// kept before it is shown, such as the reason a game ended, stays English
// where it is kept (the game state, the saved game and the replays hold the
// same bytes in every language) and is only marked where it is written, so
// that the template of the catalogs (po/yolkshaper.pot, `make pot`) holds it.
#pragma once

constexpr const char* TrMark(const char* english) { return english; }
// The same with a context, for a text whose English means two things
// ("Normal" a volume); it is drawn through TrIn with the same context.
constexpr const char* TrMarkIn(const char*, const char* english) { return english; }
