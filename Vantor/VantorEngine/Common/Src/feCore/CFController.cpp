// Controllers: an input map per controller, one channel per action, and two smoothed sticks.
#include "feCore/CFController.h"

#include <math.h>
#include <string.h>

#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"

// Channels of a controller are two-way, so one channel serves a stick axis or a button.
static const int kControllerChannelType = BICHANNELTYPE_COMPOUND;
// CreateChannel adds this flag when either repeat delay is nonzero, so a caller asks for
// auto-repeat through the delays alone.
static const unsigned int kChannelAutoRepeat = 0x4;
static const int kDefaultMaxValue = 32760;
// A stick counts as deflected above this value.
static const float kStickDeadValue = 0.01f;

// An axis of -1 means unassigned, and Update passes over a stick while either of its axes is
// negative.
static void InitStick(_TFInputStick& stick) {
  stick.angle = 0.0f;
  stick.value = 0.0f;
  stick.slerp = 0.0f;
  stick.edge = 0;
  stick.xAxis = -1;
  stick.yAxis = -1;
}

// prev and next start out pointing at the object itself, a ring of one, so the unlinking in the
// destructor needs no null checks.
CFController::CFController()
    : CFFactoryClass("CFController"),
      enabled(1),
      hasFocus(1),
      prev(this),
      next(this),
      fNoofInputs(0),
      fNoofActiveInputs(0),
      fChannelMap(nullptr),
      channels(nullptr),
      descriptions(nullptr),
      padNumber(-1) {
  InitStick(leftStick);
  InitStick(rightStick);
}

CFController::~CFController() {
  Reset();
  prev->next = next;
  next->prev = prev;
  prev = next = this;
}

// Channels are made before the bindings because BindInput refuses an index that has no channel
// yet. channelDescriptions, when given, must hold nInputs entries, while bindingDescriptions ends
// at an entry whose channelIndex is -1. If the map or the channel array can't be had, the
// controller is left with no map and room for no inputs.
void CFController::CreateControllerMap(int pad, int nInputs, _TFInputChannelDesc* channelDescriptions,
                                       _TFInputBindingDesc* bindingDescriptions) {
  Reset();
  padNumber = pad;
  fNoofInputs = nInputs > 0 ? nInputs : 0;
  fChannelMap = fNoofInputs ? biCreateMap(fNoofInputs) : nullptr;
  if (fChannelMap) {
    channels = (_TBIInputChannel**)bkHeapCalloc((unsigned int)(sizeof(_TBIInputChannel*) * fNoofInputs), 0, "File",
                                                0, 0x200D);
  }
  if (!fChannelMap || !channels) {
    bkPrintf("CFController::CreateControllerMap: no map for %d inputs\n", nInputs);
    Reset();
    fNoofInputs = 0;
    return;
  }
  if (channelDescriptions)
    for (int i = 0; i < fNoofInputs; ++i) CreateChannel(&channelDescriptions[i]);
  if (bindingDescriptions)
    for (_TFInputBindingDesc* b = bindingDescriptions; b->channelIndex != -1; ++b) BindInput(b);
  // Enable and the visibility handlers switch the map at the moment of a change, so a map made
  // while disabled or out of focus has to be switched off here.
  if (!(enabled && hasFocus)) biEnableMap(fChannelMap, 0);
}

int CFController::CreateChannel(_TFInputChannelDesc* desc) {
  return CreateChannel(desc->name, desc->description, desc->flags, desc->maxValue, desc->initRepeatDelay,
                       desc->repeatDelay);
}

// Returns the new channel's index, counted from 0 in order of creation, or -1 on failure. Bindings
// and sticks refer to channels by this index.
int CFController::CreateChannel(const char* name, const char*, unsigned int flags, int maxValue, int initRepeatDelay,
                                int repeatDelay) {
  if (!fChannelMap || fNoofActiveInputs >= fNoofInputs) {
    bkPrintf("CFController::CreateChannel: no room for channel '%s' (%d of %d made)\n", name ? name : "",
             fNoofActiveInputs, fNoofInputs);
    return -1;
  }
  if (maxValue == 0) maxValue = kDefaultMaxValue;
  const int repeats = initRepeatDelay != 0 || repeatDelay != 0;
  if (repeats) flags |= kChannelAutoRepeat;
  _TBIInputChannel* channel = biCreateChannel(fChannelMap, name, kControllerChannelType, flags, maxValue, 0, 0);
  if (!channel) return -1;
  if (repeats) biSetAutoRepeatMS(channel, initRepeatDelay, repeatDelay);
  channels[fNoofActiveInputs] = channel;
  return fNoofActiveInputs++;
}

int CFController::BindInput(_TFInputBindingDesc* desc) {
  return BindInput(desc->channelIndex, desc->posInputID, desc->negInputID, desc->gain);
}

