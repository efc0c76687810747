// The display on SDL2: a renderer (hardware where available, software
// otherwise) and a streaming texture of the logical size as the back
// surface, in the layout of the window's pixel format.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DISPLAY_HAS_AVX2_PATH 1
#endif

#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/display.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/platform_sink.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"
#include "engine/platform/window_system.h"
#include "engine/storage/mem_block.h"

namespace {

constexpr int VIDEO_START_ATTEMPTS = 5;
constexpr uint32_t VIDEO_START_RETRY_MS = 200;


constexpr uint32_t MODE_SWITCH_WAIT_MS = 200;  // lets a frame in flight finish
constexpr int32_t FONT_SPRITES = 256;          // sprite ids each font takes

DisplayState g_display;

SDL_Renderer* Renderer() { return static_cast<SDL_Renderer*>(g_display.renderer); }
SDL_Texture* Texture() { return static_cast<SDL_Texture*>(g_display.texture); }
SDL_Window* SdlWindow() { return static_cast<SDL_Window*>(Window().window); }

int BitCount(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

uint32_t TextureFormat(uint8_t code) {
  switch (code) {
    case DISPLAY_FORMAT_555: return SDL_PIXELFORMAT_RGB555;
    case DISPLAY_FORMAT_24: return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    case DISPLAY_FORMAT_32: return SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB
    default: return SDL_PIXELFORMAT_RGB565;
  }
}

void ReportStartFailure(const char* reason) {
  if (PlatformSinks().startFailure) PlatformSinks().startFailure(reason);
}

void ReportFailure(const char* what) {
  char reason[256];
  TextFormat(reason, sizeof reason, "no display could be opened: %s: %s", what, SDL_GetError());
  ReportStartFailure(reason);
}

// True when an accelerated renderer draws with an OpenGL that is itself
// software (Mesa's llvmpipe, softpipe or swrast, as on an X server without a
// GPU): such a renderer costs more than writing the window's surface.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer has made its context current; GL_RENDERER is 0x1F01.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
  if (!name) return false;
  static const char* const SOFTWARE[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  for (const char* word : SOFTWARE)
    if (TextFind(name, word, false) >= 0) return true;
  return false;
}

// The SDL counterpart of the DirectDraw object: a renderer with a GPU, the
// window's own surface without one. A renderer named in SDL_RENDER_DRIVER
// is taken as it is. Where the window system can tell that no GPU draws for
// the window, no renderer is tried: SDL would replace the window with one
// for OpenGL, and the context (Mesa's software rasteriser, with a thread
// per processor and some 65 MB) would only be thrown away again.
bool CreateDisplayDevice() {
  if (!SdlWindow() && !CreateMainWindow()) {
    char reason[256];
    TextFormat(reason, sizeof reason, "no display could be opened: %s", WindowError());
    ReportStartFailure(reason);
    return false;
  }
  if (g_display.renderer || g_display.windowSurface) return true;
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool rendererNamed = named && *named;
  SDL_Renderer* renderer = rendererNamed || WindowSystemTable().mayDrawWithGpu(SdlWindow())
                               ? SDL_CreateRenderer(SdlWindow(), -1, SDL_RENDERER_ACCELERATED)
                               : nullptr;
  if (renderer && !rendererNamed && DrawsInSoftware(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (!renderer && rendererNamed) renderer = SDL_CreateRenderer(SdlWindow(), -1, SDL_RENDERER_SOFTWARE);
  if (renderer) {
    SDL_RendererInfo info;
    g_display.softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    g_display.renderer = renderer;
  } else {
    // The window's surface in ordinary memory, sent by the video driver
    // itself (on X11 shared-memory images), never through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(SdlWindow())) {
      ReportFailure("no renderer and no window surface");
      return false;
    }
    g_display.windowSurface = true;
    g_display.softwareRenderer = true;
  }
  // SDL's dummy driver shows no frame: no row costs anything to send, and
  // comparing frames would cost more than converting them whole.
  const char* driver = SDL_GetCurrentVideoDriver();
  g_display.compareFrames = !(driver && std::strcmp(driver, "dummy") == 0);
  // A hardware renderer may have made the window anew under another X id.
  WindowSystemTable().watchWindow(SdlWindow());
  return true;
}

bool CreateDisplaySurfaces() {
  if (!g_display.renderer && !g_display.windowSurface && !CreateDisplayDevice()) return false;
  // The window returns to the size asked for (the logical size at the first
  // build, the previous window's after full screen).
  const int32_t windowWidth = Window().clientWidth, windowHeight = Window().clientHeight;
  if (g_display.created) WindowApplyMode();
  // The window's layout picks the format before the back surface exists,
  // so the texture is made in that layout.
  uint32_t format = SDL_GetWindowPixelFormat(SdlWindow());
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (format == SDL_PIXELFORMAT_UNKNOWN || !SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a)) {
    ReportFailure("the window's pixel format is unknown");
    return false;
  }
  DetectDisplayFormat(uint8_t(BitCount(r)), uint8_t(BitCount(g)), uint8_t(BitCount(b)),
                      uint8_t(SDL_BYTESPERPIXEL(format) * 8));
  FrameChangesForget(g_display.changes);
  g_display.presentTarget = PRESENT_TARGET_NONE;
  if (g_display.renderer) {
    const EngineSettings& s = Settings();
    SDL_Texture* texture = SDL_CreateTexture(Renderer(), TextureFormat(g_display.formatCode),
                                             SDL_TEXTUREACCESS_STREAMING, s.displayWidth, s.displayHeight);
    if (!texture) {
      ReportFailure("no back surface");
      return false;
    }
    g_display.texture = texture;
  }
  if (Window().windowMode == 1) AnimateWindowSize(windowWidth, windowHeight);
  return true;
}

void ReleaseDisplaySurfaces() {
  if (g_display.texture) SDL_DestroyTexture(Texture());
  g_display.texture = nullptr;
  if (g_display.surface) SDL_FreeSurface(static_cast<SDL_Surface*>(g_display.surface));
  g_display.surface = nullptr;
  FrameChangesForget(g_display.changes);
  g_display.presentTarget = PRESENT_TARGET_NONE;
}

bool RebuildDisplay() {
  if (!CreateDisplaySurfaces()) return false;
  g_display.created = true;
  g_display.running = true;
  ComputeStandardColours();
  const EngineSettings& s = Settings();
  if (!SpriteExists(SPRITE_SCREEN, 0) || SpriteWidth(SPRITE_SCREEN) != s.displayWidth ||
      SpriteHeight(SPRITE_SCREEN) != s.displayHeight || SpriteBitsPerPixel(SPRITE_SCREEN) != ((s.bitsPerPixel + 1) / 8) * 8) {
    if (!SpriteCreate(SPRITE_SCREEN, s.displayWidth, s.displayHeight, s.bitsPerPixel)) {
      ReportStartFailure("no display could be opened: no memory for the screen sprite");
      g_display.running = false;
      return false;
    }
  }
  SetTarget(SPRITE_SCREEN);
  SpriteClear(SPRITE_SCREEN, 0, 0);
  Present();
  return true;
}

// 5-6-5 pixels as 0x00RRGGBB: the low half of each output pixel (blue,
// green) and its high half (red) are built in 16-bit lanes and interleaved,
// two instructions a channel. The stores are ordinary ones: a whole frame
// (1.9 MB) stays well inside the caches, where the video driver (or the X
// server through shared memory) reads it next; stores past the caches made
// every frame wait for main memory and took 1.4 to 1.8 times a memcpy of
// the frame. Neither pointer needs any alignment (a surface hands over
// whatever it has): the vector loads and stores are unaligned ones and the
// last pixels go through memcpy.
#if defined(DISPLAY_HAS_AVX2_PATH)
// Sixteen pixels a step where the processor has AVX2 (chosen at run time;
// the build itself targets plain x86-64). The quadwords are reordered first
// so that the in-lane interleave gives pixels 0-7 and 8-15 in order.
// Returns the pixels converted, a multiple of 16.
__attribute__((target("avx2"))) size_t Convert565To32Blocks16(const uint8_t* in, uint8_t* out, size_t width) {
  const __m256i blueMask = _mm256_set1_epi16(0x00F8), greenMask = _mm256_set1_epi16(int16_t(0xFC00));
  const __m256i redMask = _mm256_set1_epi16(0x00F8);
  size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x));
    p = _mm256_permute4x64_epi64(p, 0xD8);  // quadwords 0, 2, 1, 3
    const __m256i low = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(p, 3), blueMask),
                                        _mm256_and_si256(_mm256_slli_epi16(p, 5), greenMask));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(p, 8), redMask);
    __m256i* to = reinterpret_cast<__m256i*>(out + 4 * x);
    _mm256_storeu_si256(to, _mm256_unpacklo_epi16(low, high));
    _mm256_storeu_si256(to + 1, _mm256_unpackhi_epi16(low, high));
  }
  return x;
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#else
bool HasAvx2() { return false; }
#endif

