// The window procedure and the display on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/main_loop.h"
#include "engine/core/engine_settings.h"
#include "engine/drive/synthetic_input.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "engine/platform/display.h"
#include "engine/platform/window.h"
#include "engine/platform/window_state.h"
#include "engine/platform/window_system.h"

namespace {

// No real waiting in display switches and stops.
class NoSleep : public OSEnvironment {
 public:
  void OsSleep(uint32_t) override {}
};

TEST(SdlKeys, EveryKeyTheGameReadsHasItsEngineCode) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    uint32_t code;
  } static const cases[] = {
      {"escape", SDLK_ESCAPE, KEY_ESCAPE},        {"return", SDLK_RETURN, KEY_RETURN},
      {"keypad enter", SDLK_KP_ENTER, KEY_RETURN}, {"space", SDLK_SPACE, KEY_SPACE},
      {"backspace", SDLK_BACKSPACE, KEY_BACKSPACE}, {"tab", SDLK_TAB, KEY_TAB},
      {"left", SDLK_LEFT, KEY_LEFT},              {"up", SDLK_UP, KEY_UP},
      {"right", SDLK_RIGHT, KEY_RIGHT},           {"down", SDLK_DOWN, KEY_DOWN},
      {"a", SDLK_a, KEY_A},                       {"p", SDLK_p, KEY_A + 15},
      {"z", SDLK_z, KEY_A + 25},                  {"0", SDLK_0, KEY_0},
      {"9", SDLK_9, KEY_0 + 9},                   {"F1", SDLK_F1, KEY_F1},
      {"F6", SDLK_F6, KEY_F6},                    {"F7", SDLK_F7, KEY_F7},
      {"F8", SDLK_F8, KEY_F8},                    {"F12", SDLK_F12, KEY_F1 + 11},
      {"F13", SDLK_F13, KEY_F1 + 12},             {"left shift", SDLK_LSHIFT, KEY_SHIFT},
      {"right control", SDLK_RCTRL, KEY_CONTROL}, {"pause", SDLK_PAUSE, KEY_PAUSE},
      {"delete", SDLK_DELETE, KEY_DELETE},        {"keypad 0", SDLK_KP_0, KEY_PAD_0},
      {"keypad 9", SDLK_KP_9, KEY_PAD_0 + 9},     {"minus", SDLK_MINUS, 114},
      {"backslash", SDLK_BACKSLASH, 125},         {"unknown key", SDLK_AUDIOPLAY, KEY_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFromVirtualKey(VirtualKeyFromSdlKey(c.key)), c.code);
  }
}

TEST(DisplayFormat, DetectionPicksTheCodeAndTheSpriteFormat) {
  struct Case {
    const char* name;
    uint8_t r, g, b, bits, code, spriteFormat, displayBits;
  } static const cases[] = {
      {"16 bits, 5-bit green", 5, 5, 5, 16, 1, PIXEL_FORMAT_555, 16},
      {"16 bits, 6-bit green", 5, 6, 5, 16, 5, PIXEL_FORMAT_565, 16},
      {"24 bits", 8, 8, 8, 24, 9, PIXEL_FORMAT_565, 24},
      {"32 bits", 8, 8, 8, 32, 11, PIXEL_FORMAT_565, 32},
      {"8 bits taken as 5-6-5", 3, 3, 2, 8, 5, PIXEL_FORMAT_565, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetectDisplayFormat(c.r, c.g, c.b, c.bits);
    EXPECT_EQ(Display().formatCode, c.code);
    EXPECT_EQ(SpritePixelFormat(), c.spriteFormat);
    EXPECT_EQ(Display().displayBitsPerPixel, c.displayBits);
  }
  SelectDisplayFormat(DISPLAY_FORMAT_565);
}

TEST(DisplayFormat, ConvertScreenByDepth) {
  const uint16_t pixels[3] = {0xFFFF, 0xF800, 0x07E0 | 0x001F};  // white, red, green + blue
  uint32_t out32[2][4] = {};
  SelectDisplayFormat(DISPLAY_FORMAT_32);
  ConvertScreen(reinterpret_cast<const uint8_t*>(pixels), 1, 2, reinterpret_cast<uint8_t*>(out32), 18);  // pitch 18 steps 16
  EXPECT_EQ(out32[0][0], 0x00F8FCF8u);
  EXPECT_EQ(out32[1][0], 0x00F80000u);
  uint32_t row[3];
  ConvertScreen(reinterpret_cast<const uint8_t*>(pixels), 3, 1, reinterpret_cast<uint8_t*>(row), 12);
  EXPECT_EQ(row[2], 0x0000FCF8u);

  uint8_t out24[9] = {};
  SelectDisplayFormat(DISPLAY_FORMAT_24);
  ConvertScreen(reinterpret_cast<const uint8_t*>(pixels), 3, 1, out24, 9);
  const uint8_t expect24[9] = {0xF8, 0xFC, 0xF8, 0x00, 0x00, 0xF8, 0xF8, 0xFC, 0x00};  // blue, green, red
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out24[i], expect24[i]) << i;

  uint16_t out16[4] = {1, 1, 1, 1};
  SelectDisplayFormat(DISPLAY_FORMAT_565);
  ConvertScreen(reinterpret_cast<const uint8_t*>(pixels), 1, 2, reinterpret_cast<uint8_t*>(out16), 4);
  EXPECT_EQ(out16[0], 0xFFFF);
  EXPECT_EQ(out16[1], 1);  // the pitch skipped it
  EXPECT_EQ(out16[2], 0xF800);
}

