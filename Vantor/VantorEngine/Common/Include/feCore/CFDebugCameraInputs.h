// What the two debug cameras (CFFlyAroundCamera, CFPivotCamera) share: their eight input channels,
// the choice of which stick turns and which moves, and reading a channel of their controller.
#pragma once
#include "bInput/input.h"
#include "feCore/CFController.h"

/// The debug cameras' channels, in creation order.
enum EFDebugCameraChannel {
  EFDEBUGCAMERA_LEFTRIGHT = 0,
  EFDEBUGCAMERA_ROTATEUPDOWN = 1,
  EFDEBUGCAMERA_MOVEUPDOWN = 2,
  EFDEBUGCAMERA_FORWARDBACK = 3,
  EFDEBUGCAMERA_STRAFE = 4,
  EFDEBUGCAMERA_TURBO = 5,
  EFDEBUGCAMERA_SLOW = 6,
  EFDEBUGCAMERA_TOGGLEINPUT = 7,
  EFDEBUGCAMERA_NOOF = 8,
};

/// The eight channels, the same for both cameras (fCameraInputs; fPivotCameraInputs names the same table).
extern _TFInputChannelDesc fCameraInputs[EFDEBUGCAMERA_NOOF];

/// Remakes the controller's map for the pad with the eight channels and the bindings, disabled until
/// the camera is active.
inline void fDebugCameraBind(CFController& controller, int padId, _TFInputBindingDesc* bindings) {
  controller.Reset();
  controller.CreateControllerMap(padId, EFDEBUGCAMERA_NOOF, fCameraInputs, bindings);
  controller.Enable(0);
}

/// Counts an activation (+1) or deactivation (-1); the controller is on while the count is above 0.
inline void fDebugCameraActivate(CFController& controller, int& activeCount, int change) {
  activeCount += change;
  if (change > 0 && activeCount == 1) controller.Enable(1);
  if (change < 0 && activeCount == 0) controller.Enable(0);
}

/// Copies the settings that a replica of a debug camera takes over.
template <class T>
void fDebugCameraCopySettings(T* dest, const T* src) {
  dest->speed = src->speed;
  dest->rotateSpeed = src->rotateSpeed;
  dest->invertYAxis = src->invertYAxis;
  dest->switchSticks = src->switchSticks;
  dest->allowInput = src->allowInput;
}

/// The channel record of a controller, or NULL when it was never made.
inline _TBIInputChannel* fDebugCameraChannel(const CFController& controller, int channel) {
  if (!controller.channels || channel < 0 || channel >= controller.fNoofActiveInputs) return nullptr;
  return controller.channels[channel];
}

/// A channel's integer value; a missing channel reads 0.
inline int fDebugCameraValue(const CFController& controller, int channel) {
  const _TBIInputChannel* c = fDebugCameraChannel(controller, channel);
  return c ? c->value : 0;
}

/// The channels of the stick that turns (up/down, left/right) and of the stick that moves (forward/back,
/// sideways): with switchSticks the main stick moves and the C stick turns.
struct TFDebugCameraSticks {
  int rotateUpDown, rotateLeftRight, moveForwardBack, moveSideways;
};

inline TFDebugCameraSticks fDebugCameraSticks(const CFController& controller, int switchSticks) {
  const int rotUD = switchSticks ? EFDEBUGCAMERA_FORWARDBACK : EFDEBUGCAMERA_ROTATEUPDOWN;
  const int rotLR = switchSticks ? EFDEBUGCAMERA_STRAFE : EFDEBUGCAMERA_LEFTRIGHT;
  const int movFB = switchSticks ? EFDEBUGCAMERA_ROTATEUPDOWN : EFDEBUGCAMERA_FORWARDBACK;
  const int movSide = switchSticks ? EFDEBUGCAMERA_LEFTRIGHT : EFDEBUGCAMERA_STRAFE;
  return {fDebugCameraValue(controller, rotUD), fDebugCameraValue(controller, rotLR),
          fDebugCameraValue(controller, movFB), fDebugCameraValue(controller, movSide)};
}

/// 1 when the "ToggleInput" channel was pressed this frame (not an auto-repeat).
inline int fDebugCameraTogglePressed(const CFController& controller) {
  const _TBIInputChannel* c = fDebugCameraChannel(controller, EFDEBUGCAMERA_TOGGLEINPUT);
  return c && c->edge == 2;
}

/// An angle brought into 0..2pi by one turn up or down.
inline float fDebugCameraWrap(float angle) {
  const float twoPi = 6.2831855f;
  if (angle < 0.0f)
    angle += twoPi;
  else if (angle > twoPi)
    angle -= twoPi;
  return angle;
}
