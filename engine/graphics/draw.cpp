/*
 * Draws sprites, rectangles, lines and alpha outlines into the 16-bit pixels of the current target
 * sprite. DrawSprite settles flags and alpha, clips to the target and hands a BlitArea to
 * BlitKeyed or BlitAlpha, which run one row operation per row. The tint and blend rows read their
 * weights from the shared g_blend, so SetBlend has to run before them; the alpha rows take a fade
 * as an argument instead. The blend, tint and alpha rows exist both as a per-pixel reference and
 * in an optimised form, so a change to the arithmetic belongs in both.
 */
#include "engine/graphics/draw.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/graphics/blend_rows.h"
#include "engine/graphics/sprite_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------
// Blend state and weights
// ---------------------------------------------------------------------------
namespace {

// One state shared by every tint and blend row, overwritten by each SetBlend. BlitKeyed and
// FillRectRaw set it once before their rows; a direct caller of the row functions has to do the
// same and cannot count on a state set before another draw.
BlendState g_blend;

int16_t ClampPercent(int16_t value) { return value < 0 ? int16_t(0) : (value > 100 ? int16_t(100) : value); }

// Channel expansion and packing for one 16-bit format. A blended channel is
// a sum of two products (0..65025) whose top byte is the 8-bit result; Pack
// puts those top bytes back as PackRgb would.
template <bool k555>
struct Format {
  // Channels are expanded to the top of a byte with zeros below. Red of 565 lies in bits 15..11,
  // so >> 8 brings it to 7..3; red of 555 lies in bits 14..10, hence >> 7. Full red is therefore
  // 248, not 255.
  static uint32_t R(uint32_t p) { return k555 ? (p >> 7) & 0xF8 : (p >> 8) & 0xF8; }
  static uint32_t G(uint32_t p) { return k555 ? (p >> 2) & 0xF8 : (p >> 3) & 0xFC; }
  static uint32_t B(uint32_t p) { return (p & 0x1F) << 3; }
  static uint16_t Pack(uint32_t vr, uint32_t vg, uint32_t vb) {
    // Each sum has its result in bits 15..8, so one shift both divides by 256 and moves the
    // channel into place. Green of 565 keeps six bits, 15..10 to 10..5 (>> 5); green of 555 keeps
    // five, 15..11 to 9..5 (>> 6). The masks cut off the fraction.
    if (k555) return uint16_t(((vr >> 1) & 0x7C00) | ((vg >> 6) & 0x03E0) | (vb >> 11));
    return uint16_t((vr & 0xF800) | ((vg >> 5) & 0x07E0) | (vb >> 11));
  }
};

bool Is555() { return SpritePixelFormat() == PIXEL_FORMAT_555; }

}  // namespace

// Percent to a weight of 0..254; values outside 0..100 are clamped first. 50 gives 127.49999 and
// so 127, 30 gives 76. As 255 is not reached, the other weight in SetBlend is at least 1.
uint16_t BlendWeight(int16_t alpha) {
  // The single-precision constant, multiplied exactly: 100 * 2.55f is
  // 254.99999523..., which truncates to 254.
  return uint16_t(double(ClampPercent(alpha)) * double(2.55f));
}

// The amount the alpha rows subtract from each alpha byte: 0 at full opacity, 127 at 50, 255 at 0.
// With a fade of 4 or more (opacity 98 and below) no byte can exceed 251 any more, so the rows
// blend and copy nothing outright.
int16_t AlphaFade(int16_t opacity) {
  if (opacity >= 100) return 0;
  return int16_t(255.0 - double(ClampPercent(opacity)) * double(2.56f));
}

// alpha is the percentage of the target that stays: a weights the target pixel, inv the colour or
// source pixel, and the two add up to 255. An alpha of 30 gives a = 76 and inv = 179. The colour's
// products with inv are stored here because they are the same for every pixel of a tint.
void SetBlend(uint16_t colour, int16_t alpha) {
  alpha = ClampPercent(alpha);
  g_blend.a = BlendWeight(alpha);
  g_blend.inv = uint16_t(255 - g_blend.a);
  uint8_t r, g, b;
  UnpackRgb(colour, r, g, b);
  g_blend.colourR = uint16_t(r * g_blend.inv);
  g_blend.colourG = uint16_t(g * g_blend.inv);
  g_blend.colourB = uint16_t(b * g_blend.inv);
  // Close to one half the rows average the two pixels with shifts instead of multiplying, so 48 to
  // 52 all give the same picture.
  g_blend.fast50 = alpha >= 48 && alpha <= 52;
  g_blend.halfColour = uint16_t((colour >> 1) & HalfMask());
}

const BlendState& Blend() { return g_blend; }

// ---------------------------------------------------------------------------
// Reference row operations: the arithmetic one pixel at a time
// ---------------------------------------------------------------------------
namespace {

// The weights add up to 255 but the sum is divided by 256, so even two equal channels come out
// lower: 248 * 255 >> 8 is 247, which packs as 30 of 31 rather than 31.
uint16_t MixReference(uint16_t s, uint32_t sw, uint16_t d, uint32_t dw) {
  uint8_t sr, sg, sb, dr, dg, db;
  UnpackRgb(s, sr, sg, sb);
  UnpackRgb(d, dr, dg, db);
  return PackRgb(uint8_t((sr * sw + dr * dw) >> 8), uint8_t((sg * sw + dg * dw) >> 8),
                 uint8_t((sb * sw + db * dw) >> 8));
}

// Both pixels are halved before the sum so that no channel carries into its neighbour, and masked
// after the shift because a channel's lowest bit would otherwise land in the channel below. The
// lost bits make 31 and 31 give 15 + 15 = 30.
uint16_t HalfMix(uint16_t s, uint16_t d) {
  return uint16_t(((s >> 1) & HalfMask()) + ((d >> 1) & HalfMask()));
}

// Same two paths as the blend, with the fixed colour in place of a source pixel. It runs on
// whatever the target holds now, so applying it twice to a pixel tints it twice.
uint16_t TintReference(uint16_t d) {
  if (g_blend.fast50) return uint16_t(((d >> 1) & HalfMask()) + g_blend.halfColour);
  uint8_t r, g, b;
  UnpackRgb(d, r, g, b);
  return PackRgb(uint8_t((r * g_blend.a + g_blend.colourR) >> 8), uint8_t((g * g_blend.a + g_blend.colourG) >> 8),
                 uint8_t((b * g_blend.a + g_blend.colourB) >> 8));
}

}  // namespace

