/*
 * Asks the X server for three direct-rendering extensions and answers false only when the query
 * could be made and found none of them. Each earlier obstacle, from a null window to a missing
 * XQueryExtension, answers true, so a renderer still gets its try. The looked-up function is kept
 * for later calls, null included.
 */
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "engine/platform/x11/x11_gpu.h"

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using XQueryExtensionFunction = int (*)(Display*, const char*, int*, int*, int*);

// XQueryExtension, looked up in the libX11 SDL has loaded, so the engine
// needs no link against it.
XQueryExtensionFunction QueryExtension() {
  static XQueryExtensionFunction query = nullptr;
  static bool looked = false;
  if (looked) return query;
  looked = true;
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* symbol = library ? dlsym(library, "XQueryExtension") : dlsym(RTLD_DEFAULT, "XQueryExtension");
  query = reinterpret_cast<XQueryExtensionFunction>(symbol);
  return query;
}

}  // namespace

bool X11MayDrawWithGpu(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return true;
  const XQueryExtensionFunction query = QueryExtension();
  if (!query) return true;
  static const char* const DIRECT_RENDERING[] = {"DRI3", "DRI2", "NV-GLX"};
  for (const char* name : DIRECT_RENDERING) {
    // The call insists on these three outputs, but only its return value matters here.
    int opcode = 0, event = 0, error = 0;
    if (query(info.info.x11.display, name, &opcode, &event, &error)) return true;
  }
  return false;
}

#else

bool X11MayDrawWithGpu(void*) { return true; }

#endif
