// The orbiting debug camera.
#include "feCore/CFPivotCamera.h"

#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFDebugCameraInputs.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFSystem.h"

// Lets a pad swing a camera round a pivot point that is not stored. Input works the pivot out from
// the camera's position, angles and distance, turns and moves it there, then steps back along the
// new view and rebuilds the orientation. The angles, distance and transform carry over from one
// call to the next, so they have to agree with each other. The speed is per stick unit: a full
// reading of 32760 moves 10 units per sixtieth, 50 with turbo and 2 with slow.
static const float PIVOTCAMERA_SPEED = 0.00030525032f;         // 10 / 32760 per sixtieth
static const float PIVOTCAMERA_ROTATE_SPEED = 3.0525032e-5f;  // 1 / 32760; not used by the input
static const float PIVOTCAMERA_TURN_STEP = 0.05f;              // radians per input poll at full tilt
static const float PIVOTCAMERA_TURBO_FACTOR = 5.0f;
static const float PIVOTCAMERA_SLOW_FACTOR = 0.2f;
static const float PIVOTCAMERA_DISTANCE = 500.0f;
static const float PIVOTCAMERA_MIN_DISTANCE = 1.0f;
static const float PIVOTCAMERA_MAX_DISTANCE = 100000.0f;
static const float PIVOTCAMERA_QUARTER_TURN = 1.5708f;

// The pivot camera's channels are the fly camera's.
_TFInputChannelDesc (&fPivotCameraInputs)[EFDEBUGCAMERA_NOOF] = fCameraInputs;

// The table is passed on without a count, so the row of -1 has to stay last.
_TFInputBindingDesc fPivotCameraInputBindingsGameCube[] = {
    {EFDEBUGCAMERA_LEFTRIGHT, BIINPUT_GAMECUBE_X1, 0, 0},
    {EFDEBUGCAMERA_ROTATEUPDOWN, BIINPUT_GAMECUBE_Y1, 0, 0},
    {EFDEBUGCAMERA_MOVEUPDOWN, BIINPUT_GAMECUBE_UP, BIINPUT_GAMECUBE_DOWN, 0},
    {EFDEBUGCAMERA_FORWARDBACK, BIINPUT_GAMECUBE_Y2, 0, 0},
    {EFDEBUGCAMERA_STRAFE, BIINPUT_GAMECUBE_X2, 0, 0},
    {EFDEBUGCAMERA_TURBO, BIINPUT_GAMECUBE_R, 0, 0},
    {EFDEBUGCAMERA_SLOW, BIINPUT_GAMECUBE_L, 0, 0},
    {EFDEBUGCAMERA_TOGGLEINPUT, BIINPUT_GAMECUBE_Y, 0, 0},
    {-1, 0, 0, 0},
};