void BlendRowReference(uint16_t* d, const uint16_t* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    // Equal pixels have to be skipped, not mixed: both mixing paths round down and would darken a
    // pixel blended with itself.
    if (s[i] == d[i]) continue;
    d[i] = g_blend.fast50 ? HalfMix(s[i], d[i]) : MixReference(s[i], g_blend.inv, d[i], g_blend.a);
  }
}

void BlendRowKeyedReference(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  for (int32_t i = 0; i < n; ++i) {
    // The key is looked for in the source row only; a target pixel that happens to hold the key
    // colour is blended like others.
    if (s[i] == d[i] || s[i] == key) continue;
    d[i] = g_blend.fast50 ? HalfMix(s[i], d[i]) : MixReference(s[i], g_blend.inv, d[i], g_blend.a);
  }
}

void TintRowReference(uint16_t* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = TintReference(d[i]);
}

void TintRowKeyedReference(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  for (int32_t i = 0; i < n; ++i)
    if (s[i] != key) d[i] = TintReference(d[i]);
}

void SpriteThroughAlphaReference(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int16_t fade) {
  for (int32_t i = 0; i < n; ++i) {
    if (d[i] == s[i]) continue;
    // k is signed and goes below zero when the fade exceeds the alpha byte; such pixels stay
    // untouched. Alpha 200 at fade 127 gives k = 73, so the source weighs 73 and the target 182.
    // Up to 3 nothing is drawn, and above 251 the source is copied exactly, without the rounding
    // loss of a mix.
    int32_t k = int32_t(alpha[i]) - fade;
    if (k > 251) d[i] = s[i];
    else if (k > 3) d[i] = MixReference(s[i], uint32_t(k), d[i], uint32_t(255 - k));
  }
}

void ColourThroughAlphaReference(uint16_t* d, const uint8_t* alpha, int32_t n, int16_t fade, uint16_t colour) {
  for (int32_t i = 0; i < n; ++i) {
    if (d[i] == colour) continue;
    int32_t k = int32_t(alpha[i]) - fade;
    if (k > 251) d[i] = colour;
    else if (k > 3) d[i] = MixReference(colour, uint32_t(k), d[i], uint32_t(255 - k));
  }
}

// ---------------------------------------------------------------------------
// Optimised row operations: one format chosen per call, no calls per pixel
// ---------------------------------------------------------------------------
namespace {

// One pixel of the alpha operations: S (or the colour) weighted k, D 255 - k.
template <bool k555>
inline uint16_t AlphaMix(uint32_t sp, uint32_t dp, uint32_t k) {
  using F = Format<k555>;
  // k has to lie in 0..255, or this unsigned subtraction wraps. The scalar loops call it only with
  // 4..251.
  const uint32_t ik = 255 - k;
  return F::Pack(F::R(sp) * k + F::R(dp) * ik, F::G(sp) * k + F::G(dp) * ik, F::B(sp) * k + F::B(dp) * ik);
}

#if defined(__SSE2__)
// Eight pixels at a time. Every intermediate fits 16-bit lanes: a channel is
// at most 248, so S * k + D * (255 - k) <= 248 * 255 < 65536. kBlack: S is
// 0 (a shadow), whose products are left out.
template <bool k555, bool kBlack = false>
inline __m128i AlphaMix8(__m128i sp, __m128i dp, __m128i k) {
  // Lanes whose k is negative or above 255 produce meaningless values here; callers discard them
  // through their blend mask. The 6-bit green of 565 reaches 252, and 252 * 255 = 64260 still fits
  // a lane.
  const __m128i ik = _mm_sub_epi16(_mm_set1_epi16(255), k);
  const __m128i maskRB = _mm_set1_epi16(0xF8);
  const __m128i maskG = _mm_set1_epi16(k555 ? 0xF8 : 0xFC);
  const int rShift = k555 ? 7 : 8, gShift = k555 ? 2 : 3;
  __m128i dr = _mm_and_si128(_mm_srli_epi16(dp, rShift), maskRB);
  __m128i dg = _mm_and_si128(_mm_srli_epi16(dp, gShift), maskG);
  __m128i db = _mm_and_si128(_mm_slli_epi16(dp, 3), maskRB);
  __m128i vr = _mm_mullo_epi16(dr, ik), vg = _mm_mullo_epi16(dg, ik), vb = _mm_mullo_epi16(db, ik);
  if (!kBlack) {
    __m128i sr = _mm_and_si128(_mm_srli_epi16(sp, rShift), maskRB);
    __m128i sg = _mm_and_si128(_mm_srli_epi16(sp, gShift), maskG);
    __m128i sb = _mm_and_si128(_mm_slli_epi16(sp, 3), maskRB);
    vr = _mm_add_epi16(_mm_mullo_epi16(sr, k), vr);
    vg = _mm_add_epi16(_mm_mullo_epi16(sg, k), vg);
    vb = _mm_add_epi16(_mm_mullo_epi16(sb, k), vb);
  }
  // The same moves as Format::Pack. The shifts are logical, so sums above 32767 are not mistaken
  // for negative numbers.
  __m128i r, g;
  if (k555) {
    r = _mm_and_si128(_mm_srli_epi16(vr, 1), _mm_set1_epi16(0x7C00));
    g = _mm_and_si128(_mm_srli_epi16(vg, 6), _mm_set1_epi16(0x03E0));
  } else {
    r = _mm_and_si128(vr, _mm_set1_epi16(int16_t(0xF800)));
    g = _mm_and_si128(_mm_srli_epi16(vg, 5), _mm_set1_epi16(0x07E0));
  }
  return _mm_or_si128(_mm_or_si128(r, g), _mm_srli_epi16(vb, 11));
}

// Picks bit by bit, so a mask lane has to be all ones or all zeros, as the compare instructions
// deliver it.
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The last rem (1..7) lanes of eight. A row's tail is done as one more block
// of eight ending at the row's end: its first 8 - rem lanes were already
// written by the block before and are masked out, so every pixel is still
// touched once.
inline __m128i TailLanes(int32_t rem) {
  // For rem = 3 the threshold is 5, and the lanes holding 6, 7 and 8 are set: the last three.
  alignas(16) static const int16_t ramp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  return _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(ramp)), _mm_set1_epi16(int16_t(8 - rem)));
}

