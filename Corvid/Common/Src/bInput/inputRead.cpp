// The once-a-frame update of the input maps: each channel's value from its bindings, then its press
// edge, hold and idle counters, debounce and auto-repeat.
#include <float.h>

#include "bInput/input.h"
#include "bKernel/timer.h"

namespace {

// Reads the devices once, then walks the circular map list and updates each map that is neither
// disabled nor shut out by an exclusive one. A channel first gets a raw value from its bindings
// according to its type. The counters then turn that value into edges and hold times, and may
// blank it for debounce or auto-repeat. Results stay in the channel for callers to read.
const unsigned int kPortlessMask = ~BIINPUT_PORTMASK;

int Clamp32(long long v) {
  if (v > 0x7FFFFFFFll) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFll - 1) return (int)(-0x7FFFFFFFll - 1);
  return (int)v;
}

int Read(_TBIInputChannel* c, unsigned int id, int behaviour) {
  int v = 0;
  if (!bReadInputValue(c, (int)id, behaviour, &v)) return 0;
  return v;
}

int InputsOf(const _TBIBinding& b) {
  if (b.noofInputs < 0) return 0;
  return b.noofInputs > BIMAXBINDINGINPUTS ? BIMAXBINDINGINPUTS : b.noofInputs;
}

// Whether every modifier of the binding (positions from `first` up to noofInputs - 1) is held.
bool ModifiersHeld(_TBIInputChannel* c, const _TBIBinding& b, int first) {
  for (int i = first; i < InputsOf(b); ++i)
    if (!Read(c, b.inputID[i], BIREAD_DIGITAL)) return false;
  return true;
}

// Moves value towards target by at most step.
int Approach(int value, int target, int step) {
  // The sums are done in 64 bits, so neither negating the smallest int nor stepping past the int
  // range overflows.
  long long s = step < 0 ? -(long long)step : step;
  long long v = value;
  if (v < target) {
    v = v + s < target ? v + s : target;
  } else if (v > target) {
    v = v - s > target ? v - s : target;
  }
  return (int)v;
}

// Moves value back to 0 by step (at once when step is 0), never past it.
int FallBack(int value, int step) { return step ? Approach(value, 0, step) : 0; }

// A full input gives maxValue. The product is formed in 64 bits and clamped, since a large
// maxValue could overflow an int.
int Scale(long long input, int maxValue) { return Clamp32(input * maxValue / BIINPUT_FULL); }

// The bindings are alternatives: the first one with all its inputs held gives maxValue, and a
// binding without inputs never counts as held.
void UpdateDigital(_TBIInputChannel* c) {
  c->value = 0;
  for (int n = 0; n < c->noofBindings; ++n) {
    const _TBIBinding& b = c->bindings[n];
    const int inputs = InputsOf(b);
    bool held = inputs > 0;
    for (int i = 0; i < inputs && held; ++i) held = Read(c, b.inputID[i], BIREAD_DIGITAL) != 0;
    if (held) {
      c->value = c->maxValue;
      return;
    }
  }
}

// An inverted input negates its target; the acceleration then moves the value towards the negated
// target, so that a value kept from frame to frame never flips sign on its own.
void UpdateAnalogue(_TBIInputChannel* c) {
  int value = c->accIncSpeed ? c->value : 0;
  for (int n = 0; n < c->noofBindings; ++n) {
    const _TBIBinding& b = c->bindings[n];
    // Leaving the loop goes straight to the fall-back, so later bindings are not tried.
    if (!ModifiersHeld(c, b, 1)) break;
    const int input = Read(c, b.inputID[0], BIREAD_MAGNITUDE);
    if (!input) continue;
    int target = Scale(input, c->maxValue);
    if (b.inputID[0] & BIINPUT_INVERTED) target = -target;
    c->value = c->accIncSpeed ? Approach(value, target, c->accIncSpeed) : target;
    return;
  }
  c->value = FallBack(value, c->accDecSpeed);
}

// Inputs 0 and 1 are the two directions, so modifiers start at 2. Without accIncSpeed the value
// starts from 0 every frame, which means accDecSpeed only has an effect together with it.
void UpdateTwoWay(_TBIInputChannel* c) {
  int value = c->accIncSpeed ? c->value : 0;
  for (int n = 0; n < c->noofBindings; ++n) {
    const _TBIBinding& b = c->bindings[n];
    if (!ModifiersHeld(c, b, 2)) break;
    const unsigned int pos = b.inputID[0], neg = b.inputID[1];
    const bool hasNegative = (neg & kPortlessMask) != 0;
    long long input = Read(c, pos, BIREAD_SIGNED);
    if (hasNegative) input -= Read(c, neg, BIREAD_SIGNED);
    if (!input) continue;
    int target = Scale(input, c->maxValue);
    if (pos & BIINPUT_INVERTED) target = -target;
    if (c->accIncSpeed) {
      // Snapping drops the old value when the direction reverses. From 50 towards -100 at speed
      // 30, the value becomes -30 with the flag and 20 without it.
      if ((c->flags & BICHANNELFLAG_SNAPTOZERO) && ((target <= 0 && value > 0) || (target > 0 && value < 0))) value = 0;
      value = Approach(value, target, c->accIncSpeed);
    } else {
      value = target;
    }
    if (!hasNegative && (pos & BIINPUT_POSITIVEONLY) && value < 0) value = 0;
    c->value = value;
    return;
  }
  c->value = FallBack(value, c->accDecSpeed);
}

