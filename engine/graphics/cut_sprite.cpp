#include "engine/graphics/cut_sprite.h"

#include <cmath>
#include <vector>

#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite_table.h"

// ---------------------------------------------------------------------------
// Source access
// ---------------------------------------------------------------------------
namespace {

// A 16-bit source sheet read at sheet coordinates. Positions outside the
// sheet (possible only when trimming is off) read as the colour key, so they
// add nothing to a soft edge and give a black mask.
struct SourceView {
  const uint16_t* pixels;
  int32_t width, height;
  uint16_t key;

  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint16_t At(int32_t x, int32_t y) const { return Inside(x, y) ? pixels[y * width + x] : key; }
  bool IsKey(int32_t x, int32_t y) const { return !Inside(x, y) || pixels[y * width + x] == key; }
};

uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// R + G + B of a packed pixel, each channel as UnpackRgb gives it.
inline int32_t ChannelSum(uint16_t p, bool is555) {
  if (is555) return ((p >> 7) & 0xF8) + ((p >> 2) & 0xF8) + ((p << 3) & 0xF8);
  return ((p >> 8) & 0xF8) + ((p >> 3) & 0xFC) + ((p << 3) & 0xF8);
}

// Alpha from the brightness of the rectangle: (R + G + B) / 2.9, so full
// white (248 + 252 + 248 in 5-6-5) saturates at 255 and a grey of 128 gives 132.
// The quotient is taken from a table of every sum; pixels outside the sheet
// count as black.
void MakeMaskAlpha(Sprite& dest, const SourceView& src, const CutRect& rect) {
  constexpr int32_t SUMS = 248 + 252 + 248 + 1;
  uint8_t alphaOfSum[SUMS];
  for (int32_t sum = 0; sum < SUMS; ++sum) alphaOfSum[sum] = ClampByte(int32_t(double(sum) / 2.9));
  const bool is555 = SpritePixelFormat() == PIXEL_FORMAT_555;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The columns of the rectangle that lie on the sheet.
  const int32_t c0 = rect.left < 0 ? -rect.left : 0;
  const int32_t c1 = rect.left + w > src.width ? src.width - rect.left : w;
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* out = dest.alpha + r * w;
    const int32_t y = rect.top + r;
    if (y < 0 || y >= src.height || c0 >= c1) {
      for (int32_t c = 0; c < w; ++c) out[c] = alphaOfSum[0];
      continue;
    }
    const uint16_t* row = src.pixels + y * src.width + rect.left;
    for (int32_t c = 0; c < c0; ++c) out[c] = alphaOfSum[0];
    for (int32_t c = c0; c < c1; ++c) out[c] = alphaOfSum[ChannelSum(row[c], is555)];
    for (int32_t c = c1 < c0 ? c0 : c1; c < w; ++c) out[c] = alphaOfSum[0];
  }
}

// Soft edge and glow: each pixel's alpha is a weighted count of the non-key
// pixels around it (a (2K + 1)-square kernel of weights Peak - trunc(distance),
// the centre and its four neighbours counting step extra). All real numbers
// are single precision, accumulated in kernel order. The weights and their
// total (the same for every pixel) are worked out once, in that order.
void MakeSoftAlpha(Sprite& dest, const SourceView& src, const CutRect& rect, uint16_t radius, bool glow,
                   uint16_t glowColour) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  int32_t R = radius;
  if (glow) R = int32_t(float(radius) * 1.6f);
  const int32_t K = (R >> 3) > 1 ? (R >> 3) : 1;
  const float step = 6.0f / float(R + 1);
  const int32_t peak = int32_t(std::sqrt(float(2 * K * K))) + 1;
  const int32_t side = 2 * K + 1;
  std::vector<float> weight(size_t(side) * side);
  std::vector<uint8_t> plus(size_t(side) * side);
  float total = 4.0f * step;
  for (int32_t dx = -K; dx <= K; ++dx) {
    for (int32_t dy = -K; dy <= K; ++dy) {
      const size_t k = size_t(dx + K) * side + size_t(dy + K);
      weight[k] = float(peak - int32_t(std::sqrt(float(dx * dx + dy * dy))));
      total += weight[k];
      plus[k] = (dx == 0 && dy >= -1 && dy <= 1) || (dy == 0 && (dx == 1 || dx == -1));
    }
  }

  for (int32_t r = 0; r < h; ++r) {
    for (int32_t c = 0; c < w; ++c) {
      uint8_t& alpha = dest.alpha[r * w + c];
      if (!glow && src.IsKey(rect.left + c, rect.top + r)) {
        alpha = 0;
        continue;
      }
      float sum = 0.0f;
      for (int32_t dx = -K; dx <= K; ++dx) {
        const int32_t cc = c + dx;
        if (cc < 0 || cc >= w) continue;
        for (int32_t dy = -K; dy <= K; ++dy) {
          const int32_t rr = r + dy;
          if (rr < 0 || rr >= h) continue;
          if (src.IsKey(rect.left + cc, rect.top + rr)) continue;
          const size_t k = size_t(dx + K) * side + size_t(dy + K);
          sum += weight[k];
          if (plus[k]) sum += step;
        }
      }
      const float value = 256.0f / total * sum;
      alpha = value >= 255.0f ? 255 : (value <= 0.0f ? 0 : uint8_t(int32_t(value)));
    }
  }
  if (!glow || !dest.pixels || dest.bytesPerPixel != 2) return;

  uint16_t* pixels = reinterpret_cast<uint16_t*>(dest.pixels);
  const uint16_t key = ColourKey();
  uint8_t cr, cg, cb;
  UnpackRgb(glowColour, cr, cg, cb);
  for (int32_t i = 0; i < w * h; ++i) {
    const uint32_t a = dest.alpha[i];
    if (a == 0 || a == 255) continue;
    if (pixels[i] == key) {
      pixels[i] = glowColour;
      continue;
    }
    uint8_t pr, pg, pb;
    UnpackRgb(pixels[i], pr, pg, pb);
    const uint32_t ia = 255 - a;
    auto mix = [&](uint32_t colour, uint32_t pixel) {
      const uint32_t t = (colour * ia + pixel * a) >> 8;
      return uint8_t((t * ia + pixel * a) >> 8);
    };
    pixels[i] = PackRgb(mix(cr, pr), mix(cg, pg), mix(cb, pb));
  }
}