// k = A - fade for eight alpha bytes, and the lanes that copy (k > 251) and
// blend (3 < k <= 251).
inline void AlphaLanes(const uint8_t* alpha, __m128i fade, __m128i& k, __m128i& copy, __m128i& blend) {
  __m128i a8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha));
  // The bytes are widened to 16 bits before the subtraction so that k can go negative, and the
  // signed compares below then sort such lanes into neither group.
  k = _mm_sub_epi16(_mm_unpacklo_epi8(a8, _mm_setzero_si128()), fade);
  copy = _mm_cmpgt_epi16(k, _mm_set1_epi16(251));
  blend = _mm_andnot_si128(copy, _mm_cmpgt_epi16(k, _mm_set1_epi16(3)));
}
// D * a + colour channel * inv for eight pixels; the colour products are
// precomputed, and the sum is at most 248 * 255 < 65536.
template <bool k555>
inline __m128i TintMix8(__m128i dp, __m128i a, __m128i cr, __m128i cg, __m128i cb) {
  const __m128i maskRB = _mm_set1_epi16(0xF8);
  const __m128i maskG = _mm_set1_epi16(k555 ? 0xF8 : 0xFC);
  const int rShift = k555 ? 7 : 8, gShift = k555 ? 2 : 3;
  // The colour products may exceed 32767 and look negative in a signed lane, but addition and the
  // low half of a product are the same modulo 65536, so the bit pattern is right.
  const __m128i vr = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dp, rShift), maskRB), a), cr);
  const __m128i vg = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dp, gShift), maskG), a), cg);
  const __m128i vb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_slli_epi16(dp, 3), maskRB), a), cb);
  __m128i r, g;
  if (k555) {
    r = _mm_and_si128(_mm_srli_epi16(vr, 1), _mm_set1_epi16(0x7C00));
    g = _mm_and_si128(_mm_srli_epi16(vg, 6), _mm_set1_epi16(0x03E0));
  } else {
    r = _mm_and_si128(vr, _mm_set1_epi16(int16_t(0xF800)));
    g = _mm_and_si128(_mm_srli_epi16(vg, 5), _mm_set1_epi16(0x07E0));
  }
  return _mm_or_si128(_mm_or_si128(r, g), _mm_srli_epi16(vb, 11));
}
#endif

template <bool k555, bool keyed>
void BlendRowT(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  using F = Format<k555>;
  const uint32_t a = g_blend.a, inv = g_blend.inv;
  const uint16_t half = HalfMask();
  const bool fast = g_blend.fast50;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i half8 = _mm_set1_epi16(int16_t(half)), inv8 = _mm_set1_epi16(int16_t(inv));
  const __m128i key8 = _mm_set1_epi16(int16_t(key));
  // keep: lanes left as they are, beyond the ones S == D (or the key) leaves.
  auto block = [&](int32_t at, __m128i keep) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    // Equal pixels are kept for the same reason as in BlendRowReference: mixing would darken them.
    keep = _mm_or_si128(keep, _mm_cmpeq_epi16(sp, dp));
    if (keyed) keep = _mm_or_si128(keep, _mm_cmpeq_epi16(sp, key8));
    // The movemask has two bits per 16-bit lane, so 0xFFFF means that all eight lanes stay and
    // neither the mix nor the store is needed.
    if (_mm_movemask_epi8(keep) == 0xFFFF) return;
    const __m128i mixed = fast ? _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(sp, 1), half8),
                                               _mm_and_si128(_mm_srli_epi16(dp, 1), half8))
                               : AlphaMix8<k555>(sp, dp, inv8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), Select(keep, dp, mixed));
  };
  for (; i + 8 <= n; i += 8) block(i, _mm_setzero_si128());
  // With n = 11 the loop above ends at i = 8, and this block covers pixels 3..10 with lanes 3..7
  // kept, as blending those again would change them. A row shorter than 8 cannot reach back like
  // this and goes through the scalar loop.
  if (i < n && n >= 8) {
    block(n - 8, _mm_xor_si128(TailLanes(n - i), _mm_set1_epi16(-1)));
    i = n;
  }
#endif
  // Does whole rows without SSE2, and only rows of fewer than 8 pixels with it. It has to agree
  // with the block code to the bit, or the look of a sprite would depend on its width.
  for (; i < n; ++i) {
    const uint32_t sp = s[i], dp = d[i];
    if (sp == dp || (keyed && sp == key)) continue;
    if (fast) {
      d[i] = uint16_t(((sp >> 1) & half) + ((dp >> 1) & half));
    } else {
      d[i] = F::Pack(F::R(sp) * inv + F::R(dp) * a, F::G(sp) * inv + F::G(dp) * a, F::B(sp) * inv + F::B(dp) * a);
    }
  }
}

