// The character of the asteroid mini-game: a plain character whose fix-up and shutdown are the
// character's own.
#pragma once
#include "Props/CPropCharacter.h"

class CPropAsteroidCharacter : public CPropCharacter {
 public:
  ~CPropAsteroidCharacter() override {}
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
};

CFWorldNode* NodeFactory_CPropAsteroidCharacter();