bool RowEmpty(const SourceView& src, int32_t y, int32_t left, int32_t width) {
  for (int32_t x = left; x < left + width; ++x)
    if (!src.IsKey(x, y)) return false;
  return true;
}

bool ColumnEmpty(const SourceView& src, int32_t x, int32_t top, int32_t height) {
  for (int32_t y = top; y < top + height; ++y)
    if (!src.IsKey(x, y)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Trimming and cutting
// ---------------------------------------------------------------------------
bool TrimToContent(uint32_t source, CutRect& rect) {
  const Sprite* sprite = SpriteAt(source);
  if (!sprite || !sprite->pixels) return true;
  if (rect.left < 0 || rect.top < 0 || rect.right > sprite->width || rect.bottom > sprite->height) return false;
  const uint8_t logicalBits = Settings().bitsPerPixel;
  if (logicalBits != 8 && logicalBits != 16) return true;
  // Only 16-bit pixels can hold the colour key.
  if (sprite->bytesPerPixel != 2) return true;

  const SourceView src{reinterpret_cast<const uint16_t*>(sprite->pixels), sprite->width, sprite->height, ColourKey()};
  int32_t L = rect.left, T = rect.top, W = rect.right - rect.left, H = rect.bottom - rect.top;
  if (W <= 0 || H <= 0) return true;

  int32_t count = 0;
  while (count < H - 1 && RowEmpty(src, T + count, L, W)) ++count;
  T += count;
  H -= count;

  count = 0;
  while (count < W - 1 && ColumnEmpty(src, L + count, T, H)) ++count;
  L += count;
  W -= count;

  // The bottom and right passes stop at index 1, so a picture whose only
  // content is its first row (column) keeps one empty row (column).
  int32_t f = 1;
  for (int32_t i = H - 1; i >= 1; --i) {
    if (!RowEmpty(src, T + i, L, W)) {
      f = i;
      break;
    }
  }
  if (f < H - 1) H = f + 1;

  int32_t g = 1;
  for (int32_t i = W - 1; i >= 1; --i) {
    if (!ColumnEmpty(src, L + i, T, H)) {
      g = i;
      break;
    }
  }
  if (g < W - 1) W = g + 1;

  rect = CutRect{L, T, L + W, T + H};
  return true;
}

bool CutSprite(uint32_t destination, uint32_t source, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
               uint8_t flags, uint16_t radius, uint16_t glowColour) {
  Sprite* src = SpriteAt(source);
  Sprite* dest = SpriteAt(destination);
  if (!src || !dest || !src->pixels) return false;
  // Cutting a sheet into itself would release the pixels it reads.
  if (source == destination) return false;

  CutRect rect{x, y, int32_t(x) + width, int32_t(y) + height};
  const uint32_t remembered = GetTarget();
  if (flags & CUT_GLOW) flags |= CUT_NO_TRIM;
  bool result = true;

  auto finish = [&](bool value) {
    ScanColourKey(destination);
    const Sprite* before = SpriteAt(remembered);
    if (before && before->pixels) SetTarget(remembered);
    return value;
  };

  if (!(flags & CUT_NO_TRIM)) {
    SetTarget(source);
    if (!TrimToContent(source, rect)) return finish(false);
  }
  const int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;

  if (!(flags & CUT_MASK)) {
    if (SpriteCreate(destination, uint16_t(rw), uint16_t(rh), uint8_t(src->bytesPerPixel * 8))) {
      SetTarget(destination);
      DrawSprite(source, int16_t(src->originX - rect.left), int16_t(src->originY - rect.top), DRAW_OPAQUE,
                 Colours().white, DRAW_ALPHA_DEFAULT);
      dest->originX = int16_t(int32_t(x) - rect.left);
      dest->originY = int16_t(int32_t(y) - rect.top);
      const Sprite* before = SpriteAt(remembered);
      if (before && before->pixels) SetTarget(remembered);
    } else {
      result = false;
    }
  }
  ScanColourKey(destination);

  if (flags & (CUT_MASK | CUT_SOFT_EDGE | CUT_GLOW)) {
    if (dest->pixels && (dest->width != rw || dest->height != rh)) return finish(false);
    // Brightness and shape are read from 16-bit sheet pixels only.
    if (src->bytesPerPixel != 2) return finish(false);
    if (!SpriteCreateAlpha(destination, uint16_t(rw), uint16_t(rh))) return finish(false);
    const SourceView view{reinterpret_cast<const uint16_t*>(src->pixels), src->width, src->height, ColourKey()};
    if (flags & CUT_MASK) {
      MakeMaskAlpha(*dest, view, rect);
      return finish(true);
    }
    // A picture that could not be made stays a failure even with its alpha.
    MakeSoftAlpha(*dest, view, rect, radius, (flags & CUT_GLOW) != 0, glowColour);
  }
  return finish(result);
}