template <bool k555, bool keyed>
void TintRowT(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  using F = Format<k555>;
  const uint32_t a = g_blend.a;
  const uint32_t cr = g_blend.colourR, cg = g_blend.colourG, cb = g_blend.colourB;
  const uint16_t half = HalfMask(), halfColour = g_blend.halfColour;
  const bool fast = g_blend.fast50;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i half8 = _mm_set1_epi16(int16_t(half)), halfColour8 = _mm_set1_epi16(int16_t(halfColour));
  const __m128i a8 = _mm_set1_epi16(int16_t(a)), key8 = _mm_set1_epi16(int16_t(key));
  const __m128i cr8 = _mm_set1_epi16(int16_t(cr)), cg8 = _mm_set1_epi16(int16_t(cg)),
                cb8 = _mm_set1_epi16(int16_t(cb));
  // masked is set for the tail block only. Without a key, a full block has nothing to keep and can
  // be stored directly, but the tail overlaps pixels already tinted and has to go through Select.
  auto block = [&](int32_t at, __m128i keep, bool masked) {
    // s may be null when there is no key, so the source must not be read outside the keyed
    // branches.
    if (keyed) {
      keep = _mm_or_si128(keep, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)), key8));
      if (_mm_movemask_epi8(keep) == 0xFFFF) return;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    const __m128i tinted = fast ? _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(dp, 1), half8), halfColour8)
                                : TintMix8<k555>(dp, a8, cr8, cg8, cb8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), keyed || masked ? Select(keep, dp, tinted) : tinted);
  };
  for (; i + 8 <= n; i += 8) block(i, _mm_setzero_si128(), false);
  if (i < n && n >= 8) {
    block(n - 8, _mm_xor_si128(TailLanes(n - i), _mm_set1_epi16(-1)), true);
    i = n;
  }
#endif
  for (; i < n; ++i) {
    if (keyed && s[i] == key) continue;
    const uint32_t dp = d[i];
    d[i] = fast ? uint16_t(((dp >> 1) & half) + halfColour)
                : F::Pack(F::R(dp) * a + cr, F::G(dp) * a + cg, F::B(dp) * a + cb);
  }
}

// Keyed copy (mode 0) and keyed fill (mode 2): pixels where S differs from
// the key become S, or the colour.
template <bool fill>
void KeyedRow(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key, uint16_t colour) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i key8 = _mm_set1_epi16(int16_t(key)), colour8 = _mm_set1_epi16(int16_t(colour));
  auto block = [&](int32_t at, __m128i keep) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    keep = _mm_or_si128(keep, _mm_cmpeq_epi16(sp, key8));
    const int mask = _mm_movemask_epi8(keep);
    if (mask == 0xFFFF) return;
    const __m128i value = fill ? colour8 : sp;
    // Eight opaque pixels are stored without reading the target. A tail block arrives with at
    // least one kept lane and so takes the merging path below.
    if (mask == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), value);
      return;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), Select(keep, dp, value));
  };
  for (; i + 8 <= n; i += 8) block(i, _mm_setzero_si128());
  if (i < n && n >= 8) {
    block(n - 8, _mm_xor_si128(TailLanes(n - i), _mm_set1_epi16(-1)));
    i = n;
  }
#endif
  for (; i < n; ++i)
    if (s[i] != key) d[i] = fill ? colour : s[i];
}

#if defined(__SSE2__)
// Eight pixels of S through their alpha; live: the lanes to touch.
template <bool k555>
inline void SpriteThroughAlpha8(uint16_t* d, const uint16_t* s, const uint8_t* alpha, __m128i fade8, __m128i live) {
  __m128i k, copy, blend;
  AlphaLanes(alpha, fade8, k, copy, blend);
  copy = _mm_and_si128(copy, live);
  blend = _mm_and_si128(blend, live);
  // Blocks that are fully transparent, common around a shape, end here before source or target is
  // read.
  const int touched = _mm_movemask_epi8(_mm_or_si128(copy, blend));
  if (touched == 0) return;
  const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  // All eight lanes are touched and none of them blends, so all are copies and the target's old
  // pixels do not matter.
  if (touched == 0xFFFF && _mm_movemask_epi8(blend) == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), sp);
    return;
  }
  const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  __m128i out = Select(copy, sp, dp);
  // Pixels with D == S stay; for copy lanes that is the same value.
  blend = _mm_andnot_si128(_mm_cmpeq_epi16(sp, dp), blend);
  if (_mm_movemask_epi8(blend)) out = Select(blend, AlphaMix8<k555>(sp, dp, k), out);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// Eight pixels of the colour cp through their alpha; live as above.
template <bool k555, bool kBlack>
inline void ColourThroughAlpha8(uint16_t* d, const uint8_t* alpha, __m128i fade8, __m128i cp, __m128i live) {
  __m128i k, copy, blend;
  AlphaLanes(alpha, fade8, k, copy, blend);
  // live removes the lanes a tail block shares with the block before; blending them a second time
  // would make the colour stronger there.
  copy = _mm_and_si128(copy, live);
  blend = _mm_and_si128(blend, live);
  const int touched = _mm_movemask_epi8(_mm_or_si128(copy, blend));
  if (touched == 0) return;
  if (touched == 0xFFFF && _mm_movemask_epi8(blend) == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), cp);
    return;
  }
  const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  __m128i out = Select(copy, cp, dp);
  blend = _mm_andnot_si128(_mm_cmpeq_epi16(cp, dp), blend);
  if (_mm_movemask_epi8(blend)) out = Select(blend, AlphaMix8<k555, kBlack>(cp, dp, k), out);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}
#endif

template <bool k555>
void SpriteThroughAlphaT(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int16_t fade) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i fade8 = _mm_set1_epi16(fade), all = _mm_set1_epi16(-1);
  for (; i + 8 <= n; i += 8) SpriteThroughAlpha8<k555>(d + i, s + i, alpha + i, fade8, all);
  if (i < n && n >= 8) {
    // Target, source and alpha all step back to the last eight pixels of the row together, so the
    // lanes still belong to each other.
    SpriteThroughAlpha8<k555>(d + n - 8, s + n - 8, alpha + n - 8, fade8, TailLanes(n - i));
    i = n;
  }
#endif
  for (; i < n; ++i) {
    const uint32_t sp = s[i], dp = d[i];
    if (sp == dp) continue;
    const int32_t k = int32_t(alpha[i]) - fade;
    if (k > 251) d[i] = uint16_t(sp);
    else if (k > 3) d[i] = AlphaMix<k555>(sp, dp, uint32_t(k));
  }
}

