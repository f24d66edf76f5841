// The pads. Each read takes what the ports hold now (the input script's current frame, the window's
// keyboard and controllers, or a pad at rest), so a headless run reads the same values on every
// run. The script frame is the number of frames shown since the script was loaded: one line of the
// script per picture, however many times the pads are read while it is on screen (the disc and
// stream waits read them again), and however long it took to make.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "host/plhost.h"
#include "host/plpad.h"
#include "padInternal.h"
#include "sdk/si.h"

namespace plpad {
namespace {

struct PadHost {
  std::mutex lock;
  bool haveScript = false;
  std::vector<ScriptLine> script;
  u32 scriptBase = 0;  // frames shown when the script was loaded
  bool scriptFileTried = false;
  u32 device[PAD_MAX_CONTROLLERS] = {SI_GC_CONTROLLER, SI_ERROR_NO_RESPONSE, SI_ERROR_NO_RESPONSE,
                                     SI_ERROR_NO_RESPONSE};
  u32 motor[PAD_MAX_CONTROLLERS] = {};
  u32 motorStarts[PAD_MAX_CONTROLLERS] = {};
  u32 resetMask = 0, resetCalls = 0;
  u32 recalibrateMask = 0, recalibrateCalls = 0;
};

PadHost& Host() {
  static PadHost* h = new PadHost();
  return *h;
}

bool IsPad(u32 device) { return device == SI_GC_CONTROLLER || device == SI_GC_WAVEBIRD; }

// A dead zone of `dead` around the rest position, then the stick is held within the octagon whose
// corners lie at `reach` on the axes and at (`diagonal`, `diagonal`) between them.
void ClampStick(s8* px, s8* py, int dead, int reach, int diagonal) {
  int x = *px, y = *py;
  const int sx = x < 0 ? -1 : 1, sy = y < 0 ? -1 : 1;
  x = x * sx;
  y = y * sy;
  x = x <= dead ? 0 : x - dead;
  y = y <= dead ? 0 : y - dead;
  if (x > reach) x = reach;
  if (y > reach) y = reach;
  // The edge from (reach, 0) to (diagonal, diagonal), for the half below the diagonal:
  // diagonal * a + (reach - diagonal) * b <= reach * diagonal, with a the larger coordinate.
  const bool xLarger = x >= y;
  const int a = xLarger ? x : y, b = xLarger ? y : x;
  const int edge = diagonal * a + (reach - diagonal) * b;
  const int limit = reach * diagonal;
  if (edge > limit) {
    x = x * limit / edge;
    y = y * limit / edge;
  }
  *px = (s8)(x * sx);
  *py = (s8)(y * sy);
}

void ClampTrigger(u8* value, int dead, int top) {
  int v = *value;
  if (v <= dead) {
    v = 0;
  } else {
    if (v > top) v = top;
    v -= dead;
  }
  *value = (u8)v;
}

}  // namespace

u32 DefaultDevice(int port) { return Host().device[port]; }

void CurrentInput(PortInput ports[PAD_MAX_CONTROLLERS]) {
  PadHost& h = Host();
  for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
    ports[i] = PortInput();
    ports[i].device = h.device[i];
  }
  std::lock_guard<std::mutex> g(h.lock);
  if (h.haveScript) {
    ApplyScript(h.script, PLHostFramesShown() - h.scriptBase, ports);
  } else if (WindowInputAvailable()) {
    WindowInputRead(ports);
  }
}

}  // namespace plpad

using namespace plpad;

extern "C" {

BOOL PADInit(void) {
  PadHost& h = Host();
  for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
    if (h.motor[i] == PAD_MOTOR_RUMBLE) WindowMotor(i, false);
    h.motor[i] = PAD_MOTOR_STOP;
  }
  if (!PLHostIsHeadless()) WindowInputStart();
  // The script of the command line is read once, when the pads first start; a script that a test
  // set stays.
  if (!h.scriptFileTried) {
    h.scriptFileTried = true;
    const char* path = PLHostInputScript();
    if (path && !h.haveScript) PLPadLoadScriptFile(path);
  }
  return TRUE;
}

u32 PADRead(PADStatus* status) {
  PortInput ports[PAD_MAX_CONTROLLERS];
  CurrentInput(ports);
  u32 read = 0;
  for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
    const PortInput& p = ports[i];
    PADStatus& s = status[i];
    memset(&s, 0, sizeof s);
    s.err = IsPad(p.device) ? p.err : (s8)PAD_ERR_NO_CONTROLLER;
    if (s.err != PAD_ERR_NONE) continue;
    s.button = p.button;
    s.stickX = p.stickX;
    s.stickY = p.stickY;
    s.substickX = p.substickX;
    s.substickY = p.substickY;
    s.triggerLeft = p.triggerLeft;
    s.triggerRight = p.triggerRight;
    s.analogA = p.analogA;
    s.analogB = p.analogB;
    read |= PAD_CHAN0_BIT >> i;
    // A motor that is on keeps being told so: a host controller's rumble runs for a limited time.
    if (Host().motor[i] == PAD_MOTOR_RUMBLE) WindowMotor(i, true);
  }
  return read;
}