void Convert565To32Row(const uint8_t* in, uint8_t* out, size_t width, [[maybe_unused]] bool avx2) {
  size_t x = 0;
#if defined(DISPLAY_HAS_AVX2_PATH)
  if (avx2) x = Convert565To32Blocks16(in, out, width);
#endif
#if defined(__SSE2__)
  const __m128i blueMask = _mm_set1_epi16(0x00F8), greenMask = _mm_set1_epi16(int16_t(0xFC00));
  const __m128i redMask = _mm_set1_epi16(0x00F8);
  for (; x + 8 <= width; x += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x));
    const __m128i low = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), blueMask),
                                     _mm_and_si128(_mm_slli_epi16(p, 5), greenMask));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(p, 8), redMask);
    __m128i* to = reinterpret_cast<__m128i*>(out + 4 * x);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, high));
  }
#endif
  for (; x < width; ++x) {
    uint16_t p;
    std::memcpy(&p, in + 2 * x, 2);
    const uint32_t v = ((p & 0xF800u) << 8) | ((p & 0x07E0u) << 5) | ((p & 0x001Fu) << 3);
    std::memcpy(out + 4 * x, &v, 4);
  }
}

}  // namespace

DisplayState& Display() { return g_display; }

void SelectDisplayFormat(uint8_t code) {
  DisplayState& d = g_display;
  d.formatCode = code;
  switch (code) {
    case DISPLAY_FORMAT_555:
      d.redBits = 5, d.greenBits = 5, d.blueBits = 5, d.displayBitsPerPixel = 16;
      break;
    case DISPLAY_FORMAT_24:
      d.redBits = 8, d.greenBits = 8, d.blueBits = 8, d.displayBitsPerPixel = 24;
      break;
    case DISPLAY_FORMAT_32:
      d.redBits = 8, d.greenBits = 8, d.blueBits = 8, d.displayBitsPerPixel = 32;
      break;
    default:
      d.formatCode = DISPLAY_FORMAT_565;
      d.redBits = 5, d.greenBits = 6, d.blueBits = 5, d.displayBitsPerPixel = 16;
      break;
  }
  d.displayBytesPerPixel = d.displayBitsPerPixel / 8;
  SelectSpritePixelFormat(d.formatCode == DISPLAY_FORMAT_555 ? PIXEL_FORMAT_555 : PIXEL_FORMAT_565);
}