// kBlack: colour is 0 (shadows, the commonest fill), mixed without its
// products.
template <bool k555, bool kBlack = false>
void ColourThroughAlphaT(uint16_t* d, const uint8_t* alpha, int32_t n, int16_t fade, uint16_t colour) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i fade8 = _mm_set1_epi16(fade), all = _mm_set1_epi16(-1);
  const __m128i cp = _mm_set1_epi16(int16_t(colour));
  for (; i + 8 <= n; i += 8) ColourThroughAlpha8<k555, kBlack>(d + i, alpha + i, fade8, cp, all);
  if (i < n && n >= 8) {
    ColourThroughAlpha8<k555, kBlack>(d + n - 8, alpha + n - 8, fade8, cp, TailLanes(n - i));
    i = n;
  }
#endif
  for (; i < n; ++i) {
    const uint32_t dp = d[i];
    if (dp == colour) continue;
    const int32_t k = int32_t(alpha[i]) - fade;
    if (k > 251) d[i] = colour;
    else if (k > 3) d[i] = AlphaMix<k555>(colour, dp, uint32_t(k));
  }
}

}  // namespace

void BlendRow(uint16_t* d, const uint16_t* s, int32_t n) {
  // The pixel format is looked up once per row, and the key argument of 0 is ignored by the
  // unkeyed form.
  Is555() ? BlendRowT<true, false>(d, s, n, 0) : BlendRowT<false, false>(d, s, n, 0);
}

void BlendRowKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  Is555() ? BlendRowT<true, true>(d, s, n, key) : BlendRowT<false, true>(d, s, n, key);
}

void TintRow(uint16_t* d, int32_t n) {
  Is555() ? TintRowT<true, false>(d, nullptr, n, 0) : TintRowT<false, false>(d, nullptr, n, 0);
}

void TintRowKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) {
  Is555() ? TintRowT<true, true>(d, s, n, key) : TintRowT<false, true>(d, s, n, key);
}

void SpriteThroughAlpha(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int16_t fade) {
  Is555() ? SpriteThroughAlphaT<true>(d, s, alpha, n, fade) : SpriteThroughAlphaT<false>(d, s, alpha, n, fade);
}

void ColourThroughAlpha(uint16_t* d, const uint8_t* alpha, int32_t n, int16_t fade, uint16_t colour) {
  Is555() ? ColourThroughAlphaT<true>(d, alpha, n, fade, colour)
          : ColourThroughAlphaT<false>(d, alpha, n, fade, colour);
}

// ---------------------------------------------------------------------------
// Blits
// ---------------------------------------------------------------------------
namespace {

// row counts in the sprite, not in the target. area.x and area.y may be negative; adding
// area.left, and a row not below area.top, brings the position back into the target.
uint16_t* TargetRow(const Sprite& target, const BlitArea& area, int32_t row) {
  return reinterpret_cast<uint16_t*>(target.pixels) +
         (int32_t(area.y) + row) * int32_t(target.width) + area.x + area.left;
}

}  // namespace

// Expects an area already clipped to both sprite and target, and 16-bit pixels in both; DrawSprite
// sees to that. alpha is the share of the target that stays, so a tint below 2 is a plain fill, a
// blend below 2 a plain copy, and above 98 neither would show.
void BlitKeyed(const Sprite& sprite, const BlitArea& area, uint8_t flags, uint16_t colour, int16_t alpha) {
  Sprite* target = TargetSprite();
  if (!target) return;
  const bool opaque = (flags & DRAW_OPAQUE) != 0;
  uint8_t mode = uint8_t(flags & ~DRAW_OPAQUE);
  if (mode == DRAW_TINT) {
    if (alpha < 2) mode = DRAW_FILL;
    else if (alpha > 98) return;
  } else if (mode == DRAW_BLEND) {
    if (alpha < 2) mode = 0;
    else if (alpha > 98) return;
  }
  // The mode is compared as a whole value, so flags that do not add up to exactly one of these
  // modes draw nothing.
  if (mode != 0 && mode != DRAW_FILL && mode != DRAW_TINT && mode != DRAW_BLEND && mode != DRAW_TINTED_COPY) return;
  // Modes 2 and 4 need no source pixels when the blit is opaque.
  if (!sprite.pixels && !(opaque && (mode == DRAW_FILL || mode == DRAW_TINT))) return;
  if (mode == DRAW_TINT || mode == DRAW_TINTED_COPY) SetBlend(colour, alpha);
  // A blend takes its colours from the source row and needs only the weights, so the colour passed
  // is of no importance.
  if (mode == DRAW_BLEND) SetBlend(0, alpha);
  const uint16_t key = ColourKey();
  const int32_t n = area.right - area.left;
  // An opaque copy of whole rows as wide as the target: one block. Copies
  // move rather than copy: a sprite drawn into itself (it is the target)
  // overlaps its own rows.
  if (mode == 0 && opaque && n == sprite.width && n == target->width) {
    // When both widths equal n the clipping has left area.x and area.left at 0, so the rows lie
    // back to back in source and target, and area.top * n is the first source pixel.
    std::memmove(TargetRow(*target, area, area.top), reinterpret_cast<const uint16_t*>(sprite.pixels) + area.top * n,
                size_t(n) * size_t(area.bottom - area.top) * 2);
    return;
  }
  for (int32_t r = area.top; r < area.bottom; ++r) {
    uint16_t* d = TargetRow(*target, area, r);
    const uint16_t* s =
        sprite.pixels ? reinterpret_cast<const uint16_t*>(sprite.pixels) + r * int32_t(sprite.width) + area.left
                      : nullptr;
    switch (mode) {
      case 0:
      case DRAW_TINTED_COPY:
        // The copy comes before the tint because the tint works on what the target row holds by
        // then. In the keyed case both steps test s against the key, so key pixels are left out of
        // both.
        if (opaque) std::memmove(d, s, size_t(n) * 2);
        else KeyedRow<false>(d, s, n, key, 0);
        if (mode == DRAW_TINTED_COPY) opaque ? TintRow(d, n) : TintRowKeyed(d, s, n, key);
        break;
      case DRAW_FILL:
        if (opaque) {
          for (int32_t i = 0; i < n; ++i) d[i] = colour;
        } else {
          KeyedRow<true>(d, s, n, key, colour);
        }
        break;
      case DRAW_TINT:
        opaque ? TintRow(d, n) : TintRowKeyed(d, s, n, key);
        break;
      case DRAW_BLEND:
        opaque ? BlendRow(d, s, n) : BlendRowKeyed(d, s, n, key);
        break;
    }
  }
}

