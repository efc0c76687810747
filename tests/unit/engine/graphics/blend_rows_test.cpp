// The optimised renderer against plain definitions: the row operations
// against their one-pixel-at-a-time references, and DrawSprite as a whole
// against a per-pixel version of the drawing rules written here.
#include <random>
#include <vector>

#include "engine/graphics/blend_rows.h"
#include "engine/graphics/draw.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

using BlendRowsTest = GraphicsTest;

namespace {

// The fixed seed gives the same sequence on each run, so with the same standard library a failing
// round number leads back to the same data. The tests make their own Rng, so changing the draws in
// one does not shift another.
struct Rng {
  std::mt19937 engine{20261218};
  // Both ends are included, so an index into an array of nine needs Range(0, 8).
  int Range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
  bool Chance(int percent) { return Range(0, 99) < percent; }
};

// Pixels drawn from a small palette (so that S == D and S == key happen
// often) or at random.
uint16_t RandomPixel(Rng& rng, uint16_t key) {
  static const uint16_t palette[] = {0x0000, 0xFFFF, 0x7BEF, 0x8410, 0xF800, 0x07E0, 0x001F};
  // Picks 0 to 6 take a palette entry, 7 the key, and 8 or 9 a random value: 70, 10 and 20
  // percent.
  const int pick = rng.Range(0, 9);
  if (pick < 7) return palette[pick];
  if (pick == 7) return key;
  return uint16_t(rng.Range(0, 0xFFFF));
}

uint8_t RandomAlpha(Rng& rng) {
  // The pairs 3 and 4, and 251 and 252, sit on either side of the cutoffs in ReferenceDraw, where
  // a pixel changes from skipped to mixed and from mixed to copied.
  static const uint8_t edges[] = {0, 3, 4, 127, 128, 130, 251, 252, 255};
  return rng.Chance(40) ? edges[rng.Range(0, 8)] : uint8_t(rng.Range(0, 255));
}

int16_t RandomPercent(Rng& rng) {
  // -1 asks for the default, 48 and 52 bound the half-and-half shortcut, values near 2 and 98
  // bound the modes' end cases, and -30 and 250 need clamping.
  static const int16_t edges[] = {-1, 0, 1, 2, 3, 47, 48, 50, 52, 53, 97, 98, 99, 100, 101, -30, 250};
  return rng.Chance(50) ? edges[rng.Range(0, 16)] : int16_t(rng.Range(0, 100));
}

// --- the drawing rules, one pixel at a time ---------------------------------
uint16_t Mix(uint16_t s, int sw, uint16_t d, int dw) {
  uint8_t sr, sg, sb, dr, dg, db;
  UnpackRgb(s, sr, sg, sb);
  UnpackRgb(d, dr, dg, db);
  // Callers pass weights that add up to 255 while the shift divides by 256, so mixing a colour
  // with itself darkens it: 248 * 255 >> 8 is 247.
  return PackRgb(uint8_t((sr * sw + dr * dw) >> 8), uint8_t((sg * sw + dg * dw) >> 8),
                 uint8_t((sb * sw + db * dw) >> 8));
}

// The mask drops the bit that each shift pushes into the channel below: 0xFFFF >> 1 is 0x7FFF,
// masked to 0x7BEF in 565. Both halves round down, so a 5-bit channel reaches at most 15 + 15 = 30
// and cannot carry into its neighbour.
uint16_t Half(uint16_t s, uint16_t d) { return uint16_t(((s >> 1) & HalfMask()) + ((d >> 1) & HalfMask())); }

// Settles flags and alpha first, then visits the sprite's pixels one by one and drops those
// outside the tw x th target. It does not check that the sprite can be drawn with these flags; the
// caller asks SpriteExists before calling.
void ReferenceDraw(const Sprite& sprite, std::vector<uint16_t>& target, int tw, int th, int x, int y,
                   uint8_t flags, uint16_t colour, int alpha) {
  const int ox = x - sprite.originX, oy = y - sprite.originY;
  // -1 has to survive the clamp because it selects a default that depends on the flags below; -30
  // becomes 0 and 250 becomes 100.
  if (alpha != -1) alpha = alpha < 0 ? 0 : (alpha > 100 ? 100 : alpha);
  if (flags & DRAW_ALPHA) {
    if (alpha == -1) alpha = 100;
    // The flag goes after the default is set, so a sprite without a plane keeps 100 for alpha -1,
    // not 50. If mode 8 is also set, it then draws nothing.
    if (!sprite.alpha) flags &= uint8_t(~DRAW_ALPHA);
  } else {
    if (alpha == -1) alpha = 50;
    if (flags & DRAW_TINTED_COPY) {
      // Here alpha is the strength of the tint, so it is turned into the share of the sprite: 2
      // becomes 98 and gives a plain copy, 100 becomes 0 and gives a solid fill. Both replace all
      // the flags, DRAW_OPAQUE included.
      alpha = 100 - alpha;
      if (alpha > 97) flags = 0;
      else if (alpha < 3) flags = DRAW_FILL;
    }
  }
  // This has to follow the resets above, which would otherwise clear the bit again.
  if (!sprite.hasKeyPixels) flags |= DRAW_OPAQUE;
  const uint16_t key = ColourKey();
  const uint16_t* pixels = reinterpret_cast<const uint16_t*>(sprite.pixels);

  if (flags & DRAW_ALPHA) {
    // The fade is what opacity takes off each alpha value: 50 gives 255 - 128 = 127, and 1 gives
    // 252.44, cut to 252.
    const int fade = alpha >= 100 ? 0 : int(255.0 - alpha * double(2.56f));
    for (int r = 0; r < sprite.height; ++r)
      for (int c = 0; c < sprite.width; ++c) {
        const int tx = ox + c, ty = oy + r;
        if (tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
        uint16_t& d = target[ty * tw + tx];
        // This goes negative when the fade exceeds the plane's value, so it must stay a signed int
        // for the k <= 3 test. The colour key is not consulted on this path; the plane alone
        // decides what shows.
        const int k = sprite.alpha[r * sprite.width + c] - fade;
        const uint16_t s = ((flags & DRAW_FILL) || !pixels) ? colour : pixels[r * sprite.width + c];
        // A target pixel that already has the colour is left alone, because mixing it with itself
        // would darken it.
        if (d == s || k <= 3) continue;
        d = k > 251 ? s : Mix(s, k, d, 255 - k);
      }
    return;
  }
  const bool opaque = flags & DRAW_OPAQUE;
  int mode = flags & ~DRAW_OPAQUE;
  // In modes 4 and 8 alpha is the share of the target that remains, so below 2 the source replaces
  // it outright and above 98 nothing is drawn.
  if (mode == 4 && alpha < 2) mode = 2;
  else if (mode == 4 && alpha > 98) return;
  if (mode == 8 && alpha < 2) mode = 0;
  else if (mode == 8 && alpha > 98) return;
  // Combined modes match none of these values and draw nothing; 2 | 4 is 6, for example.
  if (mode != 0 && mode != 2 && mode != 4 && mode != 8 && mode != 16) return;
  if (!pixels) return;
  // The product is truncated: alpha 30 gives a = 76 and inv = 179. At 100 the float constant lies
  // just under 2.55, so a is 254.
  const int a = int(alpha * double(2.55f)), inv = 255 - a;
  const bool fast = alpha >= 48 && alpha <= 52;
  // Mode 4 passes the target pixel and mode 16 the sprite pixel, so a tinted copy does not depend
  // on what was in the target.
  auto tint = [&](uint16_t d) { return fast ? Half(colour, d) : Mix(colour, inv, d, a); };
  for (int r = 0; r < sprite.height; ++r)
    for (int c = 0; c < sprite.width; ++c) {
      const int tx = ox + c, ty = oy + r;
      if (tx < 0 || ty < 0 || tx >= tw || ty >= th) continue;
      uint16_t& d = target[ty * tw + tx];
      const uint16_t s = pixels[r * sprite.width + c];
      if (!opaque && s == key) continue;
      switch (mode) {
        case 0: d = s; break;
        case 2: d = colour; break;
        case 4: d = tint(d); break;
        case 8:
          // Equal pixels are skipped because either formula would lose low bits: Half(0xFFFF,
          // 0xFFFF) is 0xF7DE in 565. The tint modes have no such check.
          if (s != d) d = fast ? Half(s, d) : Mix(s, inv, d, a);
          break;
        case 16: d = tint(s); break;
      }
    }
}

}  // namespace

TEST_F(BlendRowsTest, RowOperationsMatchTheirReferences) {
  Rng rng;
  for (uint8_t format : {PIXEL_FORMAT_565, PIXEL_FORMAT_555}) {
    SelectSpritePixelFormat(format);
    SCOPED_TRACE(int(format));
    for (int round = 0; round < 4000; ++round) {
      // A length of 0 covers the empty row, and the offset varies where the row starts in its
      // buffer. With n + 4 pixels there is at least one spare after the row.
      const int n = rng.Range(0, 45), offset = rng.Range(0, 3);
      const uint16_t key = uint16_t(rng.Range(0, 0xFFFF)), colour = RandomPixel(rng, key);
      std::vector<uint16_t> s(n + 4), d(n + 4);
      std::vector<uint8_t> alpha(n + 4);
      for (int i = 0; i < n + 4; ++i) {
        s[i] = RandomPixel(rng, key);
        d[i] = rng.Chance(20) ? s[i] : RandomPixel(rng, key);
        if (rng.Chance(10)) d[i] = colour;
        alpha[i] = RandomAlpha(rng);
      }
      // The blend and tint rows take no colour or weight arguments, so this shared state must be
      // set before either version runs.
      SetBlend(colour, RandomPercent(rng));
      const int16_t fade = AlphaFade(RandomPercent(rng));
      const int op = round % 6;
      std::vector<uint16_t> fast = d, plain = d;
      uint16_t* f = fast.data() + offset;
      uint16_t* p = plain.data() + offset;
      const uint16_t* sp = s.data() + offset;
      const uint8_t* ap = alpha.data() + offset;
      switch (op) {
        case 0: BlendRow(f, sp, n); BlendRowReference(p, sp, n); break;
        case 1: BlendRowKeyed(f, sp, n, key); BlendRowKeyedReference(p, sp, n, key); break;
        case 2: TintRow(f, n); TintRowReference(p, n); break;
        case 3: TintRowKeyed(f, sp, n, key); TintRowKeyedReference(p, sp, n, key); break;
        case 4: SpriteThroughAlpha(f, sp, ap, n, fade); SpriteThroughAlphaReference(p, sp, ap, n, fade); break;
        case 5:
          ColourThroughAlpha(f, ap, n, fade, colour);
          ColourThroughAlphaReference(p, ap, n, fade, colour);
          break;
      }
      // Comparing whole buffers, not just the row, also catches a write before the offset or past
      // n.
      ASSERT_EQ(fast, plain) << "operation " << op << " round " << round << " n " << n;
    }
  }
}

TEST_F(BlendRowsTest, DrawSpriteMatchesThePerPixelRules) {
  Rng rng;
  static const uint8_t flagChoices[] = {0,    DRAW_OPAQUE, DRAW_FILL, DRAW_TINT, DRAW_BLEND, DRAW_TINTED_COPY,
                                        0x40, 0x42,        0x44,      0x48,      0x50,       0x41};
  SetColourKey(128, 0, 168);
  for (uint8_t format : {PIXEL_FORMAT_565, PIXEL_FORMAT_555}) {
    SelectSpritePixelFormat(format);
    // ColourKey returns a packed pixel, whose bits depend on the format, so the key is set and
    // read after the format is selected.
    SetColourKey(128, 0, 168);
    const uint16_t key = ColourKey();
    SCOPED_TRACE(int(format));
    for (int round = 0; round < 3000; ++round) {
      const int tw = rng.Range(1, 40), th = rng.Range(1, 12);
      const int sw = rng.Range(1, 36), sh = rng.Range(1, 10);
      MakeTarget(1, uint16_t(tw), uint16_t(th), 0);
      const bool alphaOnly = rng.Chance(10);
      if (alphaOnly) {
        // A depth of 0 makes a size without pixels and returns false, so the result is not
        // asserted here.
        SpriteCreate(2, uint16_t(sw), uint16_t(sh), 0);
      } else {
        ASSERT_TRUE(SpriteCreate(2, uint16_t(sw), uint16_t(sh), 16));
        for (int i = 0; i < sw * sh; ++i) Px(2)[i] = RandomPixel(rng, key);
        // The pixels were written directly, so hasKeyPixels has to be brought up to date;
        // ReferenceDraw relies on it to decide whether to test the key.
        ScanColourKey(2);
      }
      if (alphaOnly || rng.Chance(60)) {
        ASSERT_TRUE(SpriteCreateAlpha(2, uint16_t(sw), uint16_t(sh)));
        for (int i = 0; i < sw * sh; ++i) SpriteAt(2)->alpha[i] = RandomAlpha(rng);
      }
      SpriteAt(2)->originX = int16_t(rng.Range(-3, 3));
      SpriteAt(2)->originY = int16_t(rng.Range(-3, 3));
      std::vector<uint16_t> expected(size_t(tw) * th);
      for (auto& p : expected) p = RandomPixel(rng, key);
      // The copy must come before ReferenceDraw, which changes expected in place.
      std::copy(expected.begin(), expected.end(), Px(1));

      const uint8_t flags = rng.Chance(90) ? flagChoices[rng.Range(0, 11)] : uint8_t(rng.Range(0, 255));
      const int16_t alpha = RandomPercent(rng);
      const uint16_t colour = RandomPixel(rng, key);
      const int x = rng.Range(-sw - 2, tw + 2), y = rng.Range(-sh - 2, th + 2);
      // When the sprite cannot be drawn with these flags, expected stays as it was, so DrawSprite
      // must leave the target untouched.
      if (SpriteExists(2, flags))
        ReferenceDraw(*SpriteAt(2), expected, tw, th, x, y, flags, colour, alpha);
      DrawSprite(2, int16_t(x), int16_t(y), flags, colour, alpha);
      const std::vector<uint16_t> actual(Px(1), Px(1) + tw * th);
      ASSERT_EQ(actual, expected) << "round " << round << " flags " << int(flags) << " alpha " << alpha;
    }
  }
}

// The merged outline against the nine fills it stands for: glyph-like
// shapes (runs of opaque pixels with soft edges) and random planes, every
// spread the popups use and more, opacities at the thresholds, colours that
// the target already holds, sprites without an alpha plane or too large for
// the merged pass, and positions past every edge of the target.
TEST_F(BlendRowsTest, AlphaOutlineMatchesNineFills) {
  Rng rng;
  for (uint8_t format : {PIXEL_FORMAT_565, PIXEL_FORMAT_555}) {
    SelectSpritePixelFormat(format);
    SetColourKey(128, 0, 168);
    const uint16_t key = ColourKey();
    SCOPED_TRACE(int(format));
    for (int round = 0; round < 3000; ++round) {
      const int tw = rng.Range(1, 48), th = rng.Range(1, 30);
      // One round in fifty uses a large sprite, which makes 60 rounds for each format.
      const bool large = round % 50 == 7;
      const int sw = large ? rng.Range(60, 90) : rng.Range(1, 24), sh = large ? rng.Range(60, 90) : rng.Range(1, 24);
      const int pattern = rng.Range(0, 2);  // 0 glyph-like, 1 random, 2 no alpha plane
      if (rng.Chance(15)) {
        SpriteCreate(3, uint16_t(sw), uint16_t(sh), 0);
      } else {
        ASSERT_TRUE(SpriteCreate(3, uint16_t(sw), uint16_t(sh), 16));
        for (int i = 0; i < sw * sh; ++i) Px(3)[i] = RandomPixel(rng, key);
        ScanColourKey(3);
      }
      // A sprite without pixels gets a plane even under pattern 2, since it would otherwise have
      // nothing to draw; its values then follow the glyph-like branch.
      if (pattern != 2 || !SpritePixels(3)) {
        ASSERT_TRUE(SpriteCreateAlpha(3, uint16_t(sw), uint16_t(sh)));
        uint8_t* a = SpriteAt(3)->alpha;
        for (int yy = 0; yy < sh; ++yy)
          for (int xx = 0; xx < sw; ++xx) {
            // At (3, 1) the sum 24 leaves 2, so the pixel is opaque; at (2, 1) the sum 17 leaves
            // 6, so it is soft. Border pixels are soft too, with values up to 255 / 4 = 63.
            const bool inside = (xx * 7 + yy * 3) % 11 < 6 && xx > 0 && yy > 0 && xx < sw - 1 && yy < sh - 1;
            a[yy * sw + xx] = pattern == 1 ? RandomAlpha(rng) : inside ? 255 : RandomAlpha(rng) / 4;
          }
      }
      SpriteAt(3)->originX = int16_t(rng.Range(-3, 3));
      SpriteAt(3)->originY = int16_t(rng.Range(-3, 3));
      const int16_t spread = int16_t(rng.Range(-4, 4));
      const int16_t opacity = RandomPercent(rng);
      const uint16_t colour = rng.Chance(70) ? Colours().white : RandomPixel(rng, key);
      const int x = rng.Range(-sw - 6, tw + 6), y = rng.Range(-sh - 6, th + 6);

      std::vector<uint16_t> before(size_t(tw) * th);
      for (auto& p : before) p = rng.Chance(15) ? colour : RandomPixel(rng, key);
      MakeTarget(1, uint16_t(tw), uint16_t(th), 0);
      std::copy(before.begin(), before.end(), Px(1));
      // The fills go column by column, and each mixes over what the earlier ones left, so rounding
      // builds up in this order.
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          DrawSprite(3, int16_t(x - spread + i * spread), int16_t(y - spread + k * spread), DRAW_ALPHA | DRAW_FILL,
                     colour, opacity);
      const std::vector<uint16_t> expected(Px(1), Px(1) + tw * th);
      // The outline has to start from the same pixels as the nine fills did.
      std::copy(before.begin(), before.end(), Px(1));
      DrawAlphaOutline(3, int16_t(x), int16_t(y), spread, colour, opacity);
      const std::vector<uint16_t> actual(Px(1), Px(1) + tw * th);
      ASSERT_EQ(actual, expected) << "round " << round << " spread " << spread << " opacity " << opacity << " at "
                                  << x << "," << y << " sprite " << sw << "x" << sh << " target " << tw << "x" << th;
    }
  }
}

// Spreads whose padded plane would not fit an int (11586 and up, either
// sign) and positions at the ends of the 16-bit range: still the nine fills,
// never a write past the stack copy.
TEST_F(BlendRowsTest, AlphaOutlineAtEveryFarSpreadIsTheNineFills) {
  static const int16_t spreads[] = {11585, 11586, -11586, 16384, 23170, 32767, -32767, -32768};
  static const int16_t places[] = {-32768, -11586, 0, 5, 11586, 32767};
  ASSERT_TRUE(SpriteCreate(3, 4, 3, 16));
  ASSERT_TRUE(SpriteCreateAlpha(3, 4, 3));
  // The values run from 0 to 253, so they cover skipped, mixed and copied pixels.
  for (int i = 0; i < 12; ++i) SpriteAt(3)->alpha[i] = uint8_t(i * 23);
  const uint16_t colour = Colours().white;
  for (const int16_t spread : spreads)
    for (const int16_t x : places)
      for (const int16_t y : places) {
        SCOPED_TRACE(testing::Message() << "spread " << spread << " at " << x << "," << y);
        MakeTarget(1, 24, 16, 0x1234);
        // The sums are made in int and then cut to 16 bits, so far positions wrap: 32767 + 32767
        // is 65534, which becomes -2 and brings part of the sprite back into the target.
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k)
            DrawSprite(3, int16_t(x + (i - 1) * spread), int16_t(y + (k - 1) * spread), DRAW_ALPHA | DRAW_FILL,
                       colour, 100);
        const std::vector<uint16_t> expected(Px(1), Px(1) + 24 * 16);
        SpriteClear(1, 0x1234, 0);
        DrawAlphaOutline(3, x, y, spread, colour, 100);
        ASSERT_EQ(std::vector<uint16_t>(Px(1), Px(1) + 24 * 16), expected);
      }
}
