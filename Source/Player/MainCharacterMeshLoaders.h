// The table of the main character's mesh loaders (one entry per EPSECharacterMeshLoader value, 19 in
// all; entry 0 has no loader), and the loader info of the costume chosen. Each loader has one costume,
// its own model, so the one chosen is always the entry's first.
#pragma once

#define MAIN_CHARACTER_MESH_LOADER_COUNT 19

/// A costume's package and actor.
struct CMainCharacterLoaderInfo {
  const char* szPak;
  const char* szAsset;
};

/// A loader: its costumes (the first is the default).
struct CMainCharacterLoader {
  const CMainCharacterLoaderInfo* pxCostumes;
  int nNoofCostumes;
};

/// An entry of the table: its loader (null: none), the level it belongs to and whether it is a vehicle.
struct CCharacterLoaderEntryInfo {
  const CMainCharacterLoader* xLoader;
  int eAssociatedLevel;
  int boVehicle;
};

extern CCharacterLoaderEntryInfo g_pxMainCharacterLoaderInfo[MAIN_CHARACTER_MESH_LOADER_COUNT];

/// The loader info of the costume currently chosen for the entry; null when the entry has no loader.
const CMainCharacterLoaderInfo* GetMeshLoaderInfo(const CCharacterLoaderEntryInfo* entry);
