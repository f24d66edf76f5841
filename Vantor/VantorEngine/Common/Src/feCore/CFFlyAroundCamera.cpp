// The free-flying debug camera.
#include "feCore/CFFlyAroundCamera.h"

#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFDebugCameraInputs.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFSystem.h"

// Flies a camera by hand from a game pad. On each call Input reads the sticks, brings its own
// Euler angles into line with the transform's quaternion, turns the camera, then moves it along
// the new heading. It writes straight into the transform. The angles are kept between calls and
// the quaternion is rebuilt from them, so they are the state to preserve when changing how the
// camera turns. Activate and Deactivate apply +1 and -1 through one helper, working on the same
// activeCount.
static const float FLYCAMERA_SPEED = 0.00015262516f;        // 5 / 32760 per sixtieth
static const float FLYCAMERA_ROTATE_SPEED = 9.15751e-6f;    // 0.3 / 32760 per sixtieth
static const float FLYCAMERA_PITCH_LIMIT = 1.5607964f;      // a hundredth short of a right angle
static const float FLYCAMERA_TURBO_BASE = 25.0f;
static const float FLYCAMERA_TURBO_PER_SECOND = 30.0f;
static const float FLYCAMERA_NORMAL_FACTOR = 5.0f;
// Below this the camera's orientation is taken to have been turned from outside.
static const float FLYCAMERA_SAME_ORIENTATION = 0.999f;

_TFInputChannelDesc fCameraInputs[EFDEBUGCAMERA_NOOF] = {
    {"LeftRight", "Rotate Camera Left/Right", 0x4, 0, 0, 0},
    {"RotateUpDown", "Rotate Camera Up/Down", 0x4, 0, 0, 0},
    {"MoveUpDown", "Move camera Up/Down", 0x4, 0, 0, 0},
    {"ForwardBack", "Move camera Forward/Back", 0x4, 0, 0, 0},
    {"Strafe", "Move camera Left/Right", 0x4, 0, 0, 0},
    {"Turbo", "Turbo Modifier", 0x4, 0, 0, 0},
    {"Slow", "Slow Movement Modifier", 0x4, 0, 0, 0},
    {"ToggleInput", "Toggle Camera Inputs", 0x4, 0, 0, 0},
};

// The row with channel -1 ends the table. SetupBindings passes no count, so the table has to keep
// that row last.
_TFInputBindingDesc fCameraInputBindingsGameCube[] = {
    {EFDEBUGCAMERA_LEFTRIGHT, BIINPUT_GAMECUBE_X1, 0, 20},
    {EFDEBUGCAMERA_ROTATEUPDOWN, BIINPUT_GAMECUBE_Y1, 0, 20},
    {EFDEBUGCAMERA_MOVEUPDOWN, BIINPUT_GAMECUBE_UP, BIINPUT_GAMECUBE_DOWN, 0},
    {EFDEBUGCAMERA_FORWARDBACK, BIINPUT_GAMECUBE_Y2, 0, 20},
    {EFDEBUGCAMERA_STRAFE, BIINPUT_GAMECUBE_X2, 0, 20},
    {EFDEBUGCAMERA_TURBO, BIINPUT_GAMECUBE_R, 0, 0},
    {EFDEBUGCAMERA_SLOW, BIINPUT_GAMECUBE_L, 0, 0},
    {EFDEBUGCAMERA_TOGGLEINPUT, BIINPUT_GAMECUBE_Y, 0, 0},
    {-1, 0, 0, 0},
};