// Every depth into destinations and from sources at every offset from an
// aligned address, for widths around the vector blocks: the bytes written
// are the per-pixel rule's, and nothing beside the rows is touched.
TEST(DisplayFormat, ConvertScreenAtAnyAlignment) {
  std::mt19937 rng(7);
  std::vector<uint16_t> picture(3 * 40);
  for (auto& p : picture) p = uint16_t(rng());
  for (const uint8_t format : {DISPLAY_FORMAT_32, DISPLAY_FORMAT_24, DISPLAY_FORMAT_565}) {
    SelectDisplayFormat(format);
    const size_t bytes = Display().displayBytesPerPixel;
    for (const uint16_t width : {1, 7, 8, 9, 15, 16, 17, 33, 40})
      for (size_t to = 0; to < 16; ++to)
        for (size_t from = 0; from < 2; ++from) {
          SCOPED_TRACE(testing::Message() << "format " << int(format) << " width " << width << " to +" << to
                                          << " from +" << from);
          const int32_t pitch = int32_t(width * bytes + 5);  // 32 bits step the pitch down to a multiple of 4
          const int32_t step = bytes == 4 ? (pitch & ~3) : pitch;
          alignas(16) uint8_t source[2 + 3 * 40 * 2];
          std::memcpy(source + from, picture.data(), size_t(width) * 2 * 3);
          alignas(16) uint8_t out[16 + 3 * (40 * 4 + 5) + 16];
          std::memset(out, 0xA5, sizeof out);
          ConvertScreen(source + from, width, 3, out + to, pitch);
          std::vector<uint8_t> want(sizeof out, 0xA5);
          for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
              const uint32_t p = picture[size_t(y) * width + x];
              uint8_t* at = want.data() + to + size_t(y) * step + size_t(x) * bytes;
              if (bytes == 4) {
                const uint32_t v = ((p & 0xF800) << 8) | ((p & 0x07E0) << 5) | ((p & 0x001F) << 3);
                std::memcpy(at, &v, 4);
              } else if (bytes == 3) {
                at[0] = uint8_t(p << 3), at[1] = uint8_t((p >> 3) & 0xFC), at[2] = uint8_t((p >> 8) & 0xF8);
              } else {
                std::memcpy(at, &p, 2);
              }
            }
          ASSERT_EQ(std::vector<uint8_t>(out, out + sizeof out), want);
        }
  }
  SelectDisplayFormat(DISPLAY_FORMAT_565);
}

