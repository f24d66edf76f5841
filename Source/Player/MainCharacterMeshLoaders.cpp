// The main character's mesh-loader table (see the header).
#include "MainCharacterMeshLoaders.h"

namespace {

// Each model has its own one-costume array. The loaders below keep pointers to these arrays, not
// copies.
const CMainCharacterLoaderInfo kQuillfin[] = {{"quillfin", "quillfin"}};
const CMainCharacterLoaderInfo kHotRod[] = {{"hotrod", "hotrod"}};
const CMainCharacterLoaderInfo kTobble[] = {{"tobble", "tobble"}};
const CMainCharacterLoaderInfo kNimbrel[] = {{"nimbrel", "nimbrel"}};
const CMainCharacterLoaderInfo kRocket[] = {{"rocket", "rocket"}};
const CMainCharacterLoaderInfo kGiant[] = {{"giantnimbrel", "giantnimbrel"}};
const CMainCharacterLoaderInfo kCar[] = {{"car", "car"}};
const CMainCharacterLoaderInfo kHovercraft[] = {{"hovercraft", "hovercraft"}};
const CMainCharacterLoaderInfo kAnvil[] = {{"quillfinanvil", "quillfinanvil"}};

// The order must match the enum below, and the number beside each array must be its length.
const CMainCharacterLoader kLoaders[] = {{kQuillfin, 1}, {kHotRod, 1}, {kTobble, 1}, {kNimbrel, 1}, {kRocket, 1},
                                         {kGiant, 1},    {kCar, 1},    {kHovercraft, 1}, {kAnvil, 1}};
enum { QF, HOTROD, TOBBLE, NIMBREL, ROCKET, GIANT, CAR, HOVER, ANVIL };

}  // namespace

// Indexed by the mesh-loader value, so entries must keep their places. A model may serve several
// levels: entries 1, 5, 9 and 11 share the quillfin loader for levels 1, 4, 7 and 9.
CCharacterLoaderEntryInfo g_pxMainCharacterLoaderInfo[MAIN_CHARACTER_MESH_LOADER_COUNT] = {
    {nullptr, 0, 0},          {&kLoaders[QF], 1, 0},     {&kLoaders[HOTROD], 1, 1}, {&kLoaders[TOBBLE], 2, 0},
    {&kLoaders[NIMBREL], 3, 0}, {&kLoaders[QF], 4, 0},   {&kLoaders[TOBBLE], 5, 0}, {&kLoaders[ROCKET], 5, 1},
    {&kLoaders[GIANT], 6, 0}, {&kLoaders[QF], 7, 0},     {&kLoaders[TOBBLE], 8, 0}, {&kLoaders[QF], 9, 0},
    {&kLoaders[CAR], 9, 1},   {&kLoaders[TOBBLE], 9, 0}, {&kLoaders[ROCKET], 9, 1}, {&kLoaders[NIMBREL], 9, 0},
    {&kLoaders[HOVER], 9, 1}, {&kLoaders[ANVIL], 1, 0},  {&kLoaders[ANVIL], 4, 0},
};

// A null entry, entry 0 and a loader without costumes all give null, so callers must test the
// result. Otherwise it points into the static tables and must not be freed.
const CMainCharacterLoaderInfo* GetMeshLoaderInfo(const CCharacterLoaderEntryInfo* entry) {
  if (!entry || !entry->xLoader || entry->xLoader->nNoofCostumes <= 0) return nullptr;
  return &entry->xLoader->pxCostumes[0];
}
