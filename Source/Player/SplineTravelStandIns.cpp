// STAND-INS until the spline-travel levels and the flight land: their set-up, reset and release of a
// flying or 2.5D level and the flight steering are recorded in g_scriptCallLog and do nothing else.
// Replaced by the spline-travel and flight files of the main character.
#include "CPropMainCharacter.h"
#include "Game/ScriptCallLogStandIns.h"

void CPropMainCharacter::InitSplineTravelLevel() { g_scriptCallLog.Add("CPropMainCharacter::InitSplineTravelLevel()"); }

void CPropMainCharacter::ResetSplineTravelLevel(int i_bResetToStart) {
  g_scriptCallLog.Add("CPropMainCharacter::ResetSplineTravelLevel(%d)", i_bResetToStart);
}

void CPropMainCharacter::ExitSplineTravelLevel() { g_scriptCallLog.Add("CPropMainCharacter::ExitSplineTravelLevel()"); }

void CPropMainCharacter::FlightInput(int i_nRateDivisor) {
  g_scriptCallLog.Add("CPropMainCharacter::FlightInput(%d)", i_nRateDivisor);
}
