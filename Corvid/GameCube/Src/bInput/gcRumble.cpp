// The rumble motors. The motor of a pad is only on or off, so an amplitude becomes a pulse: the
// motor runs for a quarter of the pulse period and rests for the whole of it, and the period
// shortens as the amplitude grows; full amplitude keeps the motor on.
#include <stdarg.h>

#include "bInput/padInfo.h"
#include "bKernel/timer.h"

namespace {

const int kFullAmplitude = 65535;
// Period ticks per step of amplitude below full: the timer's ticks per 1/786420 s.
const unsigned long long kPeriodDivisor = 786420;

void StopPad(int pad) { padInfo[pad].rumbleOffTime = 0; }

void Switch(_TPadPortInfo& info, int pad, int on) {
  PADControlMotor(pad, on ? PAD_MOTOR_RUMBLE : PAD_MOTOR_STOP);
  info.rumbleActive = on;
  info.rumbleCount = 0;
}

}  // namespace

int biFFSetParm(int devId, int parm, ...) {
  if (devId < 0 || devId >= BINPUT_MAXPADS || !padInfo[devId].valid || parm != BIFFPARM_AMPLITUDE) return 0;
  va_list ap;
  va_start(ap, parm);
  int amplitude = va_arg(ap, int);
  va_end(ap);
  if (amplitude < 0) amplitude = 0;
  if (amplitude > kFullAmplitude) amplitude = kFullAmplitude;
  _TPadPortInfo& info = padInfo[devId];
  if (amplitude == 0) {
    info.rumbleOffTime = 0;
  } else {
    info.rumbleOffTime = (unsigned long long)(kFullAmplitude - amplitude) * (bTimerFrequency / kPeriodDivisor) + 1;
  }
  return 1;
}

void biFFStop(int padId) {
  if (padId < 0) {
    for (int pad = 0; pad < BINPUT_MAXPADS; ++pad) StopPad(pad);
  } else if (padId < BINPUT_MAXPADS) {
    StopPad(padId);
  }
}

// Nothing in this system adds timed rumble effects, so there are no effect lists to clear.
void biStopRumble(int padId) { biFFStop(padId); }

void bProcessRumble() {}

void bUpdateRumble(unsigned long long lastFrameTime) {
  for (int pad = 0; pad < BINPUT_MAXPADS; ++pad) {
    _TPadPortInfo& info = padInfo[pad];
    if (info.rumbleOffTime == 0) {
      if (info.rumbleActive) Switch(info, pad, 0);
      info.rumbleCount = 0;
    } else if (info.rumbleOffTime == 1) {
      if (!info.rumbleActive) Switch(info, pad, 1);
    } else {
      info.rumbleCount += lastFrameTime;
      if (info.rumbleActive && info.rumbleCount > info.rumbleOffTime / 4) {
        Switch(info, pad, 0);
      } else if (!info.rumbleActive && info.rumbleCount > info.rumbleOffTime) {
        Switch(info, pad, 1);
      }
    }
  }
}
