// The window of windowed runs: the presented frame scaled into an SDL2 window, and its events.
// Input mapping is the pad stand-in's; here the window only shows frames and notes a close request,
// which the host reads to end the run (PLHostQuitRequested).
#include <stdio.h>

#include <atomic>

#include "host/plhost.h"
#include "sdk/vi.h"

#ifdef PL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

std::atomic<int> gCloseRequested{0};

#ifdef PL_HAVE_SDL2
struct Window {
  bool tried = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texW = 0, texH = 0;
};
Window gWin;

bool Open() {
  if (gWin.window) return true;
  if (gWin.tried) return false;
  gWin.tried = true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "window: cannot start video (%s); running without a window\n", SDL_GetError());
    return false;
  }
  gWin.window = SDL_CreateWindow("Quillfin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 768, SDL_WINDOW_RESIZABLE);
  if (!gWin.window) {
    fprintf(stderr, "window: cannot open a window (%s)\n", SDL_GetError());
    return false;
  }
  gWin.renderer = SDL_CreateRenderer(gWin.window, -1, 0);
  if (!gWin.renderer) {
    fprintf(stderr, "window: cannot create a renderer (%s)\n", SDL_GetError());
    SDL_DestroyWindow(gWin.window);
    gWin.window = nullptr;
    return false;
  }
  // The console's picture has a 4:3 shape whatever the window's.
  SDL_RenderSetLogicalSize(gWin.renderer, 640, 480);
  return true;
}
#endif

}  // namespace

extern "C" {

int PLVIWindowCloseRequested(void) { return gCloseRequested.load(); }

void PLVIWindowPresent(const u8* rgb, int width, int height) {
#ifdef PL_HAVE_SDL2
  if (PLHostIsHeadless() || !rgb || width <= 0 || height <= 0) return;
  if (!Open()) return;
  if (!gWin.texture || gWin.texW != width || gWin.texH != height) {
    if (gWin.texture) SDL_DestroyTexture(gWin.texture);
    gWin.texture = SDL_CreateTexture(gWin.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height);
    gWin.texW = width;
    gWin.texH = height;
    if (!gWin.texture) return;
  }
  SDL_UpdateTexture(gWin.texture, nullptr, rgb, width * 3);
  SDL_RenderClear(gWin.renderer);
  SDL_RenderCopy(gWin.renderer, gWin.texture, nullptr, nullptr);
  SDL_RenderPresent(gWin.renderer);
  PLVIWindowPump();
#else
  (void)rgb;
  (void)width;
  (void)height;
#endif
}

void PLVIWindowPump(void) {
#ifdef PL_HAVE_SDL2
  if (!gWin.window) return;
  SDL_PumpEvents();
  SDL_Event e;
  // Only window events are taken here; keyboard and controller events stay queued for the pads.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) gCloseRequested.store(1);
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_SYSWMEVENT) > 0) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) gCloseRequested.store(1);
  }
#endif
}

}  // extern "C"
