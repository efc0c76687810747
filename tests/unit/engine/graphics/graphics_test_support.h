// Shared set-up of the graphics tests: a fresh sprite table in 5-6-5 with a
// 16-bit logical display, and small helpers to read and write pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/engine_settings.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"

class GraphicsTest : public ::testing::Test {
 protected:
  static constexpr int32_t kCapacity = 600;
  void SetUp() override {
    FontTableFree();
    SpritesResetForTest();
    SettingsResetForTest();
    SettingsNoteDisplayMode(800, 600, 16, 1);
    SelectSpritePixelFormat(PIXEL_FORMAT_565);
    ASSERT_TRUE(SpriteTableCreate(kCapacity));
  }
  void TearDown() override {
    FontTableFree();
    ImageScratchRelease();
    SpritesResetForTest();
  }
  // A 16-bit target of w x h filled with colour, made the target.
  static void MakeTarget(uint32_t id, uint16_t w, uint16_t h, uint16_t colour) {
    ASSERT_TRUE(SpriteCreate(id, w, h, 16));
    SpriteClear(id, colour, 0);
    SetTarget(id);
  }
  static uint16_t* Px(uint32_t id) { return reinterpret_cast<uint16_t*>(SpritePixels(id)); }
  static uint16_t At(uint32_t id, int x, int y) { return Px(id)[y * SpriteWidth(id) + x]; }
  static void Set(uint32_t id, int x, int y, uint16_t v) { Px(id)[y * SpriteWidth(id) + x] = v; }
  // A 16-bit sprite made from rows of pixels.
  static void MakeSprite(uint32_t id, const std::vector<std::vector<uint16_t>>& rows) {
    ASSERT_TRUE(SpriteCreate(id, uint16_t(rows[0].size()), uint16_t(rows.size()), 16));
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) Set(id, int(x), int(y), rows[y][x]);
    ScanColourKey(id);
  }
};