bool DelayPassed(unsigned long long elapsed, unsigned int delay) {
  return elapsed > 0xFFFFFFFFull || (unsigned int)elapsed >= delay;
}

// Here duration is a state, not a frame count: 0 is a new press, 1 the start delay, 3 repeating.
// The press gives edge 2 and each repeat edge 1. Between them the value is blanked, except on
// compound channels, so it shows for one frame per repeat.
void UpdateAutoRepeat(_TBIInputChannel* c, unsigned long long now) {
  const bool keepValue = c->type == BICHANNELTYPE_COMPOUND;
  switch (c->duration) {
    case 0:
      c->startTime = now;
      c->edge = 2;
      c->duration = 1;
      return;
    case 1:
    case 3: {
      const unsigned int delay = c->duration == 1 ? c->autoRepeatStartDelay : c->autoRepeatRepeatDelay;
      if (DelayPassed(bkTimerDelta(c->startTime, now), delay)) {
        c->startTime = now;
        c->edge = 1;
        c->duration = 3;
      } else {
        c->edge = 0;
        if (!keepValue) c->value = 0;
      }
      return;
    }
    default:  // 2: held from before a forced debounce
      c->value = 0;
      c->edge = 0;
      return;
  }
}

void UpdateCounters(_TBIInputChannel* c, float deltaT, unsigned long long now) {
  // While disableTime counts down, the forced 0 is handled as a release, so a hold ends and its
  // counters reset.
  if (c->disableTime > 0) {
    c->value = 0;
    c->disableTime--;
  }
  if (c->value) {
    c->durationSeconds += deltaT;
    c->idleSeconds = 0.0f;
    c->idle = 0;
    if (c->flags & BICHANNELFLAG_DEBOUNCE) {
      c->duration++;
      c->edge = c->duration == 1 ? 2 : 0;
      // Blanked only after the test above, so a held input still adds to its hold time and does
      // not count as idle.
      if (c->duration > 1) c->value = 0;
    } else if (c->flags & BICHANNELFLAG_AUTOREPEAT) {
      UpdateAutoRepeat(c, now);
    } else {
      c->duration++;
      c->edge = c->duration == 1 ? 2 : 0;
    }
  } else {
    // Holds the length of the last press for the first idle update only: after 0.5 seconds held it
    // reads 0.5, and a second idle update copies the 0 set below.
    c->previousDurationSeconds = c->durationSeconds;
    c->durationSeconds = 0.0f;
    c->edge = 0;
    c->idle++;
    c->idleSeconds += deltaT;
    c->duration = 0;
  }
}

void UpdateMap(_TBIChannelMap* map, float deltaT, unsigned long long now) {
  // Ends as the shortest idle time among the bound channels, or stays at FLT_MAX when there are
  // none.
  map->idleTime = FLT_MAX;
  for (int i = 0; i < map->maxChannels; ++i) {
    _TBIInputChannel* c = &map->channels[i];
    if (c->type == BICHANNELTYPE_UNUSED || c->noofBindings <= 0) continue;
    switch (c->type) {
      case BICHANNELTYPE_DIGITAL: UpdateDigital(c); break;
      case BICHANNELTYPE_ANALOGUE: UpdateAnalogue(c); break;
      case BICHANNELTYPE_BIANALOGUE:
      case BICHANNELTYPE_COMPOUND: UpdateTwoWay(c); break;
      default: break;
    }
    UpdateCounters(c, deltaT, now);
    if (c->idleSeconds < map->idleTime) map->idleTime = c->idleSeconds;
  }
}

// Reading clears the flag, so each pad change is reported by one call.
int TakePadsChanged() {
  const int changed = bInputState.padsHaveChanged;
  bInputState.padsHaveChanged = 0;
  return changed;
}

}  // namespace

int biReadDevices(float deltaT) {
  bReadPhysicalInputDevices(1);
  if (!bInputMapList) return TakePadsChanged();
  // One time is used for all maps, so their auto-repeat delays are measured from the same moment.
  const unsigned long long now = bkTimerRead();
  _TBIChannelMap* map = bInputMapList;
  do {
    _TBIChannelMap* next = map->next;
    const bool skipped = (map->flags & BIMAPFLAG_DISABLED) || (bExclusiveMap && map != bExclusiveMap);
    if (!skipped) UpdateMap(map, deltaT, now);
    map = next;
  } while (map != bInputMapList);
  return TakePadsChanged();
}
