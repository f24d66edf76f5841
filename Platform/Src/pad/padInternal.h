// Shared between the pad stand-in's files: the input script, the window's input and the pads'
// state of the current frame.
#pragma once
#include <string>
#include <vector>

#include "sdk/pad.h"

namespace plpad {

/// What one port holds on one frame, before the clamp.
struct PortInput {
  u16 button = 0;
  s8 stickX = 0, stickY = 0, substickX = 0, substickY = 0;
  u8 triggerLeft = 0, triggerRight = 0, analogA = 0, analogB = 0;
  u32 device = 0;  // an SI answer
  s8 err = PAD_ERR_NONE;
};

/// One line of an input script: the frames it covers, its port and what it sets.
struct ScriptLine {
  enum : u32 {
    kStick = 1u << 0,
    kSubstick = 1u << 1,
    kTriggerL = 1u << 2,
    kTriggerR = 1u << 3,
    kAnalogA = 1u << 4,
    kAnalogB = 1u << 5,
    kDevice = 1u << 6,
    kError = 1u << 7,
  };
  u32 first = 0, last = 0;  // both included
  int port = 0;
  u32 sets = 0;  // which of the values below the line gives
  PortInput in;
};

/// Parses a script; false (with each fault reported on stderr) when any line is bad.
bool ParseScript(const std::string& text, const char* name, std::vector<ScriptLine>* lines);

/// Applies every line that covers the frame to the ports, in order.
void ApplyScript(const std::vector<ScriptLine>& lines, u32 frame, PortInput ports[PAD_MAX_CONTROLLERS]);

/// The port's device where nothing else decides.
u32 DefaultDevice(int port);

/// What the ports hold at this moment: the script's frame, else the window's input, else rest.
void CurrentInput(PortInput ports[PAD_MAX_CONTROLLERS]);

// The window's keyboard and game controllers (without SDL: nothing, and Available is false).
bool WindowInputAvailable();
void WindowInputStart();
void WindowInputRead(PortInput ports[PAD_MAX_CONTROLLERS]);
void WindowMotor(int port, bool on);

}  // namespace plpad
