// The console's pads: the once-a-frame read of the four ports, device probing with change events,
// the conversion of raw states onto the common scale, reads of single inputs by input ID, and the
// reset combination.
#include <stdio.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bInput/padInfo.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/timer.h"
#include "sdk/si.h"
#include "sdk/vi.h"

PADStatus padState[BINPUT_MAXPADS];
_TPadPortInfo padInfo[BINPUT_MAXPADS];
unsigned int bInputLastFlipCount = 0;
int bSoftwareResetEnabled = 1;

namespace {

// A trigger pressed past this raw reading counts as clicked.
const int kTriggerClick = 190;
// The reset combination: B, X and Start.
const u16 kResetButtons = PAD_BUTTON_B | PAD_BUTTON_X | PAD_BUTTON_START;
// Raw reaches of the clamped readings (the platform's clamp).
const int kStickReach = 72, kSubstickReach = 59, kTriggerReach = 150;
// Squaring the stick: the axis value at the circle's diagonal, and the stretch that takes it to full.
const int kStickDiagonal = 25738, kSubstickDiagonal = 24342;
const float kStickStretch = 1.2727922f, kSubstickStretch = 1.345784f;
// A digital read of an axis or analogue input: held beyond a quarter of its travel.
const int kDigitalNegative = -8190, kDigitalPositive = 8191;

int Held(u16 buttons, u16 bit) { return (buttons & bit) ? BIINPUT_FULL : 0; }

struct ProbeType {
  u32 answer;
  int type;
};
const ProbeType kProbeTypes[] = {
    {SI_GC_CONTROLLER, EBIDEVICETYPE_GCSTANDARD},   {SI_GC_RECEIVER, EBIDEVICETYPE_GCRECEIVER},
    {SI_GC_WAVEBIRD, EBIDEVICETYPE_GCWAVEBIRD},     {SI_GBA, EBIDEVICETYPE_GBA},
    {SI_N64_CONTROLLER, EBIDEVICETYPE_N64CONTROLLER}, {SI_N64_MIC, EBIDEVICETYPE_N64MIC},
    {SI_N64_KEYBOARD, EBIDEVICETYPE_N64KEYBOARD},   {SI_N64_MOUSE, EBIDEVICETYPE_N64MOUSE},
    {SI_ERROR_UNKNOWN, EBIDEVICETYPE_UNKNOWN},      {SI_ERROR_NO_RESPONSE, EBIDEVICETYPE_UNCONNECTED},
};

// The port's new device type from its probe answer; answers of no known kind keep the old one. A
// Game Boy Advance answers only now and then, so it counts as gone only after a second of silence.
int ProbedType(int port, u32 answer, unsigned long long now) {
  _TPadPortInfo& info = padInfo[port];
  for (const ProbeType& p : kProbeTypes) {
    if (p.answer != answer) continue;
    if (p.type == EBIDEVICETYPE_GBA) info.connectTime = now;
    if (p.type == EBIDEVICETYPE_UNCONNECTED && info.type == EBIDEVICETYPE_GBA &&
        bkTimerDelta(info.connectTime, now) <= bTimerFrequency) {
      return info.type;
    }
    return p.type;
  }
  return info.type;
}

void ProbeDevices() {
  for (int port = 0; port < BINPUT_MAXPADS; ++port) {
    const u32 answer = SIProbe(port);
    const int type = ProbedType(port, answer, bkTimerRead());
    if (type == padInfo[port].type) continue;
    padInfo[port].type = type;
    bInputState.padsHaveChanged = 1;
    char parm[16];
    snprintf(parm, sizeof parm, "%d %d", port, type != EBIDEVICETYPE_UNCONNECTED ? 1 : 0);
    bkGenerateEvent("_PadChange", parm, nullptr, 1);
    bkPrintf("%s\n", parm);
  }
}

void UpdateResetCombination(_TPadPortInfo& info, u16 buttons) {
  if ((buttons & kResetButtons) != kResetButtons) {
    info.iReset = BIRESET_NONE;
    return;
  }
  const unsigned long long now = bkTimerRead();
  if (info.iReset == BIRESET_NONE) {
    info.resetTime = now;
    info.iReset = BIRESET_TIMING;
  } else if (info.iReset == BIRESET_TIMING && bkTimerDelta(info.resetTime, now) > bTimerFrequency / 2) {
    info.iReset = BIRESET_REQUESTED;
  }
}

// The port record's field that a key reads (223 to 248), as a 32-bit value.
int Field(const _TPadPortInfo& info, int key) {
  const int inputs[] = {info.iLeft,     info.iRight,    info.iUp,      info.iDown,     info.iX1,
                        info.iY1,       info.iX2,       info.iY2,      info.iA,        info.iB,
                        info.iAPress,   info.iBPress,   info.iL,       info.iR,        info.iLTrigger,
                        info.iRTrigger, info.iX,        info.iY,       info.iZ,        info.iStart,
                        info.iReset,    info.type,      info.valid,    info.rumbleActive,
                        (int)(u32)(info.rumbleOffTime >> 32), (int)(u32)info.rumbleOffTime};
  return inputs[key - BIINPUT_GAMECUBE_LEFT];
}

// The raw button bit behind the keys of real buttons; 0 for the other keys.
u16 ButtonBit(int key) {
  switch (key) {
    case BIINPUT_GAMECUBE_LEFT: return PAD_BUTTON_LEFT;
    case BIINPUT_GAMECUBE_RIGHT: return PAD_BUTTON_RIGHT;
    case BIINPUT_GAMECUBE_UP: return PAD_BUTTON_UP;
    case BIINPUT_GAMECUBE_DOWN: return PAD_BUTTON_DOWN;
    case BIINPUT_GAMECUBE_A: return PAD_BUTTON_A;
    case BIINPUT_GAMECUBE_B: return PAD_BUTTON_B;
    case BIINPUT_GAMECUBE_X: return PAD_BUTTON_X;
    case BIINPUT_GAMECUBE_Y: return PAD_BUTTON_Y;
    case BIINPUT_GAMECUBE_Z: return PAD_TRIGGER_Z;
    case BIINPUT_GAMECUBE_START: return PAD_BUTTON_START;
    default: return 0;
  }
}

int Square(int value, int diagonal, float stretch) {
  if (value > diagonal) value = diagonal;
  if (value < -diagonal) value = -diagonal;
  return (int)((float)value * stretch);
}

}  // namespace