void DetectDisplayFormat(uint8_t, uint8_t greenBits, uint8_t, uint8_t bitCount) {
  uint8_t code = DISPLAY_FORMAT_565;
  if (bitCount == 16)
    code = greenBits == 5 ? DISPLAY_FORMAT_555 : DISPLAY_FORMAT_565;
  else if (bitCount == 24)
    code = DISPLAY_FORMAT_24;
  else if (bitCount == 32)
    code = DISPLAY_FORMAT_32;
  SelectDisplayFormat(code);
}

void ConvertScreen(const uint8_t* pixels, uint16_t width, uint16_t height, uint8_t* destination, int32_t pitch) {
  if (!pixels || !destination) return;
  const uint8_t* src = pixels;
  const size_t srcRow = size_t(width) * 2;
  switch (g_display.displayBitsPerPixel) {
    case 16:
      for (uint16_t y = 0; y < height; ++y, src += srcRow, destination += pitch) memcpy(destination, src, srcRow);
      break;
    case 24:
      for (uint16_t y = 0; y < height; ++y, src += srcRow, destination += pitch) {
        uint8_t* out = destination;
        for (uint16_t x = 0; x < width; ++x, out += 3) {
          uint16_t p;
          std::memcpy(&p, src + 2 * x, 2);
          uint8_t r, g, b;
          UnpackRgb(p, r, g, b);
          out[0] = b;
          out[1] = g;
          out[2] = r;
        }
      }
      break;
    case 32: {
      const int32_t step = pitch & ~3;
      const bool avx2 = HasAvx2();
      for (uint16_t y = 0; y < height; ++y, src += srcRow, destination += step)
        Convert565To32Row(src, destination, width, avx2);
      break;
    }
    default:
      break;
  }
}