// The controller's pad goes into the port field (bits 16 on) and the gain above it (bits 21 on).
static int ControllerInputWord(int inputID, int gain, int padNumber) {
  // Input 5 with gain 2 on pad 1 gives 5 + 4194304 + 65536 = 4259845. The pad is added rather than
  // ORed, so a port already held in the input ID is moved up by the pad number. Pad -1 leaves the
  // port as it came.
  unsigned int word = (unsigned int)inputID | ((unsigned int)gain << 21);
  if (padNumber != -1) word += (unsigned int)padNumber << 16;
  return (int)word;
}

int CFController::BindInput(int channel, int posInputID, int negInputID, int gain) {
  if (channel < 0 || channel >= fNoofActiveInputs) {
    bkPrintf("CFController::BindInput: no channel %d (%d made)\n", channel, fNoofActiveInputs);
    return 0;
  }
  const int positive = ControllerInputWord(posInputID, gain, padNumber);
  // A negInputID of 0 means there is no negative side, so it is passed on as a plain 0 without
  // gain or pad.
  const int negative = negInputID ? ControllerInputWord(negInputID, gain, padNumber) : 0;
  return biBindInput(channels[channel], positive, negative);
}

void CFController::SetInputStick(EFInputStickID stick, int xAxisIndex, int yAxisIndex, float slerp) {
  if (stick != EFINPUTSTICK_LEFT && stick != EFINPUTSTICK_RIGHT) return;
  _TFInputStick& s = inputSticks[stick];
  // The axes are stored as signed char, so an index outside 0 to 127 becomes -1, which switches
  // the stick off in Update.
  s.xAxis = (signed char)(xAxisIndex >= 0 && xAxisIndex <= 127 ? xAxisIndex : -1);
  s.yAxis = (signed char)(yAxisIndex >= 0 && yAxisIndex <= 127 ? yAxisIndex : -1);
  s.slerp = slerp;
}

void CFController::Enable(int enable) {
  if (enable == enabled) return;
  enabled = enable;
  // Without focus only the wish is recorded; fGainedVisibility enables the map later if enabled is
  // still set.
  if (hasFocus && fChannelMap) biEnableMap(fChannelMap, enable);
}

// The pad number, the input limit and the stick settings survive. With the active count at 0,
// Update skips both sticks until channels exist again.
void CFController::Reset() {
  fNoofActiveInputs = 0;
  if (fChannelMap) biDeleteMap(fChannelMap);
  fChannelMap = nullptr;
  if (channels) bkHeapFree(channels);
  channels = nullptr;
}

void CFController::ForceDebounce() {
  for (int i = 0; i < fNoofActiveInputs; ++i) biForceDebounce(channels[i]);
}

void CFController::fGainedVisibility() {
  hasFocus = 1;
  if (enabled && fChannelMap) biEnableMap(fChannelMap, 1);
  ForceDebounce();
}

void CFController::fLostVisibility() {
  hasFocus = 0;
  if (enabled && fChannelMap) biEnableMap(fChannelMap, 0);
}

// The square root by one Newton step from an estimate made by halving the float's exponent.
static float StickMagnitude(float squared) {
  int bits;
  memcpy(&bits, &squared, sizeof bits);
  // For 0.25 this gives exactly 0.5; for 0.5 it gives 0.75, which the Newton step brings to about
  // 0.708. An input of 0 gives a tiny positive estimate, so the division below never divides by
  // zero.
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float estimate;
  memcpy(&estimate, &bits, sizeof estimate);
  return (estimate + squared / estimate) * 0.5f;
}

// A channel's value as a fraction of its full value.
static float ChannelFraction(const _TBIInputChannel* channel) {
  return channel->maxValue ? (float)channel->value / (float)channel->maxValue : 0.0f;
}

// Smoothing is applied per call, not per unit of time, so the response depends on how often this
// runs. With slerp 0.25 and a stick pushed fully from rest, value goes 0.25, then 0.4375, and edge
// is 1 for the first of these calls only.
void CFController::Update() {
  for (_TFInputStick& stick : inputSticks) {
    if (stick.xAxis < 0 || stick.yAxis < 0) continue;
    if (stick.xAxis >= fNoofActiveInputs || stick.yAxis >= fNoofActiveInputs) continue;
    const float x = ChannelFraction(channels[stick.xAxis]);
    const float y = ChannelFraction(channels[stick.yAxis]);
    const float m = StickMagnitude(x * x + y * y);
    float v = m * stick.slerp + (1.0f - stick.slerp) * stick.value;
    // A diagonal can have a magnitude above 1, about 1.41 with both axes full, so the blended
    // value is capped.
    if (v > 1.0f) v = 1.0f;
    if (v > kStickDeadValue) {
      stick.edge = stick.value < kStickDeadValue ? 1 : 0;
      // With both axes at 0 there is no direction, so the last angle is kept while the value dies
      // away. The argument order x, y makes angle 0 point along positive y and grow towards
      // positive x.
      if (x != 0.0f || y != 0.0f)
        stick.angle = bmVanillaAngleSlerp(stick.angle, bmVanillaAngularLimit(atan2f(x, y)), stick.slerp);
      stick.value = v;
    } else {
      // Dropping to exactly 0 lets the next deflection be recognised as an edge.
      stick.value = 0.0f;
      stick.edge = 0;
    }
  }
}