void bInitInputHAL(unsigned int) {
  PADInit();
  memset(padState, 0, sizeof padState);
  memset(padInfo, 0, sizeof padInfo);
  // One less than the flip count, so that the first read does not wait for a retrace.
  bInputLastFlipCount = bFlipCount - 1;
  bReadPhysicalInputDevices(1);
}

void bShutdownInputHAL() {}

void bReadPhysicalInputDevices(int wait) {
  if (wait) {
    if (bFlipCount == bInputLastFlipCount) {
      VIWaitForRetrace();
    } else {
      bInputLastFlipCount = bFlipCount;
    }
  }
  // Read into a buffer of our own: a port with a transfer error keeps its previous raw state too.
  PADStatus read[BINPUT_MAXPADS];
  PADRead(read);
  for (int port = 0; port < BINPUT_MAXPADS; ++port) {
    if (read[port].triggerLeft > kTriggerClick) read[port].button |= PAD_TRIGGER_L;
    if (read[port].triggerRight > kTriggerClick) read[port].button |= PAD_TRIGGER_R;
  }
  PADClamp(read);
  ProbeDevices();

  u32 resetMask = 0;
  for (int port = 0; port < BINPUT_MAXPADS; ++port) {
    switch (read[port].err) {
      case PAD_ERR_NONE:
      case PAD_ERR_TRANSFER: padInfo[port].valid = 1; break;
      case PAD_ERR_NO_CONTROLLER:
        padInfo[port].valid = 0;
        resetMask |= PAD_CHAN0_BIT >> port;
        break;
      default: padInfo[port].valid = 0; break;
    }
    if (read[port].err != PAD_ERR_TRANSFER) bPadCopy(&read[port], port);
  }
  if (resetMask) PADReset(resetMask);
}