// The two environment variables are read once here, so changing them later does not affect a
// camera that already exists.
CFFlyAroundCamera::CFFlyAroundCamera(int vPadId)
    : CFCamera("CFFlyAroundCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE),
      xRot(0.0f),
      yRot(0.0f),
      zRot(0.0f),
      speed(FLYCAMERA_SPEED),
      rotateSpeed(FLYCAMERA_ROTATE_SPEED),
      invertYAxis(feGetVarInt("debuginvertyaxis", "dciy", 0)),
      switchSticks(feGetVarInt("debugswapsticks", "dcss", 1)),
      allowInput(1),
      padId(vPadId) {
  cameraType = 1;
  SetupBindings(vPadId);
}

CFFlyAroundCamera::~CFFlyAroundCamera() {}

void CFFlyAroundCamera::SetupBindings(int vPadId) {
  padId = vPadId;
  fDebugCameraBind(controller, vPadId, fCameraInputBindingsGameCube);
}

void CFFlyAroundCamera::Activate() { fDebugCameraActivate(controller, activeCount, 1); }
void CFFlyAroundCamera::Deactivate() { fDebugCameraActivate(controller, activeCount, -1); }

// The caller's buffer needs room for 12 bytes: eleven characters and the terminator.
void CFFlyAroundCamera::GetName(char* name) { strcpy(name, "Free Camera"); }

CFCamera* CFFlyAroundCamera::ReplicateCamera(CFCamera* dest) {
  if (!dest) dest = new ("File", 0, 0x100D) CFFlyAroundCamera(padId);
  // A dest of another camera class makes the cast give null, so it is returned with no settings
  // copied.
  if (CFFlyAroundCamera* fly = dynamic_cast<CFFlyAroundCamera*>(dest)) fDebugCameraCopySettings(fly, this);
  return dest;
}

void CFFlyAroundCamera::Input(float) {
  // Tested before allowInput, or the button that turned input off could not turn it on again.
  if (fDebugCameraTogglePressed(controller)) allowInput = !allowInput;
  if (!allowInput || !transform) return;
  CFTransform* t = transform;
  const float dt = CFSystem::deltaTDebug60ths;
  const TFDebugCameraSticks sticks = fDebugCameraSticks(controller, switchSticks);

  TBQuaternion ours;
  bmVanillaEulerToQuatYXZ(ours, xRot, yRot, zRot);
  const float dot = ours[0] * t->orientation[0] + ours[1] * t->orientation[1] + ours[2] * t->orientation[2] +
                    ours[3] * t->orientation[3];
  // For unit quaternions the dot is the cosine of half the angle between them, so 0.999 allows
  // about 5 degrees. Beyond that the angles are read back from the transform; without this the
  // camera would snap back to its old heading.
  if (dot < FLYCAMERA_SAME_ORIENTATION) bmVanillaQuatToEulerYXZ(t->orientation, &xRot, &yRot, &zRot);

  float r = rotateSpeed * dt;
  if (!invertYAxis) r = -r;
  xRot += r * (float)sticks.rotateUpDown;
  // At a full right angle yaw and roll turn about the same axis, and the angles could no longer be
  // read back uniquely from the quaternion.
  if (xRot > FLYCAMERA_PITCH_LIMIT) xRot = FLYCAMERA_PITCH_LIMIT;
  if (xRot < -FLYCAMERA_PITCH_LIMIT) xRot = -FLYCAMERA_PITCH_LIMIT;
  yRot = fDebugCameraWrap(yRot - rotateSpeed * dt * (float)sticks.rotateLeftRight);
  bmVanillaEulerToQuatYXZ(t->orientation, xRot, yRot, zRot);

  float m = speed * dt;
  // Turbo wins over slow, and its factor replaces the normal one. Held for 2 seconds it gives 25 +
  // 30 * 2 = 85, against 5 normally and 1 with slow.
  const _TBIInputChannel* turbo = fDebugCameraChannel(controller, EFDEBUGCAMERA_TURBO);
  if (turbo && turbo->value)
    m *= FLYCAMERA_TURBO_BASE + FLYCAMERA_TURBO_PER_SECOND * turbo->durationSeconds;
  else if (!fDebugCameraValue(controller, EFDEBUGCAMERA_SLOW))
    m *= FLYCAMERA_NORMAL_FACTOR;
  TBVector step = {m * (float)sticks.moveSideways, m * (float)fDebugCameraValue(controller, EFDEBUGCAMERA_MOVEUPDOWN),
                   -m * (float)sticks.moveForwardBack, 1.0f};
  // The step is built along the camera's own axes and turned by pitch and yaw; roll does not bend
  // the path.
  bmVanillaVectorRotateXY(step, -xRot, -yRot);
  t->position[0] += step[0];
  t->position[1] += step[1];
  t->position[2] += step[2];
  t->flags.dirtyTransform = 1;
}