bool DisplayStart() {
  const EngineSettings& s = Settings();
  if (!SpriteTableCreate(s.spriteCapacity)) {
    ReportStartFailure("no display could be opened: no memory for the sprite table");
    return false;
  }
  EngineTableCreated(ENGINE_TABLE_SPRITES);
  int32_t fonts = s.fontCapacity;
  if (fonts > 0) {
    if (s.spriteCapacity < fonts * FONT_SPRITES) fonts = s.spriteCapacity / FONT_SPRITES;
    if (fonts > 0 && FontTableCreate(fonts)) {
      EngineTableCreated(ENGINE_TABLE_FONTS);
      SelectFont(0);
    }
  }
  // The X11 class name is read when the video device comes up; the
  // variable is put back afterwards so child processes do not inherit it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* previous = getenv("SDL_VIDEO_X11_WMCLASS");
  char saved[256] = "";
  bool hadPrevious = previous && TextCopy(saved, sizeof saved, previous);
  setenv("SDL_VIDEO_X11_WMCLASS", Window().className, 1);
  // A display server that is still coming up (or briefly swamped, as at the
  // start of a session) can refuse the first connection: try a few times.
  int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
  for (int attempt = 1; status != 0 && attempt < VIDEO_START_ATTEMPTS; ++attempt) {
    SDL_Delay(VIDEO_START_RETRY_MS);
    status = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (hadPrevious)
    setenv("SDL_VIDEO_X11_WMCLASS", saved, 1);
  else
    unsetenv("SDL_VIDEO_X11_WMCLASS");
  if (status != 0) {
    ReportFailure("no video driver");
    return false;
  }
  // The window starts at the requested size, centred on the screen.
  WindowState& w = Window();
  w.clientWidth = int16_t(s.displayWidth);
  w.clientHeight = int16_t(s.displayHeight);
  if (w.screenWidth > s.displayWidth) w.windowX = int16_t((w.screenWidth - s.displayWidth) / 2);
  if (w.screenHeight > s.displayHeight) w.windowY = int16_t((w.screenHeight - s.displayHeight) / 2);
  w.windowMode = s.windowMode == 2 ? 2 : 1;
  if (!CreateDisplayDevice()) return false;
  // Pads are the window's input as the keys are; without them the game is
  // played with the keys and the mouse.
  PadsStart();
  return RebuildDisplay();
}

void DisplayStop() {
  const bool hadVideo = g_display.renderer || Window().window;
  g_display.running = false;
  if (hadVideo) SleepMs(MODE_SWITCH_WAIT_MS);
  ReleaseDisplaySurfaces();
  FrameChangesFree(g_display.changes);
  PadsStop();
  DestroyMainWindow();
  FontTableFree();
  EngineTableReleased(ENGINE_TABLE_FONTS);
  FreeAllSprites();
  EngineTableReleased(ENGINE_TABLE_SPRITES);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DisplayExists() { return g_display.created; }
bool IsDisplayRunning() { return g_display.running; }

bool DisplayChangeMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode) {
  const EngineSettings& s = Settings();
  WindowState& w = Window();
  if (g_display.created && width == s.displayWidth && height == s.displayHeight && bitsPerPixel == s.bitsPerPixel &&
      (windowMode == 0 || windowMode == w.windowMode))
    return true;
  if (g_display.created && !g_display.running) return true;
  void* copy = nullptr;
  uint32_t copyBytes = 0;
  if (g_display.running) {
    const Sprite* screen = SpriteAt(SPRITE_SCREEN);
    if (screen && screen->pixels && screen->pixelBytes > 0) {
      copyBytes = uint32_t(screen->pixelBytes);
      copy = MemAlloc(copyBytes, 0);
      if (copy) memcpy(copy, screen->pixels, copyBytes);
    }
    g_display.running = false;
    SleepMs(MODE_SWITCH_WAIT_MS);
    ReleaseDisplaySurfaces();
  }
  uint8_t mode = w.windowMode;
  if (windowMode == 4)
    mode = w.windowMode == 2 ? 1 : 2;
  else if (windowMode == 1 || windowMode == 2)
    mode = windowMode;
  const bool newSize = width != s.displayWidth || height != s.displayHeight;
  SettingsNoteDisplayMode(width, height, bitsPerPixel, mode);
  w.windowMode = mode;
  // Switching between window and full screen keeps the window's place and
  // size (full screen never changes them), so switching back brings the
  // previous window back; a new logical size starts a window of that size,
  // centred.
  if (!g_display.created || newSize) {
    w.clientWidth = int16_t(width);
    w.clientHeight = int16_t(height);
    if (w.screenWidth > width) w.windowX = int16_t(w.screenLeft + (w.screenWidth - width) / 2);
    if (w.screenHeight > height) w.windowY = int16_t(w.screenTop + (w.screenHeight - height) / 2);
  }
  if (!g_display.created) {
    if (copy) MemFree(copy);
    return true;
  }
  bool result = RebuildDisplay();
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  if (copy && screen && screen->pixels && uint32_t(screen->pixelBytes) == copyBytes) {
    memcpy(screen->pixels, copy, copyBytes);
    Present();
  }
  if (copy) MemFree(copy);
  return result;
}

void DisplaySwitchMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode) {
  DisplayChangeMode(width, height, bitsPerPixel, windowMode);
}

