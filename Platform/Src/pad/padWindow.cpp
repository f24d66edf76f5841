// The window's input: the keyboard and SDL game controllers mapped onto the console pads. The
// window and its event pumping belong to the presenter; this file only reads the keyboard state and
// the controllers that the pumped events keep current.
//
// Keyboard (port 0): main stick W A S D or the arrow keys; C stick I J K L; control pad T F G H
// (up, left, down, right); A Space; B Left Shift; X E; Y R; Z C; L Q; R O; START Enter.
// Game controllers take ports 0 to 3 in the order they are attached (the first one shares port 0
// with the keyboard): sticks, triggers, the four face buttons as A B X Y, Start, the right shoulder
// as Z, the control pad; rumble goes to the controllers that have it.
#include <stdio.h>

#include "padInternal.h"
#include "sdk/si.h"

#ifdef PL_HAVE_SDL2
#include <SDL.h>

namespace plpad {
namespace {

struct WindowInput {
  bool started = false;
  bool controllers = false;
  SDL_GameController* pad[PAD_MAX_CONTROLLERS] = {};
  SDL_JoystickID id[PAD_MAX_CONTROLLERS] = {};
};

WindowInput& W() {
  static WindowInput w;
  return w;
}

s8 Axis(Sint16 v) { return (s8)(v >> 8); }
s8 AxisUp(Sint16 v) {
  int up = -(v >> 8);
  return (s8)(up > 127 ? 127 : up);
}
u8 Trigger(Sint16 v) { return (u8)(v <= 0 ? 0 : v >> 7); }
s8 Larger(s8 a, s8 b) { return (a < 0 ? -a : a) >= (b < 0 ? -b : b) ? a : b; }

void Attach() {
  WindowInput& w = W();
  if (!w.controllers) return;
  SDL_GameControllerUpdate();
  for (int k = 0; k < PAD_MAX_CONTROLLERS; ++k) {
    if (w.pad[k] && !SDL_GameControllerGetAttached(w.pad[k])) {
      SDL_GameControllerClose(w.pad[k]);
      w.pad[k] = nullptr;
    }
  }
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    int free = -1;
    bool open = false;
    for (int k = 0; k < PAD_MAX_CONTROLLERS; ++k) {
      if (w.pad[k] && w.id[k] == id) open = true;
      if (!w.pad[k] && free < 0) free = k;
    }
    if (open || free < 0) continue;
    w.pad[free] = SDL_GameControllerOpen(i);
    if (w.pad[free]) w.id[free] = id;
  }
}

void ReadKeyboard(PortInput* p) {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  if (!k) return;
  auto axis = [&](SDL_Scancode neg, SDL_Scancode pos) -> s8 {
    return (s8)((k[pos] ? 127 : 0) - (k[neg] ? 127 : 0));
  };
  p->stickX = axis(SDL_SCANCODE_A, SDL_SCANCODE_D);
  p->stickY = axis(SDL_SCANCODE_S, SDL_SCANCODE_W);
  if (!p->stickX) p->stickX = axis(SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT);
  if (!p->stickY) p->stickY = axis(SDL_SCANCODE_DOWN, SDL_SCANCODE_UP);
  p->substickX = axis(SDL_SCANCODE_J, SDL_SCANCODE_L);
  p->substickY = axis(SDL_SCANCODE_K, SDL_SCANCODE_I);
  struct KeyBit {
    SDL_Scancode key;
    u16 bit;
  };
  static const KeyBit kKeys[] = {
      {SDL_SCANCODE_T, PAD_BUTTON_UP},        {SDL_SCANCODE_F, PAD_BUTTON_LEFT}, {SDL_SCANCODE_G, PAD_BUTTON_DOWN},
      {SDL_SCANCODE_H, PAD_BUTTON_RIGHT},     {SDL_SCANCODE_SPACE, PAD_BUTTON_A}, {SDL_SCANCODE_LSHIFT, PAD_BUTTON_B},
      {SDL_SCANCODE_E, PAD_BUTTON_X},         {SDL_SCANCODE_R, PAD_BUTTON_Y},    {SDL_SCANCODE_C, PAD_TRIGGER_Z},
      {SDL_SCANCODE_RETURN, PAD_BUTTON_START},
  };
  for (const KeyBit& kb : kKeys)
    if (k[kb.key]) p->button |= kb.bit;
  if (k[SDL_SCANCODE_Q]) {
    p->button |= PAD_TRIGGER_L;
    p->triggerLeft = 255;
  }
  if (k[SDL_SCANCODE_O]) {
    p->button |= PAD_TRIGGER_R;
    p->triggerRight = 255;
  }
}

void ReadController(SDL_GameController* c, PortInput* p) {
  struct ButtonBit {
    SDL_GameControllerButton button;
    u16 bit;
  };
  static const ButtonBit kButtons[] = {
      {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
      {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
      {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
      {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
      {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_TRIGGER_Z},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
  };
  for (const ButtonBit& b : kButtons)
    if (SDL_GameControllerGetButton(c, b.button)) p->button |= b.bit;
  p->stickX = Larger(p->stickX, Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)));
  p->stickY = Larger(p->stickY, AxisUp(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)));
  p->substickX = Larger(p->substickX, Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX)));
  p->substickY = Larger(p->substickY, AxisUp(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY)));
  const u8 l = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  const u8 r = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  if (l > p->triggerLeft) p->triggerLeft = l;
  if (r > p->triggerRight) p->triggerRight = r;
}

}  // namespace

bool WindowInputAvailable() { return W().started; }

void WindowInputStart() {
  WindowInput& w = W();
  if (w.started) return;
  w.started = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    fprintf(stderr, "pads: no game controllers (%s); the keyboard still works\n", SDL_GetError());
    return;
  }
  w.controllers = true;
}

void WindowInputRead(PortInput ports[PAD_MAX_CONTROLLERS]) {
  WindowInput& w = W();
  Attach();
  ReadKeyboard(&ports[0]);
  for (int k = 0; k < PAD_MAX_CONTROLLERS; ++k) {
    if (!w.pad[k]) continue;
    ports[k].device = SI_GC_CONTROLLER;
    ReadController(w.pad[k], &ports[k]);
  }
}

void WindowMotor(int port, bool on) {
  WindowInput& w = W();
  if (port < 0 || port >= PAD_MAX_CONTROLLERS || !w.pad[port]) return;
  // The rumble lasts a quarter of a second unless renewed; the pads renew it on every read.
  SDL_GameControllerRumble(w.pad[port], on ? 0xFFFF : 0, on ? 0xFFFF : 0, on ? 250 : 0);
}

}  // namespace plpad

#else  // no SDL2: no window input

namespace plpad {
bool WindowInputAvailable() { return false; }
void WindowInputStart() {}
void WindowInputRead(PortInput*) {}
void WindowMotor(int, bool) {}
}  // namespace plpad

#endif