namespace {

// The rows of an alpha blit in one pixel format (chosen once per blit).
template <bool k555>
void BlitAlphaRows(const Sprite& sprite, const BlitArea& area, const Sprite& target, bool fill, uint16_t colour,
                   int16_t fade) {
  const int32_t n = area.right - area.left;
  for (int32_t r = area.top; r < area.bottom; ++r) {
    uint16_t* d = TargetRow(target, area, r);
    // The alpha plane has one byte per pixel and the same row length as the sprite, so the pixel
    // index is used for it unchanged.
    const uint8_t* a = sprite.alpha + r * int32_t(sprite.width) + area.left;
    if (fill) {
      if (colour == 0) ColourThroughAlphaT<k555, true>(d, a, n, fade, 0);
      else ColourThroughAlphaT<k555>(d, a, n, fade, colour);
    } else {
      const uint16_t* s = reinterpret_cast<const uint16_t*>(sprite.pixels) + r * int32_t(sprite.width) + area.left;
      SpriteThroughAlphaT<k555>(d, s, a, n, fade);
    }
  }
}

}  // namespace

void BlitAlpha(const Sprite& sprite, const BlitArea& area, uint8_t flags, uint16_t colour, int16_t opacity) {
  Sprite* target = TargetSprite();
  if (!target || !sprite.alpha) return;
  // Of the flags only DRAW_FILL matters here; colour is used by the fill alone.
  const int16_t fade = AlphaFade(opacity);
  // An alpha-only sprite has nothing to copy: it is drawn as the colour.
  const bool fill = (flags & DRAW_FILL) || !sprite.pixels;
  if (Is555()) BlitAlphaRows<true>(sprite, area, *target, fill, colour, fade);
  else BlitAlphaRows<false>(sprite, area, *target, fill, colour, fade);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void DrawSprite(uint32_t id, int16_t x, int16_t y, uint8_t flags, uint16_t colour, int16_t alpha) {
  if (!SpriteExists(id, flags)) return;
  const Sprite& sprite = *SpriteAt(id);
  const Sprite* target = TargetSprite();
  // Only 16-bit pixels draw; anything else would be read or written past
  // its rows.
  if (!target || target->bytesPerPixel != 2) return;
  if (sprite.pixels && sprite.bytesPerPixel != 2) return;

  BlitArea area;
  // The area's x and y are the target position of the sprite's top-left corner, its four edges
  // count in sprite pixels. A sprite 10 wide with originX 3 drawn at x = 0 gets area.x = -3, left
  // = 3 and right = 10, and covers target columns 0..6.
  area.x = int32_t(x) - sprite.originX;
  area.y = int32_t(y) - sprite.originY;
  area.right = sprite.width;
  area.bottom = sprite.height;
  if (area.x + area.right > target->width) area.right = target->width - area.x;
  if (area.y + area.bottom > target->height) area.bottom = target->height - area.y;
  // A sprite wholly right of or below the target has had its right or bottom edge cut to 0 or
  // less.
  if (area.right < 1 || area.bottom < 1) return;
  area.left = area.x < 0 ? -area.x : 0;
  area.top = area.y < 0 ? -area.y : 0;
  // Catches a sprite wholly left of or above the target: 10 wide at -20, left is 20 and right 10.
  // Equal edges pass, but then the rows or columns are zero and nothing is drawn.
  if (area.left > area.right || area.top > area.bottom) return;

  if (alpha != DRAW_ALPHA_DEFAULT) alpha = ClampPercent(alpha);
  // The plane counts only if it covers the whole sprite, since the alpha rows read width * height
  // bytes of it. The product is taken in 64 bits because two large sides overflow 32.
  const bool alphaPlane = sprite.alpha && sprite.alphaBytes >= int64_t(sprite.width) * sprite.height;
  if (flags & DRAW_ALPHA) {
    if (alpha == DRAW_ALPHA_DEFAULT) alpha = 100;
    // Without a usable plane the remaining flags decide, and the sprite goes to BlitKeyed: alpha
    // with fill turns into a keyed fill.
    if (!alphaPlane) flags = uint8_t(flags & ~DRAW_ALPHA);
  } else {
    if (alpha == DRAW_ALPHA_DEFAULT) alpha = 50;
    if (flags & DRAW_TINTED_COPY) {
      // For a tinted copy the caller gives the strength of the colour, while SetBlend wants the
      // share that stays, so 70 becomes 30. Near the ends the tint is dropped for a plain copy or
      // a plain fill.
      alpha = int16_t(100 - alpha);
      if (alpha > 97) flags = 0;
      else if (alpha < 3) flags = DRAW_FILL;
    }
  }
  // This has to follow the block above, which may replace flags altogether and would lose the
  // opaque bit.
  if (!sprite.hasKeyPixels) flags |= DRAW_OPAQUE;
  if (flags & DRAW_ALPHA) BlitAlpha(sprite, area, flags, colour, alpha);
  else BlitKeyed(sprite, area, flags, colour, alpha);
}

// ---------------------------------------------------------------------------
// The outline: nine alpha fills merged into one pass
// ---------------------------------------------------------------------------
namespace {

constexpr uint8_t OUTLINE_FLAGS = DRAW_ALPHA | DRAW_FILL;
constexpr int32_t OUTLINE_LAYERS = 9;
// The zero-padded copy of the alpha plane lives on the stack; a larger
// sprite is drawn as the nine fills themselves.
constexpr int32_t OUTLINE_PLANE_BYTES = 4096;

// One pixel through the nine layers in order (the scalar rule of
// ColourThroughAlpha, repeated).
template <bool k555>
inline uint16_t OutlinePixel(uint16_t d, const uint8_t* const* rows, int32_t at, int16_t fade, uint16_t colour) {
  // The layers cannot be reordered or summed: each mix rounds down and starts from the result of
  // the one before, just as nine separate fills would.
  for (int32_t l = 0; l < OUTLINE_LAYERS; ++l) {
    if (d == colour) continue;
    const int32_t k = int32_t(rows[l][at]) - fade;
    if (k > 251) d = colour;
    else if (k > 3) d = AlphaMix<k555>(colour, d, uint32_t(k));
  }
  return d;
}

#if defined(__SSE2__)
// Eight pixels through the nine layers; live: the lanes to touch. Where the
// strongest layer copies the colour, the result is the colour whatever came
// before (later layers leave a pixel that already has the colour), so such
// blocks and blocks no layer reaches need no walk through the layers.
template <bool k555>
inline void Outline8(uint16_t* d, const uint8_t* const* rows, int32_t at, __m128i fade8, __m128i cp, __m128i live) {
  __m128i strongest = _mm_setzero_si128();
  for (int32_t l = 0; l < OUTLINE_LAYERS; ++l)
    strongest = _mm_max_epu8(strongest, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[l] + at)));
  const __m128i zero = _mm_setzero_si128();
  // The fade is the same for all layers, so the largest alpha byte also gives the largest k, and
  // one compare shows whether any layer reaches the lane.
  const __m128i kMax = _mm_sub_epi16(_mm_unpacklo_epi8(strongest, zero), fade8);
  const __m128i touched = _mm_and_si128(_mm_cmpgt_epi16(kMax, _mm_set1_epi16(3)), live);
  if (_mm_movemask_epi8(touched) == 0) return;
  const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i copied = _mm_and_si128(_mm_cmpgt_epi16(kMax, _mm_set1_epi16(251)), live);
  if (_mm_movemask_epi8(_mm_xor_si128(copied, live)) == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Select(live, cp, dp));
    return;
  }
  // Lanes that hold the colour stay so; the walk ends once all live ones do.
  const __m128i dead = _mm_xor_si128(live, _mm_set1_epi16(-1));
  __m128i out = dp;
  for (int32_t l = 0; l < OUTLINE_LAYERS; ++l) {
    // Recomputed for each layer, because a lane that took on the colour, by copy or by mixing, has
    // to be skipped from then on, as in OutlinePixel.
    const __m128i open = _mm_andnot_si128(_mm_cmpeq_epi16(cp, out), live);
    const __m128i a8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[l] + at));
    const __m128i k = _mm_sub_epi16(_mm_unpacklo_epi8(a8, zero), fade8);
    const __m128i copy = _mm_and_si128(_mm_cmpgt_epi16(k, _mm_set1_epi16(251)), open);
    const __m128i blend = _mm_and_si128(_mm_andnot_si128(copy, _mm_cmpgt_epi16(k, _mm_set1_epi16(3))), open);
    if (_mm_movemask_epi8(_mm_or_si128(copy, blend)) == 0) continue;
    out = Select(copy, cp, out);
    if (_mm_movemask_epi8(blend)) out = Select(blend, AlphaMix8<k555>(cp, out, k), out);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(cp, out), dead)) == 0xFFFF) break;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}
