// Controller pads: four ports read together once a frame, the clamp that brings raw stick and
// trigger readings onto their usable ranges, port resets and recalibration, and the rumble motors.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PAD_MAX_CONTROLLERS 4

// Port bits of the reset and recalibration masks.
#define PAD_CHAN0_BIT 0x80000000u
#define PAD_CHAN1_BIT 0x40000000u
#define PAD_CHAN2_BIT 0x20000000u
#define PAD_CHAN3_BIT 0x10000000u

// Button bits of PADStatus.button.
#define PAD_BUTTON_LEFT 0x0001
#define PAD_BUTTON_RIGHT 0x0002
#define PAD_BUTTON_DOWN 0x0004
#define PAD_BUTTON_UP 0x0008
#define PAD_TRIGGER_Z 0x0010
#define PAD_TRIGGER_R 0x0020
#define PAD_TRIGGER_L 0x0040
#define PAD_BUTTON_A 0x0100
#define PAD_BUTTON_B 0x0200
#define PAD_BUTTON_X 0x0400
#define PAD_BUTTON_Y 0x0800
#define PAD_BUTTON_START 0x1000

// PADStatus.err of a port.
#define PAD_ERR_NONE 0
#define PAD_ERR_NO_CONTROLLER -1
#define PAD_ERR_NOT_READY -2
#define PAD_ERR_TRANSFER -3

// Motor commands.
#define PAD_MOTOR_STOP 0u
#define PAD_MOTOR_RUMBLE 1u
#define PAD_MOTOR_STOP_HARD 2u

// Reaches of the clamped readings: a stick axis within +-PAD_STICK_MAX (the C stick within
// +-PAD_SUBSTICK_MAX), a trigger and an analogue button within 0..PAD_TRIGGER_MAX.
#define PAD_STICK_MAX 72
#define PAD_SUBSTICK_MAX 59
#define PAD_TRIGGER_MAX 150

/// One port's state as read: y axes grow upwards. A port whose err is not PAD_ERR_NONE reads all
/// zeros apart from err.
typedef struct PADStatus {
  u16 button;
  s8 stickX;
  s8 stickY;
  s8 substickX;
  s8 substickY;
  u8 triggerLeft;
  u8 triggerRight;
  u8 analogA;
  u8 analogB;
  s8 err;
} PADStatus;

/// Starts the pads: motors stopped. Always TRUE.
BOOL PADInit(void);
/// Reads all four ports into status[0..3]; returns the port bits of the ports read without error.
u32 PADRead(PADStatus* status);
/// Brings the raw readings of the ports read without error onto their usable ranges: a dead zone
/// around the rest position, sticks held within an octagon, triggers and analogue buttons within
/// 0..PAD_TRIGGER_MAX.
void PADClamp(PADStatus* status);
/// Resets the ports in the mask (port bits above); TRUE.
BOOL PADReset(u32 mask);
/// Recalibrates the ports in the mask; TRUE.
BOOL PADRecalibrate(u32 mask);
/// Starts or stops the rumble motor of port chan (PAD_MOTOR_...); other ports are ignored.
void PADControlMotor(s32 chan, u32 command);

#ifdef __cplusplus
}
#endif