TEST(WindowGeometry, FitWindowToScreenMovesThenShrinks) {
  struct Case {
    const char* name;
    int16_t x, y, w, h, wantX, wantY, wantW, wantH;
  } static const cases[] = {
      {"fits", 100, 50, 800, 600, 100, 50, 800, 600},
      {"moved back from the right", 900, 500, 800, 600, 480, 424, 800, 600},
      {"negative corner", -40, -10, 800, 600, 0, 0, 800, 600},
      {"too large: moved to 0, then shrunk", 100, 100, 1600, 1200, 0, 0, 1280, 1024},
      {"exactly the screen", 0, 0, 1280, 1024, 0, 0, 1280, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowState w;
    w.screenWidth = 1280;
    w.screenHeight = 1024;
    w.windowX = c.x, w.windowY = c.y, w.clientWidth = c.w, w.clientHeight = c.h;
    FitWindowToScreen(w);
    EXPECT_EQ(w.windowX, c.wantX);
    EXPECT_EQ(w.windowY, c.wantY);
    EXPECT_EQ(w.clientWidth, c.wantW);
    EXPECT_EQ(w.clientHeight, c.wantH);
  }
}

TEST(WindowGeometry, AnimationStepsAndPictureFit) {
  // F8 on 800 x 600 toward 1600 x 1200 cut to a 1280 x 1024 screen minus the frame.
  int32_t w = 800, steps = 0;
  const int32_t target = 1280 - 8;
  int32_t first = WindowAnimateStep(w, target);
  EXPECT_EQ(first, 800 + (target - 800) / 4);
  while (w != target && steps < 100) w = WindowAnimateStep(w, target), ++steps;
  EXPECT_EQ(w, target);
  EXPECT_LT(steps, 30);
  EXPECT_EQ(WindowAnimateStep(10, 7), 9);  // below 4 pixels: one at a time
  PictureRect wide = FitPicture(1920, 1080, 800, 600);
  EXPECT_EQ(wide.x, 240);
  EXPECT_EQ(wide.width, 1440);
  EXPECT_EQ(wide.height, 1080);
  PictureRect tall = FitPicture(800, 1000, 800, 600);
  EXPECT_EQ(tall.y, 200);
  EXPECT_EQ(tall.height, 600);
  EXPECT_EQ(FitPicture(0, 100, 800, 600).width, 0);
}

class LiveDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    OsInstall(&os_);
    SettingsResetForTest();
    AppResetForTest();
    DisplayResetForTest();
    SpritesResetForTest();
    InputResetForTest();
    Window() = WindowState();
    Window().showCommand = 1;
    ASSERT_TRUE(OsStart());
    SetWindowNames("Yolkshaper", "Yolkshaper");
    SetDisplayMode(800, 600, 16, 1);
    SetSpriteCapacity(64);
    ASSERT_TRUE(DisplayStart()) << AppStartFailure();
    Drain();
  }
  void TearDown() override {
    DisplayStop();
    DisplayResetForTest();
    SettingsResetForTest();
    Window() = WindowState();
    AppResetForTest();
    OsInstall(nullptr);
  }
  static void Drain() {
    while (PumpOneMessage()) {
    }
  }
  // Every event kind used here keeps its window id at the same place.
  static void Push(SDL_Event e) {
    e.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Window().window));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Drain();
  }
  static void Motion(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  static void Key(SDL_Keycode key, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Push(e);
  }
  static SDL_Window* SdlWindow() { return static_cast<SDL_Window*>(Window().window); }
  NoSleep os_;
};

TEST_F(LiveDisplay, StartsAWindowOfTheLogicalSizeIn32Bits) {
  SDL_Window* window = SdlWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Yolkshaper");
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(Display().formatCode, DISPLAY_FORMAT_32);  // the dummy driver's RGB888
  EXPECT_EQ(SpriteWidth(SPRITE_SCREEN), 800);
  EXPECT_TRUE(IsDisplayRunning());
  uint32_t shown = Display().presentedFrames;
  Present();
  EXPECT_EQ(Display().presentedFrames, shown + 1);
  // Minimised: nothing is presented; restored: presentation resumes.
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(e);
  Present();
  EXPECT_EQ(Display().presentedFrames, shown + 1);
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  Push(e);
  Present();
  EXPECT_EQ(Display().presentedFrames, shown + 2);
}

