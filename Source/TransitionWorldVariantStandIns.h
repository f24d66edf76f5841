// STAND-INS until the narrated transition worlds land: each of the four narrated variants is the
// plain transition world with the wait text shown on the fade. Replaced by their own class files.
#pragma once

#define GAME_TRANSITION_WORLD_STANDIN(name, waitText)                                                \
  class name : public CGameMode_TransitionWorld {                                                    \
   public:                                                                                            \
    name(const char* world, const char* nextWorld, EPSETransitionType type, int fromFrontEnd)         \
        : CGameMode_TransitionWorld(world, nextWorld, type, fromFrontEnd) {}                         \
    int ShowScreenFadeWaitText() override { return waitText; }                                       \
  };
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L7TransWorld, 1)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L4TransWorld, 1)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L3TransWorld, 1)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L8TransWorld, 1)
#undef GAME_TRANSITION_WORLD_STANDIN
