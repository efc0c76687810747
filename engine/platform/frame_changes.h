// Which rows of the back buffer changed since the frame last shown.
//
// The display keeps a copy of the frame it showed last and compares each new
// frame with it row by row, so that only the rows that changed are converted
// and sent to the screen (a menu changes a few dozen rows a frame). Changed
// rows go out as a few bands, runs of rows top to bottom; runs a few rows
// apart become one band, since every band is an upload call of its own. A
// frame that changed nearly everywhere sends the next frames whole for a
// while without comparing them: there, copying a frame costs less than
// comparing it first.
#pragma once

#include <cstdint>

constexpr int32_t FRAME_BANDS_MAX = 8;
constexpr int32_t FRAME_BAND_GAP_ROWS = 16;  // runs at most this many unchanged rows apart share a band
constexpr int32_t FRAME_WHOLE_RUN = 15;      // frames sent whole after one that changed almost everywhere

struct FrameBand {
  uint16_t top = 0;   // first row
  uint16_t rows = 0;  // at least 1
};

struct FrameChanges {
  uint16_t* shown = nullptr;  // width * height pixels: the frame last noted (a MEM_KEEP block), or none
  uint16_t width = 0, height = 0;
  bool valid = false;         // shown holds the frame the screen shows
  int32_t wholeFrames = 0;    // frames still to send whole without comparing them
};

// Notes frame (width x height 16-bit pixels, rows packed) as the one the
// screen shows next and writes the bands of rows that differ from the one
// noted before (at most FRAME_BANDS_MAX, top to bottom); returns their
// count, 0 when nothing changed. whole, a first frame, a frame of another
// size or no memory for the copy give one band of every row.
int32_t FrameChangesNote(FrameChanges& changes, const uint16_t* frame, uint16_t width, uint16_t height, bool whole,
                         FrameBand* bands);
// The screen no longer shows the frame noted (a new texture or window
// surface): the next note gives every row.
void FrameChangesForget(FrameChanges& changes);
// Releases the copy; the record is as new.
void FrameChangesFree(FrameChanges& changes);
