// A screen, button pieces and the layout of the game, without a display or
// the generated art, so menu screens can be driven frame by frame.
#pragma once

#include <string>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/window_state.h"
#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_config.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/widgets.h"
#include "tests/support/test_support.h"

class MenuBed {
 public:
  MenuBed() {
    SpritesResetForTest();
    SettingsResetForTest();
    ScreenManagerResetForTest();
    InputResetForTest();
    WidgetsResetForTest();
    GameSettingsResetForTest();
    SettingsClear();
    SetDisplayMode(800, 600, 16, 1);
    Window().pictureWidth = 800;
    Window().pictureHeight = 600;
    SetLayout(800, 600, 16, 2);
    SpriteTableCreate(1200);
    SpriteCreate(0, 800, 600, 16);
    SetTarget(0);
    // Button pieces 90-95: 38 x 65, fully opaque alpha planes.
    for (uint32_t id = 90; id <= 95; ++id) {
      SpriteCreate(id, 38, 65, 16);
      SpriteClear(id, Colours().white, 0);
      SpriteCreateAlpha(id, 38, 65);
      Sprite* s = SpriteAt(id);
      for (int i = 0; i < s->alphaBytes; ++i) s->alpha[i] = 255;
    }
    SetUiSprite(UI_SPRITE_BUTTON, 90);
    SetUiSprite(UI_SPRITE_RAISED, 93);
    SetWidgetRemover(RemoveAllWidgets);
    GameConnectScores();
  }
  ~MenuBed() {
    SpritesResetForTest();
    ScreenManagerResetForTest();
    InputResetForTest();
    SettingsResetForTest();
  }

  void Move(int16_t x, int16_t y) { OnMouseMove(x, y); }
  // A left click: the press and the release each take one frame to read.
  void Click(int16_t x, int16_t y, int button = 0) {
    Move(x, y);
    OnMouseDown(uint32_t(button));
    OnMouseUp(uint32_t(button));
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ScreenFrame();
  }

  TempUserFolder user;
};
