// Whether a GPU can draw for a window on X11, asked of the X server alone.
//
// An OpenGL context on X11 draws on a GPU only through the server's direct
// rendering (DRI3 or DRI2, or NVIDIA's own GLX, NV-GLX); a server offering
// none of them (Xvfb, a server on a plain framebuffer) leaves OpenGL to
// Mesa's software rasteriser. Creating a context only to find that out
// loads the rasteriser, starts its threads and makes SDL replace the
// window, so the question is answered first from the server's extension
// list: one round trip, no OpenGL library loaded.
// Part of the X11 back end: the display code reaches it through the window
// system table (platform/window_system.h), which window_system_x11.cpp fills.
#pragma once

// False when window (an SDL_Window*) is on an X server that offers no
// direct rendering: an OpenGL renderer there would draw in software. True
// when it does, and whenever it cannot be told (not X11, no libX11).
bool X11MayDrawWithGpu(void* window);
