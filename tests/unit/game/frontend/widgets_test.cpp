#include "game/frontend/widgets.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/game/frontend/menu_bed.h"

TEST(Widgets, SlotsAndLabels) {
  MenuBed bed;
  EXPECT_FALSE(AddButton(12, 400, 100, 3, "Too far", WIDGET_NORMAL));
  EXPECT_FALSE(AddButton(-1, 400, 100, 3, "Too far", WIDGET_NORMAL));
  EXPECT_EQ(WidgetAt(12), nullptr);
  std::string label(200, 'L');
  ASSERT_TRUE(AddButton(11, 400, 100, 0, label.c_str(), WIDGET_NORMAL));
  EXPECT_EQ(std::string(WidgetAt(11)->text), std::string(127, 'L'));
  EXPECT_EQ(WidgetAt(11)->pieces, 1);  // at least one piece
  SetWidgetText(11, "Short");
  EXPECT_STREQ(WidgetAt(11)->text, "Short");
  SetWidgetText(12, "ignored");
  SetWidgetFlags(12, WIDGET_HIDDEN);
  RemoveWidget(11);
  EXPECT_FALSE(WidgetAt(11)->active);
}

TEST(Widgets, HotSlotFollowsTheMouse) {
  MenuBed bed;
  // A 3-piece button centred on 400 spans x 343..457 (left 400 - 57), y 100..165.
  AddButton(0, 400, 100, 3, "A", WIDGET_NORMAL);
  AddButton(1, 400, 300, 3, "Disabled", WIDGET_DISABLED);
  AddButton(2, 400, 400, 3, "Hidden", WIDGET_HIDDEN);
  AddButton(3, 600, 100, 3, "Low", WIDGET_NORMAL);
  AddButton(4, 620, 100, 3, "High", WIDGET_NORMAL);  // overlaps slot 3
  static const struct {
    const char* name;
    int16_t x, y;
    int16_t hot;
  } cases[] = {
      {"inside", 400, 130, 0},
      {"left edge is outside", 343, 130, -1},
      {"just inside left", 344, 130, 0},
      {"right edge is outside", 457, 130, -1},
      {"top edge is outside", 400, 100, -1},
      {"bottom edge is outside", 400, 165, -1},
      {"just inside bottom", 400, 164, 0},
      {"disabled never hot", 400, 330, -1},
      {"hidden never hot", 400, 430, -1},
      {"overlap gives the higher slot", 610, 130, 4},
      {"nowhere", 10, 10, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bed.Move(c.x, c.y);
    EXPECT_EQ(UpdateWidgets(), c.hot);
  }
}

TEST(Widgets, ButtonsSinkUnderTheMouseAndHiddenOnesDrawNothing) {
  MenuBed bed;
  AddButton(0, 400, 100, 1, "", WIDGET_NORMAL);
  const uint16_t white = Colours().white;
  // Away from the button the face sits at its place, the shadow 3 units lower right.
  bed.Move(10, 10);
  SpriteClear(0, Colours().black, 0);
  UpdateWidgets();
  EXPECT_EQ(GetPixel(381, 100), white);  // face's top-left pixel (left = 400 - 19)
  // Under the mouse the face moves one unit (2 pixels) right and down.
  bed.Move(400, 130);
  SpriteClear(0, Colours().black, 0);
  UpdateWidgets();
  EXPECT_NE(GetPixel(381, 100), white);
  EXPECT_EQ(GetPixel(383, 102), white);

  RemoveAllWidgets();
  AddButton(0, 400, 100, 1, "", WIDGET_HIDDEN);
  SpriteClear(0, Colours().black, 0);
  UpdateWidgets();
  EXPECT_EQ(GetPixel(383, 102), Colours().black);
}

// A notice takes the mouse until its "OK": the screen's buttons are never
// hot, those under its box are not drawn and the others are drawn faint,
// and every click but a release on "OK" is dropped.
TEST(Widgets, ANoticeTakesTheMouseUntilOk) {
  MenuBed bed;
  AddButton(0, 400, 250, 3, "Under", WIDGET_NORMAL);  // inside the box (y 142 to 430)
  AddButton(1, 400, 480, 3, "Below", WIDGET_NORMAL);
  bed.Move(10, 10);
  UpdateWidgets();
  EXPECT_EQ(GetPixel(345, 252), Colours().white);  // "Under" as usual
  ShowNotice("Heading", "Text", 0);
  const Widget* ok = WidgetAt(WIDGET_NOTICE_SLOT);
  bed.Move(400, 500);
  SpriteClear(0, Colours().black, 0);
  EXPECT_EQ(UpdateWidgets(), -1);
  EXPECT_EQ(GetPixel(345, 252), Colours().black);  // not drawn under the box
  EXPECT_TRUE(ok->active);
  EXPECT_STREQ(ok->text, "OK");
  EXPECT_EQ(ok->x, 400);
  EXPECT_NE(GetPixel(345, 482), Colours().white);  // "Below": faint, sunk, no white face
  OnMouseDown(0);
  OnMouseUp(0);
  EXPECT_EQ(UpdateWidgets(), -1);
  InputEvent e;
  PopMouseEvent(&e);
  EXPECT_EQ(e.kind, EVENT_NONE);  // the screen below sees no click
  EXPECT_TRUE(NoticeShowing());
  bed.Move(400, int16_t(ok->y + 30));
  OnMouseDown(0);
  OnMouseUp(0);
  UpdateWidgets();
  EXPECT_FALSE(NoticeShowing());
  EXPECT_FALSE(ok->active);
  bed.Move(400, 280);
  EXPECT_EQ(UpdateWidgets(), 0);
}

TEST(Widgets, OneKeyEventIsConsumedPerFrame) {
  MenuBed bed;
  OnKeyDown(0x41);
  OnKeyUp(0x41);
  UpdateWidgets();
  InputEvent e;
  PopKeyEvent(&e);
  EXPECT_EQ(e.kind, EVENT_RELEASE);  // the press went to UpdateWidgets
  PopKeyEvent(&e);
  EXPECT_EQ(e.kind, EVENT_NONE);
}

TEST(Widgets, GlintsStartOnBrightPixelsAndFade) {
  MenuBed bed;
  for (uint32_t id = 65; id <= 73; ++id) {
    SpriteCreateAlpha(id, 30, 27);  // alpha-only glint frames
  }
  SpriteClear(0, Colours().black, 0);
  UpdateGlints(10, 230);
  EXPECT_EQ(GlintCount(), 0);  // nothing bright
  SpriteClear(0, Colours().white, 0);
  UpdateGlints(10, 230);
  EXPECT_EQ(GlintCount(), 1);
  // Life 110 falls by 6 a frame: the glint is drawn on 18 frames in all, and
  // its record is given up in the frame after the last.
  for (int i = 0; i < 17; ++i) UpdateGlints(0, 230);
  EXPECT_EQ(GlintCount(), 1);
  UpdateGlints(0, 230);
  EXPECT_EQ(GlintCount(), 0);
}
