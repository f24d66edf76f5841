// Host side of the pads: the input script of headless runs, the devices in the ports, and what the
// pads were told (motors, resets, recalibrations), for tests and the host's start code.
//
// Where the pads come from:
// - An input script, when one is loaded (the "--input FILE" option, read when the pads start, or
//   PLPadSetScript from a test): it drives all four ports, in a window too.
// - Otherwise, in a window, the keyboard and SDL game controllers (port 0 is the keyboard together
//   with the first controller; ports 1 to 3 the next controllers).
// - Otherwise the pads rest: port 0 holds a standard controller with nothing pressed, ports 1 to 3
//   are empty.
//
// The input script: plain text, one line per frame or range of frames.
//
//   # A comment runs from '#' to the end of the line; blank lines are ignored.
//   FRAMES [WORD ...]
//
// FRAMES is N (that frame), N-M (N to M, both included) or N- (N to the end of the run). Frame N is
// what the pads read once N frames have been shown since the script was loaded, so frame 0 is
// every read before the first frame is shown. The WORDs, in any order and of either case, say what
// is held on those frames:
//   pad=P              the port the line drives, 0 to 3 (default 0)
//   A B X Y Z START    buttons
//   LEFT RIGHT UP DOWN the control pad
//   L R                a trigger pressed fully (its click and an analogue 255)
//   L=n R=n            a trigger's analogue reading alone, 0 to 255 (above 190 it counts as the click)
//   analogA=n analogB=n  the analogue pressure of A and B, 0 to 255
//   stick=x,y          the main stick, -128 to 127 each, y up (raw readings: the pads' clamp takes a
//                      dead zone of 15 off and holds the stick within 72, so 87 or more is full tilt)
//   cstick=x,y         the C stick, the same way (held within 59: 74 or more is full tilt)
//   device=KIND        what the port holds: standard, wavebird, receiver, gba, n64, mic, keyboard,
//                      mouse, unknown or none (when no line says: standard on port 0, none on 1-3)
//   error=KIND         the port's read fails: notready or transfer
// Frames that no line covers rest. Lines covering the same frame and port add up: every button of
// each is held, and for a value given twice the later line counts. Example:
//   0-59 START                   # START held for the first 60 frames
//   10-20 A stick=0,127 L=200    # A, the stick full up and the left trigger past its click
//   100- pad=1 device=none       # port 1 unplugged from frame 100 on
// A script with a bad line (an unknown word, a value out of range, a range that ends before it
// starts) is refused whole: each fault is reported on stderr with its line number and the pads
// keep what drove them before.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Loads a script from its text (name labels its error messages; NULL for "script"). Frames count
/// from now. 1 when loaded; 0 when refused, leaving the previous script in place.
int PLPadSetScript(const char* text, const char* name);
/// Loads a script file; 1 when loaded, 0 when it cannot be read or is refused.
int PLPadLoadScriptFile(const char* path);
/// Drops the script: the pads rest (or follow the window's keyboard and controllers).
void PLPadClearScript(void);
/// Whether a script drives the pads.
int PLPadHasScript(void);
/// The script frame that reads see now.
u32 PLPadScriptFrame(void);

/// The device a port holds where no script line names one (an SI_... answer: SI_ERROR_NO_RESPONSE
/// for an empty port, SI_ERROR_UNKNOWN for an unknown device).
void PLPadSetDevice(int port, u32 device);

/// The last motor command given to a port (PAD_MOTOR_...), and how often its motor was started.
u32 PLPadMotor(int port);
u32 PLPadMotorStarts(int port);
/// The masks of every PADReset and PADRecalibrate since the last PLPadResetHost, or'ed together,
/// and how many calls there were.
u32 PLPadResetMask(void);
u32 PLPadResetCalls(void);
u32 PLPadRecalibrateMask(void);
u32 PLPadRecalibrateCalls(void);

/// Back to the state of a fresh start: no script, default devices, motors stopped, counts cleared.
void PLPadResetHost(void);

#ifdef __cplusplus
}
#endif