void DisplayDeviceLost() {
  if (!g_display.renderer) return;
  const bool wasRunning = g_display.running;
  g_display.running = false;
  ReleaseDisplaySurfaces();
  SDL_DestroyRenderer(Renderer());
  g_display.renderer = nullptr;
  // The picture stays in sprite 0; the next frame shows it again.
  if (CreateDisplayDevice() && CreateDisplaySurfaces()) g_display.running = wasRunning;
}

namespace {

// The bands of sprite 0 that need converting into a target; a target other
// than the last frame's (or whole) takes every row.
int32_t ChangedBands(const Sprite& screen, uint8_t target, bool whole, FrameBand* bands) {
  whole = whole || target != g_display.presentTarget;
  g_display.presentTarget = target;
  if (!g_display.compareFrames) {
    FrameChangesForget(g_display.changes);  // comparing may be switched on again
    bands[0].top = 0;
    bands[0].rows = screen.height;
    return 1;
  }
  return FrameChangesNote(g_display.changes, reinterpret_cast<const uint16_t*>(screen.pixels), screen.width,
                          screen.height, whole, bands);
}

void ConvertBands(const Sprite& screen, const FrameBand* bands, int32_t count, uint8_t* pixels, int32_t pitch) {
  const size_t rowBytes = size_t(screen.width) * 2;
  for (int32_t i = 0; i < count; ++i) {
    ConvertScreen(screen.pixels + bands[i].top * rowBytes, screen.width, bands[i].rows,
                  pixels + int32_t(bands[i].top) * pitch, pitch);
    g_display.rowsConverted += bands[i].rows;
  }
}

// The renderer: the changed rows into the texture, then the whole texture
// scaled into the window (a GPU's back buffer is not kept between frames).
void PresentWithRenderer(const Sprite& screen, bool whole) {
  FrameBand bands[FRAME_BANDS_MAX];
  const int32_t count = ChangedBands(screen, PRESENT_TARGET_TEXTURE, whole, bands);
  for (int32_t i = 0; i < count; ++i) {
    const SDL_Rect rows = {0, bands[i].top, screen.width, bands[i].rows};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture(), &rows, &locked, &pitch) != 0) {
      DisplayDeviceLost();  // this frame is lost; the next one draws again
      return;
    }
    // The locked pointer is the band's first row.
    ConvertBands(screen, &bands[i], 1, static_cast<uint8_t*>(locked) - int32_t(bands[i].top) * pitch, pitch);
    SDL_UnlockTexture(Texture());
  }
  SDL_Renderer* renderer = Renderer();
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return;
  // The picture keeps its proportions, in a window as in full screen: the
  // largest fit, centred, with black bars on the other two sides.
  const PictureRect fit = FitPicture(outWidth, outHeight, screen.width, screen.height);
  const SDL_Rect target = {fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, Texture(), nullptr, &target);
  SDL_RenderPresent(renderer);
}