#endif

// Target columns x0..x1 - 1 of rows y0..y1 - 1; (bx, by) is the union box's
// top-left corner, plane the padded alpha (pw bytes a row, the sprite at
// column and row 2 * s), offsets the layers' (dx, dy).
template <bool k555>
void OutlineRows(const Sprite& target, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t bx, int32_t by,
                 const uint8_t* plane, int32_t pw, int32_t s, const int32_t (*offsets)[2], int16_t fade,
                 uint16_t colour) {
  const int32_t n = x1 - x0;
  for (int32_t ty = y0; ty < y1; ++ty) {
    // v and u0 count from the corner of the union box. A layer moved by dx has its sprite at box
    // column s + dx, while the plane has it at 2 * s, so box column u is plane column u + s - dx.
    // With w = 10 and s = 2 the plane is 18 wide, and the last box column, 13, at dx = -2 reads
    // column 17, still inside.
    const int32_t v = ty - by, u0 = x0 - bx;
    const uint8_t* rows[OUTLINE_LAYERS];
    for (int32_t l = 0; l < OUTLINE_LAYERS; ++l)
      rows[l] = plane + (v + s - offsets[l][1]) * pw + (s - offsets[l][0]) + u0;
    uint16_t* d = reinterpret_cast<uint16_t*>(target.pixels) + ty * int32_t(target.width) + x0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i fade8 = _mm_set1_epi16(fade), cp = _mm_set1_epi16(int16_t(colour)), all = _mm_set1_epi16(-1);
    for (; i + 8 <= n; i += 8) Outline8<k555>(d + i, rows, i, fade8, cp, all);
    if (i < n && n >= 8) {
      Outline8<k555>(d + n - 8, rows, n - 8, fade8, cp, TailLanes(n - i));
      i = n;
    }
#endif
    for (; i < n; ++i) d[i] = OutlinePixel<k555>(d[i], rows, i, fade, colour);
  }
}

}  // namespace

