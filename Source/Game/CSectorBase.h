// The game's sector: every sector of a game world. Beside the engine sector's own package it asks for a
// sound package of its own ("s_" and the sector's package name) exactly when the sector is needed, and
// it may hold a root collision node, whose tree leaves collision, its simulation objects paused, while
// the sector is not loaded.
#pragma once
#include "frRuntime/CFWorldSector.h"

class CFWorldNodeCollisionNode;

/// The room for the sound package's name.
#define SECTORBASE_AUDIO_PACKAGE_LENGTH 76

class CSectorBase : public CFWorldSector {
 public:
  CSectorBase(const char* name, CFEntityClass* entityClass, CFMode_World* world);
  ~CSectorBase() override;
  /// Returns the root's tree to collision, then the engine's load.
  int Load(_TBPackageIndex* pakIndex) override;
  /// Takes the root's tree out of collision and pauses its simulation objects, then the engine's unload.
  void Unload() override;
  /// The engine's fix-up; the first pass names the sound package, the last finds the root collision
  /// node (never in the world sector) and parks its tree until the sector loads.
  void PostLoadFixup(int passNumber) override;
  /// The sound package too, unless the world's audio packages are unlimited; then the engine's.
  void SetPackageNeeded(int needed) override;

  /// The space walk's visit: pauses the simulation object whose body the collision node carries.
  static void CollNodePauseBody(_TBCollisionSpace* space, _TBCollisionNode* node, void* context);

  CFWorldNodeCollisionNode* m_pxRootCollisionNode;
  char m_szAudioPackage[SECTORBASE_AUDIO_PACKAGE_LENGTH];

 private:
  /// Out of collision, and every simulation object under it paused.
  void ParkRootTree();
};