TEST_F(LiveDisplay, ClicksLandOnTheLogicalPixelInABigWindowAndInFullScreen) {
  SDL_SetWindowSize(SdlWindow(), 1600, 1200);
  Drain();
  UpdateWindowGeometry();
  ASSERT_EQ(Window().pictureWidth, 1600);
  struct Case {
    const char* name;
    int x, y;
    int16_t logicalX, logicalY;
  } static const windowed[] = {{"bottom-right pixel", 1599, 1199, 799, 599},
                               {"top-left pixel", 1, 1, 0, 0},
                               {"middle", 801, 601, 400, 300}};
  for (const Case& c : windowed) {
    SCOPED_TRACE(c.name);
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = c.x;
    e.button.y = c.y;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    InputEvent down;
    PopMouseEvent(&down);
    EXPECT_EQ(down.kind, EVENT_PRESS);
    EXPECT_EQ(down.x, c.logicalX);
    EXPECT_EQ(down.y, c.logicalY);
    PopMouseEvent(&down);
    EXPECT_EQ(down.kind, EVENT_RELEASE);
  }

  SetDisplayMode(800, 600, 16, 2);
  Drain();
  ASSERT_EQ(Window().windowMode, 2);
  int w, h;
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  PictureRect fit = FitPicture(w, h, 800, 600);
  ASSERT_EQ(Window().pictureWidth, fit.width);
  ASSERT_EQ(Window().pictureX, fit.x);
  Motion(fit.x + fit.width - 1, fit.y + fit.height - 1);
  EXPECT_EQ(MouseX(), 799);
  EXPECT_EQ(MouseY(), 599);
  Motion(fit.x + fit.width / 2, fit.y + fit.height / 4);
  EXPECT_EQ(MouseX(), 400);
  EXPECT_EQ(MouseY(), 150);
  // A wide screen leaves bars left and right; the bars clamp to the edge.
  WindowState& ws = Window();
  ws.pictureX = 240, ws.pictureY = 0, ws.pictureWidth = 1440, ws.pictureHeight = 1080;
  Motion(240 + 1439, 1079);
  EXPECT_EQ(MouseX(), 799);
  EXPECT_EQ(MouseY(), 599);
  Motion(240 + 720, 540);
  EXPECT_EQ(MouseX(), 400);
  EXPECT_EQ(MouseY(), 300);
  Motion(100, 10);
  EXPECT_EQ(MouseX(), 0);
  // Synthetic pointer positions land on the pixel they name.
  UpdateWindowGeometry();
  ASSERT_TRUE(WindowSendPointer(123, 456));
  Drain();
  EXPECT_EQ(MouseX(), 123);
  EXPECT_EQ(MouseY(), 456);
}