void PADClamp(PADStatus* status) {
  for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
    PADStatus& s = status[i];
    if (s.err != PAD_ERR_NONE) continue;
    ClampStick(&s.stickX, &s.stickY, 15, PAD_STICK_MAX, 40);
    ClampStick(&s.substickX, &s.substickY, 15, PAD_SUBSTICK_MAX, 31);
    ClampTrigger(&s.triggerLeft, 30, 30 + PAD_TRIGGER_MAX);
    ClampTrigger(&s.triggerRight, 30, 30 + PAD_TRIGGER_MAX);
    ClampTrigger(&s.analogA, 30, 30 + PAD_TRIGGER_MAX);
    ClampTrigger(&s.analogB, 30, 30 + PAD_TRIGGER_MAX);
  }
}

BOOL PADReset(u32 mask) {
  Host().resetMask |= mask;
  Host().resetCalls++;
  return TRUE;
}

BOOL PADRecalibrate(u32 mask) {
  Host().recalibrateMask |= mask;
  Host().recalibrateCalls++;
  return TRUE;
}

void PADControlMotor(s32 chan, u32 command) {
  if (chan < 0 || chan >= PAD_MAX_CONTROLLERS) return;
  PadHost& h = Host();
  const u32 was = h.motor[chan];
  h.motor[chan] = command;
  if (command == PAD_MOTOR_RUMBLE && was != PAD_MOTOR_RUMBLE) {
    h.motorStarts[chan]++;
    WindowMotor(chan, true);
  } else if (command != PAD_MOTOR_RUMBLE && was == PAD_MOTOR_RUMBLE) {
    WindowMotor(chan, false);
  }
}

// --- host controls ---

int PLPadSetScript(const char* text, const char* name) {
  std::vector<ScriptLine> lines;
  if (!ParseScript(text ? text : "", name, &lines)) return 0;
  PadHost& h = Host();
  std::lock_guard<std::mutex> g(h.lock);
  h.script.swap(lines);
  h.haveScript = true;
  h.scriptBase = PLHostFramesShown();
  return 1;
}

int PLPadLoadScriptFile(const char* path) {
  std::ifstream f(path ? path : "", std::ios::binary);
  if (!f) {
    fprintf(stderr, "input script %s: cannot be read\n", path ? path : "(none)");
    return 0;
  }
  // A script is a few lines a frame; anything this large is not one.
  const std::streamoff kMaxBytes = 64ll << 20;
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  if (size < 0 || size > kMaxBytes) {
    fprintf(stderr, "input script %s: too large (at most %lld bytes)\n", path, (long long)kMaxBytes);
    return 0;
  }
  f.seekg(0, std::ios::beg);
  std::stringstream ss;
  ss << f.rdbuf();
  return PLPadSetScript(ss.str().c_str(), path);
}

void PLPadClearScript(void) {
  PadHost& h = Host();
  std::lock_guard<std::mutex> g(h.lock);
  h.script.clear();
  h.haveScript = false;
}

int PLPadHasScript(void) { return Host().haveScript ? 1 : 0; }

u32 PLPadScriptFrame(void) { return PLHostFramesShown() - Host().scriptBase; }

void PLPadSetDevice(int port, u32 device) {
  if (port >= 0 && port < PAD_MAX_CONTROLLERS) Host().device[port] = device;
}

u32 PLPadMotor(int port) { return port >= 0 && port < PAD_MAX_CONTROLLERS ? Host().motor[port] : 0; }
u32 PLPadMotorStarts(int port) { return port >= 0 && port < PAD_MAX_CONTROLLERS ? Host().motorStarts[port] : 0; }
u32 PLPadResetMask(void) { return Host().resetMask; }
u32 PLPadResetCalls(void) { return Host().resetCalls; }
u32 PLPadRecalibrateMask(void) { return Host().recalibrateMask; }
u32 PLPadRecalibrateCalls(void) { return Host().recalibrateCalls; }

void PLPadResetHost(void) {
  PadHost& h = Host();
  for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
    if (h.motor[i] == PAD_MOTOR_RUMBLE) WindowMotor(i, false);
    h.motor[i] = PAD_MOTOR_STOP;
    h.motorStarts[i] = 0;
    h.device[i] = i == 0 ? SI_GC_CONTROLLER : SI_ERROR_NO_RESPONSE;
  }
  h.resetMask = h.resetCalls = 0;
  h.recalibrateMask = h.recalibrateCalls = 0;
  PLPadClearScript();
}

}  // extern "C"
