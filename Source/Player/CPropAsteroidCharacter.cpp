/*
 * Hands each load fix-up pass and shutdown pass straight to CPropCharacter, pass number unchanged.
 */
#include "CPropAsteroidCharacter.h"

void CPropAsteroidCharacter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

void CPropAsteroidCharacter::PreShutdown(int i_nShutdownPass) { CPropCharacter::PreShutdown(i_nShutdownPass); }