void bPadCopy(PADStatus* padRead, int n) {
  padState[n] = *padRead;
  _TPadPortInfo& info = padInfo[n];
  const PADStatus& s = padState[n];
  info.iX1 = s.stickX * BIINPUT_FULL / kStickReach;
  info.iY1 = -(s.stickY * BIINPUT_FULL / kStickReach);
  info.iX2 = s.substickX * BIINPUT_FULL / kSubstickReach;
  info.iY2 = -(s.substickY * BIINPUT_FULL / kSubstickReach);
  const u16 b = s.button;
  info.iLeft = Held(b, PAD_BUTTON_LEFT);
  info.iRight = Held(b, PAD_BUTTON_RIGHT);
  info.iUp = Held(b, PAD_BUTTON_UP);
  info.iDown = Held(b, PAD_BUTTON_DOWN);
  info.iX = Held(b, PAD_BUTTON_X);
  info.iY = Held(b, PAD_BUTTON_Y);
  info.iZ = Held(b, PAD_TRIGGER_Z);
  info.iStart = Held(b, PAD_BUTTON_START);
  info.iLTrigger = Held(b, PAD_TRIGGER_L);
  info.iRTrigger = Held(b, PAD_TRIGGER_R);
  info.iAPress = Held(b, PAD_BUTTON_A);
  info.iBPress = Held(b, PAD_BUTTON_B);
  info.iL = s.triggerLeft * BIINPUT_FULL / kTriggerReach;
  info.iR = s.triggerRight * BIINPUT_FULL / kTriggerReach;
  info.iA = (b & PAD_BUTTON_A) ? BIINPUT_FULL : s.analogA * BIINPUT_FULL / kTriggerReach;
  info.iB = (b & PAD_BUTTON_B) ? BIINPUT_FULL : s.analogB * BIINPUT_FULL / kTriggerReach;
  if (bSoftwareResetEnabled) UpdateResetCombination(info, b);
}

int bReadInput(int inputID, int behaviour, int* valuePtr) {
  *valuePtr = 0;
  const u32 id = (u32)inputID;
  const u32 port = (id & BIINPUT_PORTMASK) >> BIINPUT_PORTSHIFT;
  const int key = (int)(id & BIINPUT_KEYMASK);
  // Port 0xF names no device; the others beyond the four ports (0xE among them, which only a
  // binding expands) read nothing either.
  if (port >= BINPUT_MAXPADS || key < BIINPUT_GAMECUBE_LEFT || key > BIINPUT_GAMECUBE_REVZ2) return 1;
  const _TPadPortInfo& info = padInfo[port];
  int value = Field(info, key);
  if (id & BIINPUT_SQUARESTICK) {
    if (key == BIINPUT_GAMECUBE_X1 || key == BIINPUT_GAMECUBE_Y1) value = Square(value, kStickDiagonal, kStickStretch);
    if (key == BIINPUT_GAMECUBE_X2 || key == BIINPUT_GAMECUBE_Y2)
      value = Square(value, kSubstickDiagonal, kSubstickStretch);
  }
  if (behaviour == BIREAD_DIGITAL) {
    const u16 bit = ButtonBit(key);
    if (bit) {
      value = Held(padState[port].button, bit);
    } else if (id & BIINPUT_INVERTED) {
      value = value < kDigitalNegative ? BIINPUT_FULL : 0;
    } else {
      value = value >= kDigitalPositive ? BIINPUT_FULL : 0;
    }
  } else if (behaviour == BIREAD_MAGNITUDE) {
    value = value < 0 ? -value : value;
  }
  u32 gain = (id & BIINPUT_GAINMASK) >> BIINPUT_GAINSHIFT;
  if (gain == 0) gain = 100;
  *valuePtr = (int)((long long)value * gain / 100);
  return 1;
}

int bResetPressed() {
  for (int port = 0; port < BINPUT_MAXPADS; ++port)
    if (padInfo[port].valid && padInfo[port].iReset == BIRESET_REQUESTED) return 1;
  return 0;
}

void bResetDebounce() {
  for (int port = 0; port < BINPUT_MAXPADS; ++port)
    if (padInfo[port].valid) padInfo[port].iReset = BIRESET_CONSUMED;
}

int bKeyValidForPlatform(int key, int) {
  // The frame values of the input blocks.
  static const int kFrames[] = {0, 1, 8, 9, 68, 69, 177, 178, 199, 200, 221, 222, 249, 270, 293, 294, 315, 316, 343};
  for (int f : kFrames)
    if (key == f) return 0;
  // Inputs that this platform lacks: mouse buttons, PC joystick, keyboard and other consoles' pads.
  static const int kMissing[][2] = {{2, 7}, {10, 67}, {70, 176}, {179, 198}, {201, 220}, {317, 342}};
  for (const auto& r : kMissing)
    if (key >= r[0] && key <= r[1]) return 0;
  return 1;
}