CFPivotCamera::CFPivotCamera(int vPadId)
    : CFCamera("CFPivotCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE),
      speed(PIVOTCAMERA_SPEED),
      rotateSpeed(PIVOTCAMERA_ROTATE_SPEED),
      invertXAxis(feGetVarInt("debuginvertxaxis", "dcix", 0)),
      invertYAxis(feGetVarInt("debuginvertyaxis", "dciy", 0)),
      switchSticks(feGetVarInt("debugswapsticks", "dcss", 1)),
      allowInput(1),
      distance(PIVOTCAMERA_DISTANCE),
      minDistance(PIVOTCAMERA_MIN_DISTANCE),
      maxDistance(PIVOTCAMERA_MAX_DISTANCE),
      xRot(0.0f),
      yRot(0.0f),
      zRot(0.0f),
      padId(vPadId) {
  cameraType = 2;
  SetupBindings(vPadId);
}

CFPivotCamera::~CFPivotCamera() {}

// Keeps the pad number as well as binding it, because ReplicateCamera builds its copy on the same
// pad.
void CFPivotCamera::SetupBindings(int vPadId) {
  padId = vPadId;
  fDebugCameraBind(controller, vPadId, fPivotCameraInputBindingsGameCube);
}

void CFPivotCamera::Activate() { fDebugCameraActivate(controller, activeCount, 1); }
void CFPivotCamera::Deactivate() { fDebugCameraActivate(controller, activeCount, -1); }

void CFPivotCamera::GetName(char* name) { strcpy(name, "Pivot Camera"); }

// With no dest a new camera is made and handed to the caller. A dest of another camera type fails
// the cast and comes back unchanged.
CFCamera* CFPivotCamera::ReplicateCamera(CFCamera* dest) {
  if (!dest) dest = new ("File", 0, 0x100D) CFPivotCamera(padId);
  if (CFPivotCamera* pivot = dynamic_cast<CFPivotCamera*>(dest)) fDebugCameraCopySettings(pivot, this);
  return dest;
}

// Adds (0, 0, z) turned by the camera's pitch and yaw to the position.
static void MoveAlongView(CFTransform* t, float z, float xRot, float yRot) {
  TBVector v = {0.0f, 0.0f, z, 1.0f};
  bmVanillaVectorRotateXY(v, -xRot, -yRot);
  t->position[0] += v[0];
  t->position[1] += v[1];
  t->position[2] += v[2];
}

void CFPivotCamera::Input(float) {
  // Read before the early return, so that the same button can switch input on again.
  if (fDebugCameraTogglePressed(controller)) allowInput = !allowInput;
  if (!allowInput || !transform) return;
  CFTransform* t = transform;
  const float dt = CFSystem::deltaTDebug60ths;
  const TFDebugCameraSticks sticks = fDebugCameraSticks(controller, switchSticks);

  // Out to the pivot, turn and move it there, then back by the new distance.
  MoveAlongView(t, distance, xRot, yRot);
  // Without inversion a full positive tilt lowers xRot by 0.05, while yRot, which subtracts its
  // step, rises by 0.05.
  const float kPitch = invertYAxis ? PIVOTCAMERA_TURN_STEP : -PIVOTCAMERA_TURN_STEP;
  const float kYaw = invertXAxis ? PIVOTCAMERA_TURN_STEP : -PIVOTCAMERA_TURN_STEP;
  xRot = fDebugCameraWrap(xRot + ((float)sticks.rotateUpDown / BIINPUT_FULL) * kPitch);
  yRot = fDebugCameraWrap(yRot - ((float)sticks.rotateLeftRight / BIINPUT_FULL) * kYaw);

  float m = speed * dt;
  // Turbo wins when both buttons are held.
  if (fDebugCameraValue(controller, EFDEBUGCAMERA_TURBO))
    m *= PIVOTCAMERA_TURBO_FACTOR;
  else if (fDebugCameraValue(controller, EFDEBUGCAMERA_SLOW))
    m *= PIVOTCAMERA_SLOW_FACTOR;
  t->position[1] += m * (float)fDebugCameraValue(controller, EFDEBUGCAMERA_MOVEUPDOWN);
  TBVector side = {0.0f, 0.0f, m * (float)sticks.moveSideways, 1.0f};
  // Only the yaw is applied, a quarter turn off the view, so sideways movement stays level at any
  // pitch.
  bmVanillaVectorRotateY(side, -yRot + PIVOTCAMERA_QUARTER_TURN);
  t->position[0] += side[0];
  t->position[1] += side[1];
  t->position[2] += side[2];
  distance += m * (float)sticks.moveForwardBack;
  // At least 1 unit is kept so that the camera cannot reach or pass the pivot: 3 with a step of
  // -10 gives -7, which becomes 1.
  if (distance < minDistance) distance = minDistance;
  if (distance > maxDistance) distance = maxDistance;
  // Uses the new angles; the old ones would shift the pivot with every turn.
  MoveAlongView(t, -distance, xRot, yRot);
  bmVanillaEulerToQuatYXZ(t->orientation, xRot, yRot, zRot);
  t->flags.dirtyTransform = 1;
}
