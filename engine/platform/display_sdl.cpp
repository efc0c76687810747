// The display on SDL2: a renderer (hardware where available, software
// otherwise) and a streaming texture of the logical size as the back
// surface, in the layout of the window's pixel format.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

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
#include "engine/platform/x11_watch.h"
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

// The SDL counterpart of the DirectDraw object.
bool CreateDisplayDevice() {
  if (!SdlWindow() && !CreateMainWindow()) {
    char reason[256];
    TextFormat(reason, sizeof reason, "no display could be opened: %s", WindowError());
    ReportStartFailure(reason);
    return false;
  }
  if (g_display.renderer) return true;
  SDL_Renderer* renderer = SDL_CreateRenderer(SdlWindow(), -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(SdlWindow(), -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    ReportFailure("no renderer");
    return false;
  }
  SDL_RendererInfo info;
  g_display.softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  g_display.renderer = renderer;
  // A hardware renderer may have made the window anew under another X id.
  X11WatchWindow(SdlWindow());
  return true;
}

bool CreateDisplaySurfaces() {
  if (!g_display.renderer && !CreateDisplayDevice()) return false;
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
  const EngineSettings& s = Settings();
  SDL_Texture* texture = SDL_CreateTexture(Renderer(), TextureFormat(g_display.formatCode),
                                           SDL_TEXTUREACCESS_STREAMING, s.displayWidth, s.displayHeight);
  if (!texture) {
    ReportFailure("no back surface");
    return false;
  }
  g_display.texture = texture;
  if (Window().windowMode == 1) AnimateWindowSize(windowWidth, windowHeight);
  return true;
}

void ReleaseDisplaySurfaces() {
  if (g_display.texture) SDL_DestroyTexture(Texture());
  g_display.texture = nullptr;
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
        const uint16_t* in = reinterpret_cast<const uint16_t*>(src);
        uint8_t* out = destination;
        for (uint16_t x = 0; x < width; ++x, out += 3) {
          uint8_t r, g, b;
          UnpackRgb(in[x], r, g, b);
          out[0] = b;
          out[1] = g;
          out[2] = r;
        }
      }
      break;
    case 32: {
      const int32_t step = pitch & ~3;
      for (uint16_t y = 0; y < height; ++y, src += srcRow, destination += step) {
        // The texture and the sprite never overlap; saying so lets the
        // compiler widen the loop to vector instructions.
        const uint16_t* __restrict in = reinterpret_cast<const uint16_t*>(src);
        uint32_t* __restrict out = reinterpret_cast<uint32_t*>(destination);
        for (size_t x = 0; x < width; ++x) {
          const uint32_t p = in[x];
          out[x] = ((p & 0xF800) << 8) | ((p & 0x07E0) << 5) | ((p & 0x001F) << 3);
        }
      }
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

void Present() {
  const WindowState& w = Window();
  if (!g_display.running || !w.visible || !g_display.texture) return;
  const Sprite* screen = SpriteAt(SPRITE_SCREEN);
  if (!screen || !screen->pixels) return;
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Texture(), nullptr, &locked, &pitch) != 0) {
    DisplayDeviceLost();  // this frame is lost; the next one draws again
    return;
  }
  ConvertScreen(screen->pixels, screen->width, screen->height, static_cast<uint8_t*>(locked), pitch);
  SDL_UnlockTexture(Texture());
  SDL_Renderer* renderer = Renderer();
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return;
  // The picture keeps its proportions, in a window as in full screen: the
  // largest fit, centred, with black bars on the other two sides.
  const PictureRect fit = FitPicture(outWidth, outHeight, screen->width, screen->height);
  const SDL_Rect target = {fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, Texture(), nullptr, &target);
  SDL_RenderPresent(renderer);
  ++g_display.presentedFrames;
}

void DisplayResetForTest() { g_display = DisplayState(); }