// Draws the alpha shape in one colour at nine positions, the centre and eight around it at a
// distance of spread. Small sprites are done in a single pass over the target, with the same order
// and arithmetic as the nine fills used for the rest.
void DrawAlphaOutline(uint32_t id, int16_t x, int16_t y, int16_t spread, uint16_t colour, int16_t opacity) {
  int32_t offsets[OUTLINE_LAYERS][2];
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t k = 0; k < 3; ++k) {
      offsets[3 * i + k][0] = (i - 1) * spread;
      offsets[3 * i + k][1] = (k - 1) * spread;
    }
  auto nineFills = [&] {
    // The cast wraps positions beyond 16 bits, which the single pass does not imitate; that is why
    // wrapping positions are sent here.
    for (const auto& o : offsets) DrawSprite(id, int16_t(x + o[0]), int16_t(y + o[1]), OUTLINE_FLAGS, colour, opacity);
  };
  if (!SpriteExists(id, OUTLINE_FLAGS)) return;
  const Sprite& sprite = *SpriteAt(id);
  const Sprite* target = TargetSprite();
  if (!target || target->bytesPerPixel != 2) return;
  if (sprite.pixels && sprite.bytesPerPixel != 2) return;
  // The size of the offsets matters for the box and padding, their sign only for the order of the
  // layers. Widening first keeps a spread of -32768 from overflowing.
  const int32_t w = sprite.width, h = sprite.height, s = spread < 0 ? -int32_t(spread) : spread;
  // Up to 196607 a side (a 65535-pixel sprite, a spread of 32768), so the
  // plane's size is counted in 64 bits.
  const int32_t pw = w + 4 * s, ph = h + 4 * s;
  // Positions that wrap around the 16-bit range, sprites without a whole
  // alpha plane (drawn by the keyed fill) and large sprites or spreads take
  // the nine fills themselves.
  const bool wraps = int32_t(x) - s < INT16_MIN || int32_t(x) + s > INT16_MAX || int32_t(y) - s < INT16_MIN ||
                     int32_t(y) + s > INT16_MAX;
  const bool alphaPlane = sprite.alpha && sprite.alphaBytes >= int64_t(w) * h;
  // A 32 by 32 sprite with a spread of 8 needs 64 * 64 = 4096 bytes and just fits the stack
  // buffer.
  if (wraps || !alphaPlane || w < 1 || h < 1 || int64_t(pw) * ph > OUTLINE_PLANE_BYTES) {
    nineFills();
    return;
  }
  // The union of the nine rectangles, clipped to the target.
  const int32_t bx = int32_t(x) - sprite.originX - s, by = int32_t(y) - sprite.originY - s;
  const int32_t x0 = bx < 0 ? 0 : bx, y0 = by < 0 ? 0 : by;
  const int32_t x1 = bx + w + 2 * s < target->width ? bx + w + 2 * s : target->width;
  const int32_t y1 = by + h + 2 * s < target->height ? by + h + 2 * s : target->height;
  if (x0 >= x1 || y0 >= y1) return;
  uint8_t plane[OUTLINE_PLANE_BYTES];
  // The padding has to be zero: a layer reads it wherever its own rectangle does not reach, and
  // alpha 0 draws nothing at any fade. It is 2 * s wide as box and layer offset add up to s each.
  std::memset(plane, 0, size_t(pw) * ph);
  for (int32_t r = 0; r < h; ++r) std::memcpy(plane + (r + 2 * s) * pw + 2 * s, sprite.alpha + r * w, size_t(w));
  const int16_t fade = AlphaFade(opacity == DRAW_ALPHA_DEFAULT ? int16_t(100) : ClampPercent(opacity));
  if (Is555()) OutlineRows<true>(*target, x0, x1, y0, y1, bx, by, plane, pw, s, offsets, fade, colour);
  else OutlineRows<false>(*target, x0, x1, y0, y1, bx, by, plane, pw, s, offsets, fade, colour);
}

// Does no clipping: the rectangle has to lie inside the target, as FillRect arranges. A width or
// height of zero or less draws nothing, which FillRect relies on.
void FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint16_t colour, uint8_t mode,
                 int16_t alpha) {
  Sprite* target = TargetSprite();
  if (!target || target->bytesPerPixel != 2 || width <= 0 || height <= 0) return;
  if (mode == DRAW_MODE_TINT) SetBlend(colour, alpha);
  else if (mode != DRAW_MODE_SOLID) return;
  for (int32_t r = top; r < top + height; ++r) {
    uint16_t* d = reinterpret_cast<uint16_t*>(target->pixels) + r * int32_t(target->width) + left;
    if (mode == DRAW_MODE_TINT) {
      TintRow(d, width);
    } else {
      for (int32_t i = 0; i < width; ++i) d[i] = colour;
    }
  }
}

// The corners may come in any order and both belong to the rectangle, hence the + 1 in the sizes.
// A rectangle from 700 to 720 on a target 640 wide becomes left 700, right 639 and width -60,
// which FillRectRaw rejects.
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour, uint8_t mode, int16_t alpha) {
  const Sprite* target = TargetSprite();
  if (!target) return;
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const int32_t left = ax < 0 ? 0 : ax, top = ay < 0 ? 0 : ay;
  const int32_t right = bx > target->width - 1 ? target->width - 1 : bx;
  const int32_t bottom = by > target->height - 1 ? target->height - 1 : by;
  alpha = alpha == DRAW_ALPHA_DEFAULT ? int16_t(50) : ClampPercent(alpha);
  FillRectRaw(left, top, right - left + 1, bottom - top + 1, colour, mode, alpha);
}

// Steps one pixel at a time along the longer axis and lets err decide when to step along the
// other. From (0, 0) to (4, 2) it plots (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
void DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour, uint8_t mode) {
  const int32_t dx = int32_t(x1) - x0, dy = int32_t(y1) - y0;
  const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const uint16_t half = HalfMask();
  int32_t x = x0, y = y0;
  // A tinted line is a fixed half-and-half mix and leaves g_blend alone. Any other mode draws the
  // plain colour.
  auto plot = [&]() {
    uint16_t value = colour;
    if (mode == DRAW_MODE_TINT)
      value = uint16_t(((colour >> 1) & half) + ((GetPixel(int16_t(x), int16_t(y)) >> 1) & half));
    PutPixel(int16_t(x), int16_t(y), value);
  };
  if (2 * ax > 2 * ay) {
    int32_t err = 2 * ay - ax;
    for (;;) {
      plot();
      // Tested after the plot and before the step, so both ends are drawn. A line of one point has
      // ax equal to ay, takes the other branch and plots once.
      if (x == x1) break;
      if (err >= 0) {
        y += sy;
        err -= 2 * ax;
      }
      x += sx;
      err += 2 * ay;
    }
  } else {
    int32_t err = 2 * ax - ay;
    for (;;) {
      plot();
      if (y == y1) break;
      if (err >= 0) {
        x += sx;
        err -= 2 * ay;
      }
      y += sy;
      err += 2 * ax;
    }
  }
}