TEST_F(LiveDisplay, DisplayKeysSizeTheWindowOnlyWhenWindowed) {
  Key(SDLK_F8, true);
  Key(SDLK_F8, false);
  int w, h;
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  const WindowState& ws = Window();
  EXPECT_EQ(w, std::min(1600, ws.screenWidth - ws.frameWidth));
  EXPECT_EQ(h, std::min(1200, ws.screenHeight - ws.frameHeight));
  EXPECT_EQ(ws.clientWidth, w);
  // The keys also reach the key ring first.
  InputEvent e;
  PopKeyEvent(&e);
  EXPECT_EQ(e.code, KEY_F8);
  Key(SDLK_F7, true);
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  Key(SDLK_F6, true);  // full screen
  ASSERT_EQ(Window().windowMode, 2);
  EXPECT_TRUE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN);
  int fw, fh;
  SDL_GetWindowSize(SdlWindow(), &fw, &fh);
  Key(SDLK_F8, true);
  Key(SDLK_F7, true);
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, fw);
  EXPECT_EQ(h, fh);
  EXPECT_EQ(Window().windowMode, 2);
  Key(SDLK_F6, true);  // and back
  EXPECT_EQ(Window().windowMode, 1);
  EXPECT_FALSE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(LiveDisplay, FullScreenAndBackRestoresThePreviousWindow) {
  struct Case {
    const char* name;
    bool doubled;  // F8 first; otherwise the window is resized and moved from outside
  } static const cases[] = {{"after F8", true}, {"after a resize", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.doubled) {
      Key(SDLK_F8, true);
    } else {
      SDL_SetWindowSize(SdlWindow(), 1000, 700);
      SDL_SetWindowPosition(SdlWindow(), 30, 40);
      Drain();
      UpdateWindowGeometry();
    }
    int x, y, w, h;
    SDL_GetWindowSize(SdlWindow(), &w, &h);
    SDL_GetWindowPosition(SdlWindow(), &x, &y);
    Key(SDLK_F6, true);
    ASSERT_EQ(Window().windowMode, 2);
    Key(SDLK_F6, true);
    ASSERT_EQ(Window().windowMode, 1);
    int x2, y2, w2, h2;
    SDL_GetWindowSize(SdlWindow(), &w2, &h2);
    SDL_GetWindowPosition(SdlWindow(), &x2, &y2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(Window().clientWidth, w);
  }
  // A new logical size still starts a window of that size.
  SetDisplayMode(640, 480, 16, 1);
  int w, h;
  SDL_GetWindowSize(SdlWindow(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(LiveDisplay, AWindowThatIsNot4To3ShowsThePictureBetweenBars) {
  SDL_SetWindowSize(SdlWindow(), 1000, 600);
  Drain();
  UpdateWindowGeometry();
  const WindowState& ws = Window();
  EXPECT_EQ(ws.pictureX, 100);
  EXPECT_EQ(ws.pictureY, 0);
  EXPECT_EQ(ws.pictureWidth, 800);
  EXPECT_EQ(ws.pictureHeight, 600);
  struct Case {
    const char* name;
    int x, y;
    bool lands;
    int16_t logicalX, logicalY;
  } static const cases[] = {
      {"left bar", 99, 300, false, 0, 0},           {"first pixel of the picture", 100, 300, true, 0, 300},
      {"last pixel of the picture", 899, 599, true, 799, 599}, {"right bar", 900, 300, false, 0, 0},
      {"middle", 500, 150, true, 400, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputResetForTest();
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = c.x;
    e.button.y = c.y;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    Push(e);
    InputEvent event;
    PopMouseEvent(&event);
    if (!c.lands) {
      EXPECT_EQ(event.kind, EVENT_NONE);  // neither the click nor the wheel
      continue;
    }
    EXPECT_EQ(event.kind, EVENT_PRESS);
    EXPECT_EQ(event.x, c.logicalX);
    EXPECT_EQ(event.y, c.logicalY);
    PopMouseEvent(&event);
    EXPECT_EQ(event.kind, EVENT_RELEASE);
    PopMouseEvent(&event);
    EXPECT_EQ(event.code, MOUSE_WHEEL_FORWARD);
  }
  // A press on the picture released over a bar still ends.
  InputResetForTest();
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 500;
  e.button.y = 300;
  Push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.x = 950;
  Push(e);
  InputEvent event;
  PopMouseEvent(&event);
  PopMouseEvent(&event);
  EXPECT_EQ(event.kind, EVENT_RELEASE);
  EXPECT_FALSE(MouseButtonDown(MOUSE_LEFT));
}

TEST_F(LiveDisplay, ModeSwitchKeepsThePicture) {
  const uint16_t red = MakeColour(255, 0, 0);
  SpriteClear(SPRITE_SCREEN, red, 0);
  SetDisplayMode(800, 600, 16, 4);
  EXPECT_EQ(Window().windowMode, 2);
  EXPECT_TRUE(IsDisplayRunning());
  EXPECT_EQ(reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[800 * 600 - 1], red);
  // A lost renderer is built again and presentation goes on.
  DisplayDeviceLost();
  EXPECT_TRUE(IsDisplayRunning());
  uint32_t shown = Display().presentedFrames;
  Present();
  EXPECT_EQ(Display().presentedFrames, shown + 1);
}

namespace {

// Sprite 0 as the screen should show it: 0x00RRGGBB rows of 800.
std::vector<uint32_t> ShownPicture() {
  std::vector<uint32_t> out(800 * 600);
  ConvertScreen(SpritePixels(SPRITE_SCREEN), 800, 600, reinterpret_cast<uint8_t*>(out.data()), 800 * 4);
  return out;
}

// Changes a few random pixels in a few random rows of sprite 0 (none now and
// then, every row now and then).
void ChangeSomeRows(std::mt19937& rng, int frame) {
  uint16_t* p = reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN));
  if (frame % 7 == 3) return;
  const int rows = frame % 11 == 5 ? 600 : int(rng() % 40);
  for (int i = 0; i < rows; ++i) p[(rng() % 600) * 800 + rng() % 800] = uint16_t(rng());
}

uint32_t SurfacePixel(const SDL_Surface* s, int x, int y) {
  return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4) &
         0x00FFFFFF;
}

std::vector<uint32_t> SurfacePicture(const SDL_Surface* s) {
  std::vector<uint32_t> out(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) out[y * 800 + x] = SurfacePixel(s, x, y);
  return out;
}

}  // namespace

TEST_F(LiveDisplay, FramesGoWholeWhereNothingIsSent) {
  ASSERT_FALSE(Display().compareFrames);  // the dummy driver shows nothing
  std::mt19937 rng(1);
  for (int frame = 0; frame < 3; ++frame) {
    ChangeSomeRows(rng, frame);
    Present();
    EXPECT_EQ(Display().rowsConverted, 600u);
  }
  Present();
  EXPECT_EQ(Display().rowsConverted, 600u);
  EXPECT_EQ(SurfacePicture(SDL_GetWindowSurface(SdlWindow())), ShownPicture());
}

TEST_F(LiveDisplay, TheWindowSurfaceGetsOnlyTheRowsThatChanged) {
  ASSERT_TRUE(Display().windowSurface);  // the dummy driver has no GPU
  Display().compareFrames = true;        // as on a driver that sends what it gets
  SDL_Surface* surface = SDL_GetWindowSurface(SdlWindow());
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 800);
  std::mt19937 rng(2112);
  PresentWhole();
  EXPECT_EQ(Display().rowsConverted, 600u);
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    ChangeSomeRows(rng, frame);
    Present();
    ASSERT_EQ(SurfacePicture(surface), ShownPicture());
  }
  Present();
  EXPECT_EQ(Display().rowsConverted, 0u);  // nothing changed
  reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[37 * 800 + 5] ^= 0xFFFF;
  for (int frame = 0; frame <= FRAME_WHOLE_RUN; ++frame) Present();  // past the frames sent whole
  reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[37 * 800 + 5] ^= 0xFFFF;
  Present();
  EXPECT_EQ(Display().rowsConverted, 1u);
  // An uncovered window gets every row again.
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  Push(e);
  EXPECT_EQ(Display().rowsConverted, 600u);
}

