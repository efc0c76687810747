/*
 * Each changed row is copied into the kept pixels during the scan, so one call both reports the
 * differences and sets the baseline for the next. Whole frames skip the comparison but still
 * refresh that copy. Returned bands must therefore reach the screen, or FrameChangesForget be
 * called, since those rows compare equal next time.
 */
#include "engine/platform/frame_changes.h"

#include <cstring>

#include "engine/storage/mem_block.h"

namespace {

// Rows that changed in at least this share (in 16ths) of a frame make the
// next FRAME_WHOLE_RUN frames go out whole.
constexpr int32_t MOSTLY_CHANGED_16THS = 14;

int32_t WholeFrame(FrameChanges& changes, const uint16_t* frame, FrameBand* bands) {
  if (changes.shown) {
    std::memcpy(changes.shown, frame, size_t(changes.width) * changes.height * 2);
    changes.valid = true;
  }
  bands[0].top = 0;
  bands[0].rows = changes.height;
  return changes.height > 0 ? 1 : 0;
}

}  // namespace

int32_t FrameChangesNote(FrameChanges& changes, const uint16_t* frame, uint16_t width, uint16_t height, bool whole,
                         FrameBand* bands) {
  // FrameChangesFree resets the entire record, so the size is stored after it. While shown stays
  // null, every call comes back here and retries the allocation.
  if (changes.width != width || changes.height != height || !changes.shown) {
    FrameChangesFree(changes);
    changes.width = width;
    changes.height = height;
    changes.shown = static_cast<uint16_t*>(MemAlloc(uint32_t(width) * height * 2, MEM_KEEP));
    whole = true;
  }
  if (whole || !changes.valid || changes.wholeFrames > 0) {
    if (changes.wholeFrames > 0) --changes.wholeFrames;
    return WholeFrame(changes, frame, bands);
  }
  const size_t rowBytes = size_t(width) * 2;
  int32_t count = 0, changedRows = 0;
  int32_t runTop = -1, lastChanged = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* now = frame + size_t(y) * width;
    uint16_t* before = changes.shown + size_t(y) * width;
    if (std::memcmp(now, before, rowBytes) == 0) continue;
    std::memcpy(before, now, rowBytes);
    ++changedRows;
    // Changed rows 10 and 27 have 16 unchanged rows between them and share a band; 10 and 28 have
    // 17 and split.
    if (runTop >= 0 && y - lastChanged - 1 > FRAME_BAND_GAP_ROWS) {
      // A new run; with every band taken the last one reaches down instead.
      if (count < FRAME_BANDS_MAX - 1) {
        bands[count].top = uint16_t(runTop);
        bands[count].rows = uint16_t(lastChanged - runTop + 1);
        ++count;
        runTop = y;
      }
    }
    if (runTop < 0) runTop = y;
    lastChanged = y;
  }
  if (runTop >= 0) {
    bands[count].top = uint16_t(runTop);
    bands[count].rows = uint16_t(lastChanged - runTop + 1);
    ++count;
  }
  // At height 480 this takes 420 changed rows; this frame still goes out as bands.
  if (changedRows * 16 >= int32_t(height) * MOSTLY_CHANGED_16THS) changes.wholeFrames = FRAME_WHOLE_RUN;
  return count;
}

void FrameChangesForget(FrameChanges& changes) {
  changes.valid = false;
  changes.wholeFrames = 0;
}

void FrameChangesFree(FrameChanges& changes) {
  if (changes.shown) MemFree(changes.shown);
  changes = FrameChanges();
}
