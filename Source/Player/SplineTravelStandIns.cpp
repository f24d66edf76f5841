// STAND-INS until the spline-travel levels, the 2.5D movement and the flight land: their set-up, reset
// and release of a flying or 2.5D level and the flight steering are recorded in g_scriptCallLog and do
// nothing else; the track's forward direction is the character's own facing, flattened (no track is
// followed yet), turned about for the stick direction -1, and recorded.
// Replaced by the spline-travel and flight files of the main character.
#include "CPropMainCharacter.h"
#include "Game/ScriptCallLogStandIns.h"
#include "bMaths/quat.h"
#include "feCore/CFTransform.h"

void CPropMainCharacter::InitSplineTravelLevel() { g_scriptCallLog.Add("CPropMainCharacter::InitSplineTravelLevel()"); }

void CPropMainCharacter::ResetSplineTravelLevel(int i_bResetToStart) {
  g_scriptCallLog.Add("CPropMainCharacter::ResetSplineTravelLevel(%d)", i_bResetToStart);
}

void CPropMainCharacter::ExitSplineTravelLevel() { g_scriptCallLog.Add("CPropMainCharacter::ExitSplineTravelLevel()"); }

void CPropMainCharacter::FlightInput(int i_nRateDivisor) {
  g_scriptCallLog.Add("CPropMainCharacter::FlightInput(%d)", i_nRateDivisor);
}

void CPropMainCharacter::GetSplineForwardDirection(float* io_qDirection, int i_nForcedDirection) {
  g_scriptCallLog.Add("CPropMainCharacter::GetSplineForwardDirection(%d)", i_nForcedDirection);
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (nextTransform) bmVanillaQuatToForwardVector(forward, nextTransform->orientation);
  forward[1] = 0.0f;
  if (forward[0] == 0.0f && forward[2] == 0.0f) forward[2] = 1.0f;
  // The orientation whose forward axis runs along the facing (the turned one the other way).
  const float sign = i_nForcedDirection == -1 ? 1.0f : -1.0f;
  const float along[4] = {forward[0] * sign, 0.0f, forward[2] * sign, 1.0f};
  bmVanillaDirectionToQuat(io_qDirection, along, 0.0f);
}