// Without a GPU. A window surface of the logical size and layout takes the
// changed rows itself and sends only those; any other is filled from the
// logical-size surface, fitted and centred between black bars, and sent
// whole. A window surface SDL has made anew (after a resize) holds no
// picture yet: the surfaces this code has filled carry its mark.
void PresentToWindowSurface(const Sprite& screen, bool whole) {
  SDL_Surface* window = SDL_GetWindowSurface(SdlWindow());
  if (!window) return;  // being rebuilt; the next frame shows again
  const uint32_t format = TextureFormat(g_display.formatCode);
  FrameBand bands[FRAME_BANDS_MAX];
  if (window->w == screen.width && window->h == screen.height && window->format->format == format) {
    const int32_t count =
        ChangedBands(screen, PRESENT_TARGET_WINDOW_SURFACE, whole || window->userdata != &g_display, bands);
    if (count == 0) return;
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0) {
      FrameChangesForget(g_display.changes);
      return;
    }
    ConvertBands(screen, bands, count, static_cast<uint8_t*>(window->pixels), window->pitch);
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    window->userdata = &g_display;
    SDL_Rect rects[FRAME_BANDS_MAX];
    for (int32_t i = 0; i < count; ++i) rects[i] = {0, bands[i].top, screen.width, bands[i].rows};
    SDL_UpdateWindowSurfaceRects(SdlWindow(), rects, count);
    return;
  }
  SDL_Surface* picture = static_cast<SDL_Surface*>(g_display.surface);
  if (!picture) {
    picture = SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, SDL_BITSPERPIXEL(format), format);
    if (!picture) return;
    g_display.surface = picture;
    g_display.presentTarget = PRESENT_TARGET_NONE;
  }
  const int32_t count = ChangedBands(screen, PRESENT_TARGET_SCALED_SURFACE, whole, bands);
  if (count == 0 && window->userdata == &g_display.surface) return;
  ConvertBands(screen, bands, count, static_cast<uint8_t*>(picture->pixels), picture->pitch);
  const PictureRect fit = FitPicture(window->w, window->h, screen.width, screen.height);
  SDL_Rect target = {fit.x, fit.y, fit.width, fit.height};
  // The bars: above and below the picture, or left and right of it.
  const Uint32 black = SDL_MapRGB(window->format, 0, 0, 0);
  const SDL_Rect bars[4] = {{0, 0, window->w, fit.y},
                            {0, fit.y + fit.height, window->w, window->h - fit.y - fit.height},
                            {0, fit.y, fit.x, fit.height},
                            {fit.x + fit.width, fit.y, window->w - fit.x - fit.width, fit.height}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(window, &bar, black);
  if (fit.width > 0 && fit.height > 0) SDL_BlitScaled(picture, nullptr, window, &target);
  window->userdata = &g_display.surface;
  SDL_UpdateWindowSurface(SdlWindow());
}

void PresentFrame(bool whole) {
  const WindowState& w = Window();
  if (!g_display.running || !w.visible || (!g_display.texture && !g_display.windowSurface)) return;
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  if (!screen || !screen->pixels || screen->bytesPerPixel != 2) return;
  g_display.rowsConverted = 0;
  if (g_display.windowSurface) PresentToWindowSurface(*screen, whole);
  else PresentWithRenderer(*screen, whole);
  ++g_display.presentedFrames;
}

}  // namespace

void Present() { PresentFrame(false); }
void PresentWhole() { PresentFrame(true); }

void DisplayReleaseDevice() {
  DisplayState& d = g_display;
  if (d.texture) SDL_DestroyTexture(Texture());
  d.texture = nullptr;
  if (d.surface) SDL_FreeSurface(static_cast<SDL_Surface*>(d.surface));
  d.surface = nullptr;
  if (d.renderer) SDL_DestroyRenderer(Renderer());
  d.renderer = nullptr;
  d.windowSurface = false;
  FrameChangesForget(d.changes);
  d.presentTarget = PRESENT_TARGET_NONE;
}

void DisplayResetForTest() {
  FrameChangesFree(g_display.changes);
  g_display = DisplayState();
}