TEST_F(LiveDisplay, AnotherWindowSizeScalesThePictureBetweenBlackBars) {
  Display().compareFrames = true;  // as on a driver that sends what it gets
  std::mt19937 rng(77);
  ChangeSomeRows(rng, 5);
  struct Case {
    const char* name;
    int w, h, x, y, scale;
  } static const cases[] = {{"wider", 1000, 600, 100, 0, 1}, {"twice", 1600, 1200, 0, 0, 2},
                            {"taller", 800, 800, 0, 100, 1}, {"back to the logical size", 800, 600, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_SetWindowSize(SdlWindow(), c.w, c.h);
    Drain();
    for (int frame = 0; frame < 3; ++frame) {
      ChangeSomeRows(rng, frame);
      Present();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(SdlWindow());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, c.w);
    const std::vector<uint32_t> picture = ShownPicture();
    for (int y = 0; y < 600; y += 7) {
      for (int x = 0; x < 800; x += 13) {
        ASSERT_EQ(SurfacePixel(surface, c.x + c.scale * x, c.y + c.scale * y), picture[y * 800 + x]) << x << "," << y;
      }
    }
    if (c.x > 0) {
      EXPECT_EQ(SurfacePixel(surface, c.x - 1, 300), 0u);  // the left bar
    }
    if (c.y > 0) {
      EXPECT_EQ(SurfacePixel(surface, 400, c.h - 1), 0u);  // the bottom bar
    }
  }
}

class LiveRendererDisplay : public LiveDisplay {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // a renderer named is taken as it is
    LiveDisplay::SetUp();
  }
  void TearDown() override {
    LiveDisplay::TearDown();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
};

TEST_F(LiveRendererDisplay, TheTextureGetsOnlyTheRowsThatChanged) {
  ASSERT_NE(Display().renderer, nullptr);
  ASSERT_FALSE(Display().windowSurface);
  Display().compareFrames = true;  // as on a driver that sends what it gets
  SDL_Renderer* renderer = static_cast<SDL_Renderer*>(Display().renderer);
  std::mt19937 rng(99);
  std::vector<uint32_t> shown(800 * 600);
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    ChangeSomeRows(rng, frame);
    Present();
    // The software renderer reads back what it drew into the window.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), 800 * 4), 0);
    for (uint32_t& p : shown) p &= 0x00FFFFFF;
    ASSERT_EQ(shown, ShownPicture());
  }
  for (int frame = 0; frame <= FRAME_WHOLE_RUN; ++frame) Present();
  reinterpret_cast<uint16_t*>(SpritePixels(SPRITE_SCREEN))[599 * 800] ^= 0xFFFF;
  Present();
  EXPECT_EQ(Display().rowsConverted, 1u);
}

