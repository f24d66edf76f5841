// The console back-end of the pads: each port's raw state as the platform read it and its inputs
// converted to the common scale, with the port's device, rumble and reset-combination state.
#pragma once
#include "bInput/input.h"
#include "sdk/pad.h"

#define BINPUT_MAXPADS 4

/// iReset states.
#define BIRESET_NONE 0
#define BIRESET_TIMING 1
#define BIRESET_CONSUMED 2
#define BIRESET_REQUESTED 32760

/// One port. The inputs from iLeft to iStart are read by the keys BIINPUT_GAMECUBE_LEFT (223) to
/// BIINPUT_GAMECUBE_START (242) in field order; the keys 243 to 248 read iReset, type, valid,
/// rumbleActive and the high and low halves of rumbleOffTime.
struct _TPadPortInfo {
  int iLeft, iRight, iUp, iDown;  // the control pad
  int iX1, iY1;                   // the main stick (y up is negative)
  int iX2, iY2;                   // the C stick
  int iA, iB;                     // analogue A and B (32760 while pressed)
  int iAPress, iBPress;
  int iL, iR;                     // analogue triggers
  int iLTrigger, iRTrigger;       // the triggers' clicks
  int iX, iY, iZ, iStart;
  int iReset;  // BIRESET_...
  int type;    // EBIDeviceType
  int valid;   // 1 when the last read of the port succeeded
  int rumbleActive;
  unsigned long long rumbleOffTime;  // pulse period in ticks; 0 motor off, 1 on without pulsing
  unsigned long long rumbleCount;    // ticks since the motor last switched
  unsigned long long resetTime;      // when the reset combination was first seen held
  unsigned long long connectTime;    // when a Game Boy Advance was last seen in the port
};

extern PADStatus padState[BINPUT_MAXPADS];
extern _TPadPortInfo padInfo[BINPUT_MAXPADS];
/// The display's flip count at the last waiting read of the pads.
extern unsigned int bInputLastFlipCount;

/// Starts the pads, clears the port records and reads the devices once.
void bInitInputHAL(unsigned int flags);
void bShutdownInputHAL();
/// Converts one port's raw state into its record (and keeps the raw state in padState).
void bPadCopy(PADStatus* padRead, int n);
