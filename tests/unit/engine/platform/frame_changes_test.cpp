/*
 * Feeds 16-bit frames to the change detector and checks which rows it reports, as bands of a top
 * row and a row count. Each note compares the frame with the one stored in changes and then stores
 * the new one, so the order of notes within a test matters.
 */
#include "engine/platform/frame_changes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t W = 40, H = 600;

struct Bands {
  int32_t count = 0;
  FrameBand band[FRAME_BANDS_MAX];
  // Only the first count entries are read; the note need not fill the rest.
  std::vector<std::pair<int, int>> List() const {
    std::vector<std::pair<int, int>> out;
    for (int32_t i = 0; i < count; ++i) out.push_back({band[i].top, band[i].rows});
    return out;
  }
};

class FrameChangesTest : public ::testing::Test {
 protected:
  void TearDown() override { FrameChangesFree(changes); }
  Bands Note(bool whole = false) {
    Bands b;
    b.count = FrameChangesNote(changes, frame.data(), W, H, whole, b.band);
    return b;
  }
  // Flips bits in one pixel, so the row surely differs from the stored frame; a second touch
  // before a note would undo it. The column moves with the row: row 100 changes column 20.
  void Touch(int row) { frame[size_t(row) * W + row % W] ^= 0x1234; }
  FrameChanges changes;
  std::vector<uint16_t> frame = std::vector<uint16_t>(size_t(W) * H, 0x4321);
};

using List = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(FrameChangesTest, RowsThatChangedComeOutAsBands) {
  EXPECT_EQ(Note().List(), (List{{0, H}}));  // the first frame: every row
  EXPECT_EQ(Note().count, 0);               // the same frame again: nothing
  static const struct {
    const char* name;
    std::vector<int> rows;
    // Rows 100 and 117 have 16 unchanged rows between them and give one band of 18. Ten separate
    // runs overflow the eight bands, so the last one spans 350 to 450, 101 rows.
    List bands;
  } cases[] = {
      {"one row", {37}, {{37, 1}}},
      {"first and last row", {0, H - 1}, {{0, 1}, {H - 1, 1}}},
      {"a gap of 16 rows joins", {100, 117}, {{100, 18}}},
      {"a gap of 17 rows parts", {100, 118}, {{100, 1}, {118, 1}}},
      {"a run", {200, 201, 202, 203}, {{200, 4}}},
      {"more runs than bands: the last reaches down",
       {0, 50, 100, 150, 200, 250, 300, 350, 400, 450},
       {{0, 1}, {50, 1}, {100, 1}, {150, 1}, {200, 1}, {250, 1}, {300, 1}, {350, 101}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row : c.rows) Touch(row);
    EXPECT_EQ(Note().List(), c.bands);
    EXPECT_EQ(Note().count, 0);  // noted: the next frame compares against it
  }
}

TEST_F(FrameChangesTest, WholeForgottenOrResizedFramesGiveEveryRow) {
  Note();
  EXPECT_EQ(Note(true).List(), (List{{0, H}}));
  FrameChangesForget(changes);
  EXPECT_EQ(Note().List(), (List{{0, H}}));
  EXPECT_EQ(Note().count, 0);
  std::vector<uint16_t> small(size_t(W) * 10, 7);
  FrameBand band[FRAME_BANDS_MAX];
  ASSERT_EQ(FrameChangesNote(changes, small.data(), W, 10, false, band), 1);
  EXPECT_EQ(band[0].rows, 10);
  EXPECT_EQ(FrameChangesNote(changes, small.data(), W, 10, false, band), 0);
}

TEST_F(FrameChangesTest, AFrameChangedAlmostEverywhereSendsTheNextOnesWhole) {
  Note();
  for (int row = 0; row < H; ++row)
    if (row % 10 != 0) Touch(row);  // 90 % of the rows, 1 to 599
  EXPECT_EQ(Note().List(), (List{{1, H - 1}}));
  // The frame no longer changes here, yet every row is reported: after a nearly full change,
  // comparing is skipped for FRAME_WHOLE_RUN notes.
  for (int frame = 0; frame < FRAME_WHOLE_RUN; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(Note().List(), (List{{0, H}}));
  }
  // Comparing again, against the frame sent last.
  EXPECT_EQ(Note().count, 0);
  Touch(5);
  EXPECT_EQ(Note().List(), (List{{5, 1}}));
}