TEST_F(LiveDisplay, TypedTextAndEditingKeysGiveCharacters) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  strcpy(e.text.text, "A\xC3\xA9\xE2\x82\xAC!");  // A, e-acute, euro sign, !
  Push(e);
  Key(SDLK_BACKSPACE, true);
  Key(SDLK_RETURN, true);
  Key(SDLK_ESCAPE, true);
  Key(SDLK_TAB, true);
  const uint32_t expected[] = {'A', 0xE9, '!', 8, 13, 27, 9};
  for (uint32_t c : expected) {
    InputEvent ev;
    PopCharEvent(&ev);
    EXPECT_EQ(ev.code, c);
  }
  InputEvent ev;
  PopCharEvent(&ev);
  EXPECT_EQ(ev.kind, EVENT_NONE);
}

TEST_F(LiveDisplay, WheelFocusAndClose) {
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  Push(e);
  e.wheel.y = -2;
  Push(e);
  e.wheel.y = 0;
  Push(e);  // delta 0 counts as backward
  const uint32_t buttons[] = {5, 5, 6, 6, 6, 6};
  for (uint32_t b : buttons) {
    InputEvent ev;
    PopMouseEvent(&ev);
    EXPECT_EQ(ev.code, b);
  }
  ASSERT_TRUE(WindowSendFocus(false));
  Drain();
  EXPECT_EQ(InputFocusState(), FOCUS_LOST);
  ASSERT_TRUE(WindowSendFocus(true));
  Drain();
  EXPECT_EQ(InputFocusState(), FOCUS_ACTIVE);

  SetRunning(true);
  RequestClose();
  EXPECT_TRUE(IsRunning());  // posted, not yet handled
  Drain();
  EXPECT_FALSE(IsRunning());
  EXPECT_EQ(Window().window, nullptr);
  EXPECT_FALSE(IsDisplayRunning());
}

// The wait for the next event: an event ends it and goes through the window
// procedure; a wake request ends it (one made before the wait too, as a
// signal may come just before the loop starts waiting), from another
// thread while it waits without end; a timeout ends it by itself.
TEST_F(LiveDisplay, TheWaitEndsForAnEventAWakeRequestOrItsTimeout) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  e.key.windowID = SDL_GetWindowID(SdlWindow());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_TRUE(WindowWaitEvent(-1));
  InputEvent key;
  PopKeyEvent(&key);
  EXPECT_EQ(key.code, KEY_A);
  EXPECT_EQ(key.kind, EVENT_PRESS);

  WindowWakeWait();
  EXPECT_FALSE(WindowWaitEvent(-1));
  EXPECT_FALSE(WindowWaitEvent(0));  // the request was used up: a timeout now
  SDL_Thread* waker = SDL_CreateThread(
      [](void*) {
        SDL_Delay(50);
        WindowWakeWait();
        return 0;
      },
      "waker", nullptr);
  ASSERT_NE(waker, nullptr);
  EXPECT_FALSE(WindowWaitEvent(-1));
  SDL_WaitThread(waker, nullptr);
  Drain();
}

// What the window code asks of the window system, recorded.
struct WindowSystemCalls {
  int watches = 0, covers = 0, forgets = 0, gpuQuestions = 0;
  void* watched = nullptr;
  void* gpuAskedFor = nullptr;
  int coverWidth = 0, coverHeight = 0;
} g_windowSystem;
// The system message the recorded window system takes for the window's
// destruction. SDL copies a message into its queue, so messages are told
// apart by their first byte (the major number of the message's SDL
// version); a buffer larger than any SDL_SysWMmsg stands for one.
constexpr unsigned char DESTROYED_MARK = 99;
struct alignas(16) SystemMessage {
  unsigned char bytes[1024] = {};
};

class RecordedWindowSystem : public LiveDisplay {
 protected:
  void SetUp() override {
    g_windowSystem = WindowSystemCalls();
    WindowSystem& table = WindowSystemTable();
    table.watchWindow = [](void* window) {
      ++g_windowSystem.watches;
      g_windowSystem.watched = window;
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // as a real window system's watch does
    };
    table.coverWithoutWindowManager = [](void*, int, int, int width, int height) {
      ++g_windowSystem.covers;
      g_windowSystem.coverWidth = width;
      g_windowSystem.coverHeight = height;
      return true;
    };
    table.windowDestroyed = [](const void* message) {
      return message != nullptr && static_cast<const unsigned char*>(message)[0] == DESTROYED_MARK;
    };
    table.forgetWindow = [] { ++g_windowSystem.forgets; };
    table.mayDrawWithGpu = [](void* window) {
      ++g_windowSystem.gpuQuestions;
      g_windowSystem.gpuAskedFor = window;
      return false;
    };
    LiveDisplay::SetUp();
  }
  void TearDown() override {
    LiveDisplay::TearDown();
    WindowSystemResetForTest();
  }
};

TEST_F(RecordedWindowSystem, TheWindowReachesTheWindowSystemOnlyThroughItsTable) {
  EXPECT_GE(g_windowSystem.watches, 1);
  EXPECT_EQ(g_windowSystem.watched, Window().window);
  // Asked once, for the window, whether a GPU can draw; told no, the display
  // goes straight to the window's surface.
  EXPECT_EQ(g_windowSystem.gpuQuestions, 1);
  EXPECT_EQ(g_windowSystem.gpuAskedFor, Window().window);
  EXPECT_TRUE(Display().windowSurface);
  EXPECT_EQ(Display().renderer, nullptr);
  Key(SDLK_F6, true);  // full screen: the window system may have to cover the display
  ASSERT_EQ(Window().windowMode, 2);
  EXPECT_EQ(g_windowSystem.covers, 1);
  EXPECT_GT(g_windowSystem.coverWidth, 0);
  EXPECT_GT(g_windowSystem.coverHeight, 0);

  // A system message the window system does not know leaves the window; the
  // one it reports as the window's destruction closes it.
  static SystemMessage other, destroyed;
  destroyed.bytes[0] = DESTROYED_MARK;
  SetRunning(true);
  SDL_Event e = {};
  e.type = SDL_SYSWMEVENT;
  e.syswm.msg = reinterpret_cast<SDL_SysWMmsg*>(&other);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Drain();
  EXPECT_NE(Window().window, nullptr);
  e.syswm.msg = reinterpret_cast<SDL_SysWMmsg*>(&destroyed);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Drain();
  EXPECT_EQ(Window().window, nullptr);
  EXPECT_FALSE(IsRunning());
  EXPECT_EQ(g_windowSystem.forgets, 1);
}

TEST(WindowSystemNull, DoesNothing) {
  const WindowSystem none = WindowSystemNull();
  int marker = 0;
  EXPECT_FALSE(none.coverWithoutWindowManager(&marker, 0, 0, 800, 600));
  none.watchWindow(&marker);
  EXPECT_FALSE(none.windowDestroyed(&marker));
  EXPECT_TRUE(none.mayDrawWithGpu(&marker));  // cannot tell: a renderer may be tried
  none.forgetWindow();
  EXPECT_EQ(marker, 0);
}

}  // namespace

// The clipboard takes the game's single-byte text as UTF-8 and gives it
// back so; characters the game cannot show come back as '?'.
TEST_F(LiveDisplay, TheClipboardKeepsLatinOneText) {
  ASSERT_TRUE(WindowSetClipboardText("Yolkshaper Daily 2027-01-02: 1,950 points, Ren\xe9 \xab\xbb"));
  char text[128];
  ASSERT_TRUE(WindowClipboardText(text, sizeof text));
  EXPECT_STREQ(text, "Yolkshaper Daily 2027-01-02: 1,950 points, Ren\xe9 \xab\xbb");
  char* raw = SDL_GetClipboardText();
  EXPECT_STREQ(raw, "Yolkshaper Daily 2027-01-02: 1,950 points, Ren\xc3\xa9 \xc2\xab\xc2\xbb");
  SDL_free(raw);
  ASSERT_EQ(SDL_SetClipboardText("\xe2\x82\xac 5"), 0);  // a euro sign: three bytes
  ASSERT_TRUE(WindowClipboardText(text, sizeof text));
  EXPECT_STREQ(text, "? 5");
  ASSERT_TRUE(WindowClipboardText(text, 3));  // cut to its capacity
  EXPECT_STREQ(text, "? ");
}
