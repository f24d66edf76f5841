// Loading a world script: the header and blocks of the script, node and sector creation, the load's
// stages over several frames within a time budget, the balanced lookup tree and the wait for the
// world's packages. Every count, size and nesting read from a script is bounded: a bad script ends the
// load FAILED with a logged reason.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"
#include "bMaths/dataArray.h"
#include "feCore/CFDataResource.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSpriteBatches.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/Runtime.h"

// Each tag expands to three arguments, so a heap call or placement new that uses it passes more
// arguments than it seems to.
#define WORLD_ARRAY_TAG "File", 0, 0x2001
#define WORLD_NODE_TAG "File", 0, 0x1001

namespace {

/// The keywords of the script's top level, compared with case kept.
struct Keywords {
  // Hashed once per construction, so that each word of the script costs one hash and a few integer
  // comparisons.
  unsigned int world = bkStringCRC("world", 0);
  unsigned int sector = bkStringCRC("sector", 0);
  unsigned int globalClasses = bkStringCRC("globalclasses", 0);
  unsigned int end = bkStringCRC("end", 0);
};

/// A flag item: the lowest bit of an int.
unsigned int Flag(CFWorldFileParser* p) { return (unsigned int)p->fGetNextInt() & 1u; }

}  // namespace

// Logs the first reason only; later calls leave the status as it is and stay silent. It does not
// unwind anything, so each caller has to return or break by itself and release what it still
// holds.
void CFMode_World::fFailParse(const char* reason) {
  if (parseStatus != EFPARSESTATUS_FAILED)
    bkPrintf("CFMode_World: world '%s' failed to load: %s (line %d)\n", worldName, reason, vwtLine);
  parseStatus = EFPARSESTATUS_FAILED;
}

// Work is not interrupted: the callers ask between blocks or sectors, so a single long one can run
// past fixupTimeMS.
bool CFMode_World::fBudgetExceeded(unsigned long long startTicks) const {
  return bkTimerToMilliseconds(bkTimerDelta(startTicks, bkTimerRead())) > fixupTimeMS;
}

// --- The header and the blocks -------------------------------------------------------------------

int CFMode_World::ParseVWTHeader(const char* data, unsigned int size, unsigned int) {
  // Null data is passed on with size 0, whatever size the caller gave.
  fStartScript(data, data ? size : 0);
  // Done before any node is read, because ParseNodeList looks up its keywords by CRC.
  frRefreshNodeTypeCRCs();
  vwtVersion = fGetNextInt();
  fSkipNextToken();
  const int format = fGetNextInt();
  if (vwtVersion == FWORLD_VWT_VERSION && format == FWORLD_VWT_FORMAT) {
    fVwtMemoryEstimate = fGetNextInt();
    return 1;
  }
  char reason[96];
  frFormatName(reason, sizeof reason, "version %d format %d, not %d format %d", vwtVersion, format, FWORLD_VWT_VERSION,
           FWORLD_VWT_FORMAT);
  fFailParse(reason);
  // A bad format of the right version shows as a coloured screen; set as the context's colour, it
  // stays through the context's updates.
  if (vwtVersion == FWORLD_VWT_VERSION && displayContext)
    displayContext->SetFlipColour(0, 255, 128, displayContext->aFlip, EFCHANGETYPE_INSTANT, 0.0f);
  return 0;
}

// Returns 0 when the time is used up and 1 when reading is over, whether it succeeded or failed.
// The reader's position is kept between calls, so the next call goes on with the next top-level
// word. A word that matches no keyword is passed over.
int CFMode_World::ParseVWTData() {
  const unsigned long long start = bkTimerRead();
  const Keywords keys;
  if (parseStatus == EFPARSESTATUS_FAILED) return 1;
  for (;;) {
    // Checked only here, between blocks, since a block that was left halfway could not be resumed.
    if (fBudgetExceeded(start)) return 0;
    if (fAtEnd()) {
      fFailParse("the data ends before \"end\"");
      return 1;
    }
    char word[64];
    fGetNextToken(word, sizeof word);
    const unsigned int key = bkStringCRC(word, 0);
    if (key == keys.world) {
      ParseWorldBlock();
    } else if (key == keys.sector) {
      ParseSectorBlock();
    } else if (key == keys.globalClasses) {
      // Redefinitions of shared classes, up to a "<noentclass>" record.
      for (;;) {
        if (fAtEnd()) {
          fFailParse("the data ends inside \"globalclasses\"");
          break;
        }
        char next[64];
        // Peeked before the record is consumed: the closing "<noentclass>" is itself read as a
        // class record, and only then does the loop end.
        fPeekToken(next, 0);
        const bool last = !strcmp(next, "<noentclass>");
        // The loop has no use for the class itself, so the reference it was handed is released at
        // once.
        if (CFEntityClass* redefined = fGetNextEntityClass(1)) redefined->Release();
        if (last) break;
      }
    } else if (key == keys.end) {
      // PostScriptParse makes this sector the current one when none is set, so a script without it
      // is refused here.
      if (!worldSector) fFailParse("no sector is named \"World\"");
      return 1;
    }
    if (parseStatus == EFPARSESTATUS_FAILED) return 1;
  }
}

// The items have no names, only an order. Every value must be read even when it is not used, or
// all that follow would be taken for the wrong item.
void CFMode_World::ParseWorldBlock() {
  worldFlags.heapPoolNodes = Flag(this);
  worldFlags.poolSectorPackages = Flag(this);
  if (worldFlags.heapPoolNodes) {
    // A pool is made only when none exists, the user supplies none and the script has a size to
    // base it on.
    if (!worldFlags.userHeapPoolNodes && !vwtHeapPool && GetVWTDataSize() > 0)
      vwtHeapPool = bHeapCreatePool((unsigned int)GetVWTDataSize(), nullptr);
    // Update_ParsingScript could not activate the pool on entry, as it did not exist yet. It does
    // deactivate it on the way out, and activates it itself in later calls.
    if (vwtHeapPool) bkHeapActivatePool(vwtHeapPool);
  }
  worldFlags.individualPackages = Flag(this);
  worldFlags.languagesAsPackages = Flag(this);
  const int worldAllocation = fGetNextInt();
  const int sectorAllocation = fGetNextInt();
  // Checked as plain ints before the casts, so the enum fields never hold a value outside the
  // known range.
  if (worldAllocation < EFWORLDALLOCATION_UNLIMITED || worldAllocation > EFWORLDALLOCATION_CREATEGROUPSINGLE ||
      sectorAllocation < EFWORLDALLOCATION_UNLIMITED || sectorAllocation > EFWORLDALLOCATION_CREATEGROUPSINGLE) {
    fFailParse("an unknown package allocation");
    return;
  }
  worldPackageAllocation = (EFWorldPackageAllocation)worldAllocation;
  sectorPackageAllocation = (EFWorldPackageAllocation)sectorAllocation;
  char name[64];
  // The name is read in every case to keep the reader in step, but stored only when an existing
  // group is to be used.
  fGetNextToken(name, sizeof name);
  if (worldPackageAllocation == EFWORLDALLOCATION_USEGROUP)
    frFormatName(worldPackageGroupName, sizeof worldPackageGroupName, "%s", name);
  fGetNextToken(name, sizeof name);
  if (sectorPackageAllocation == EFWORLDALLOCATION_USEGROUP)
    frFormatName(sectorPackageGroupName, sizeof sectorPackageGroupName, "%s", name);
  noofSectorSlots = fGetNextInt();
  // The package size limits are written in kilobytes; one that is negative or too large to hold in
  // bytes is refused rather than wrapped.
  const int worldPackageKB = fGetNextInt();
  const int sectorPackageKB = fGetNextInt();
  // The largest size accepted is 2097151 KB, which is 2147482624 bytes; one more would be
  // 2147483648 and no longer fit an int.
  if (worldPackageKB < 0 || worldPackageKB > 0x7FFFFFFF / 1024 || sectorPackageKB < 0 ||
      sectorPackageKB > 0x7FFFFFFF / 1024) {
    fFailParse("a package size limit is negative or too large");
    return;
  }
  worldPackageSizeLimit = worldPackageKB * 1024;
  sectorPackageSizeLimit = sectorPackageKB * 1024;

  // The sprite block: vertices, then entries, then batches, each bounded by its count.
  const int noofSprites = fGetNextInt();
  const int noofEntries = fGetNextInt();
  const int noofBatches = fGetNextInt();
  // The limit of 1048576 also keeps the unsigned size sums below in range: that many sprites need
  // 1048576 * 6 * 32 = 201326592 bytes of vertices.
  if (noofSprites < 0 || noofEntries < 0 || noofBatches < 0 || noofSprites > 0x100000 || noofEntries > 0x100000 ||
      noofBatches > 0x100000) {
    fFailParse("a sprite count is negative or too large");
    return;
  }
  // One allocation holds all three parts. ParseSectorBlock hands out entries and batches from it
  // in script order, and refuses batches while nextFreeSpriteBatch is null.
  if (noofSprites) {
    // Each part starts on an 8-byte boundary, so the batches' pointers are aligned.
    const auto round8 = [](unsigned int n) { return (n + 7u) & ~7u; };
    // Six vertices of 32 bytes per sprite, so 3 sprites take 576 bytes, already a multiple of 8. A
    // part of 20 bytes would be rounded up to 24.
    const unsigned int vertexBytes = round8((unsigned int)noofSprites * 6u * 32u);
    const unsigned int entryBytes = round8((unsigned int)noofEntries * (unsigned int)sizeof(TFSpriteEntry));
    const unsigned int bytes = vertexBytes + entryBytes + (unsigned int)noofBatches * (unsigned int)sizeof(TFSpriteBatch);
    bkHeapFree(spriteVertices);
    spriteVertices = bkHeapCalloc(bytes, 0, WORLD_ARRAY_TAG);
    if (!spriteVertices) {
      fFailParse("no memory for the sprite block");
      return;
    }
    noofSpriteVertices = (int)(vertexBytes / sizeof(_TBPrimVertex2D));
    nextFreeSpriteEntry = (TFSpriteEntry*)((char*)spriteVertices + vertexBytes);
    // The end pointers stay fixed while the next-free pointers advance; their difference is the
    // space left, which ParseSectorBlock checks before it takes any.
    endSpriteEntries = nextFreeSpriteEntry + noofEntries;
    nextFreeSpriteBatch = (TFSpriteBatch*)((char*)spriteVertices + vertexBytes + entryBytes);
    endSpriteBatches = nextFreeSpriteBatch + noofBatches;
  }
  unitsPerMetre = fGetNextFloat();
  noofSharedVerts2D = fGetNextInt();
  noofSharedVerts3D = fGetNextInt();
  if (noofSharedVerts2D < 0 || noofSharedVerts3D < 0 || noofSharedVerts2D > 0x100000 || noofSharedVerts3D > 0x100000) {
    // Both counts are cleared so that a refused value is not left behind in the world.
    noofSharedVerts2D = noofSharedVerts3D = 0;
    fFailParse("a shared vertex count is negative or too large");
    return;
  }
  int rigLights = fGetNextInt();
  // A world used only for storage gets no lighting rig.
  if (rigLights > 0 && !worldFlags.storageOnly) {
    // A bound rig takes one pooled light source per entry.
    if (rigLights > maxActiveLights) {
      bkPrintf("CFMode_World: world '%s' asks for a lighting rig of %d lights; %d used\n", worldName, rigLights, maxActiveLights);
      rigLights = maxActiveLights;
    }
    bkHeapFree(globalLightingRig);
    // With a fade speed of 10, a light that enters at 11 is at 251 after 24 more calls and at the
    // full 256 after 25.
    globalLightingRig = CreateLightingRig(rigLights, 10);
  }
  fGetNextToken(worldAudioPackagePath, sizeof worldAudioPackagePath);
  // Two switches in a row: a first 0 means no audio group at all. Otherwise a second non-zero
  // value announces a group to create, with its count and size, and a 0 is followed by the name of
  // an existing group.
  if (!fGetNextInt()) {
    audioPackageAllocation = EFWORLDALLOCATION_UNLIMITED;
  } else if (fGetNextInt()) {
    noofAudioHeaps = fGetNextInt();
    const int audioHeapKB = fGetNextInt();
    if (audioHeapKB < 0 || audioHeapKB > 0x7FFFFFFF / 1024) {
      noofAudioHeaps = 0;
      fFailParse("an audio heap size is negative or too large");
      return;
    }
    audioHeapSizeLimit = audioHeapKB * 1024;
    audioPackageAllocation = EFWORLDALLOCATION_CREATEGROUP;
    // The group is named after the world, so "cave" gives "caveaudio".
    frFormatName(audioHeapGroupName, sizeof audioHeapGroupName, "%saudio", worldName);
    // The count indexes the six audio package slots.
    if (noofAudioHeaps < 0 || noofAudioHeaps > FWORLD_NOOF_AUDIO_PACKAGES) {
      char reason[64];
      frFormatName(reason, sizeof reason, "%d audio heaps, more than %d or negative", noofAudioHeaps, FWORLD_NOOF_AUDIO_PACKAGES);
      noofAudioHeaps = 0;
      fFailParse(reason);
      return;
    }
  } else {
    fGetNextToken(audioHeapGroupName, sizeof audioHeapGroupName);
    audioPackageAllocation = EFWORLDALLOCATION_USEGROUP;
  }

  const int noofLists = fGetNextInt();
  if (noofLists < 0) {
    fFailParse("a negative count of render-callback lists");
    return;
  }
  for (int i = 0; i < noofLists; ++i) {
    if (fAtEnd()) {
      fFailParse("the data ends inside the render-callback lists");
      return;
    }
    // Remembered to see whether the list consumed anything. If the reader did not move, the
    // remaining rounds would find the same text again, up to noofLists times.
    const unsigned char* start = vwtPos;
    // Priority and pass flag are read and dropped, to reach the entry count that fParseActionList
    // needs.
    fGetNextInt();  // priority
    fGetNextInt();  // pass flag
    const int entries = fGetNextInt();
    CFActionListEntry* list = fParseActionList(entries);
    if (vwtPos == start) {
      fFailParse("a render-callback list that is no list");
      return;
    }
    if (!list) continue;
    // A stored list belongs to the world's array; one beyond maxRenderCallbacks, or with no array
    // to take it, is freed here.
    if (renderCallbackActionLists && noofRenderCallbackActionLists < maxRenderCallbacks)
      renderCallbackActionLists[noofRenderCallbackActionLists++] = list;
    else
      frFreeActionList(&list);
  }
  bounds.xMin = fGetNextFloat(), bounds.yMin = fGetNextFloat(), bounds.zMin = fGetNextFloat();
  bounds.xMax = fGetNextFloat(), bounds.yMax = fGetNextFloat(), bounds.zMax = fGetNextFloat();

  const int count = fGetNextInt();
  if (count < 0 || count > FWORLD_MAX_SECTORS) {
    char reason[64];
    frFormatName(reason, sizeof reason, "%d sectors, more than %d or negative", count, FWORLD_MAX_SECTORS);
    fFailParse(reason);
    return;
  }
  // The array may already hold parsed sectors, and a new one in its place would lose them.
  if (sectors) {
    fFailParse("a second \"world\" block");
    return;
  }
  noofSectors = count;
  // Zero-filled, so a slot whose sector block never came is null. The later loops over the sectors
  // test for that.
  sectors = count ? (CFWorldSector**)bkHeapCalloc((unsigned int)count * sizeof(CFWorldSector*), 0, WORLD_ARRAY_TAG) : nullptr;
  if (count && !sectors) {
    noofSectors = 0;
    fFailParse("no memory for the sector array");
  }
  nextSectorIndex = 0;
}

// The default maker, used when no registered factory produces a sector.
CFWorldSector* CFMode_World::ReturnParseSector(const char* sectorName, CFEntityClass* entityClass) {
  return new (WORLD_NODE_TAG) CFWorldSector(sectorName, entityClass, this);
}

// Reads one sector: identity, flags and bounds, then sprite batches, then the node tree. The
// reference to the entity class is released on every failure before a sector exists; after that
// this function leaves it with the sector.
void CFMode_World::ParseSectorBlock() {
  char name[32];  // the sector's ident holds 31 characters
  fGetNextToken(name, sizeof name);
  CFEntityClass* entityClass = fGetNextEntityClass(1);
  if (parseStatus == EFPARSESTATUS_FAILED) {
    if (entityClass) entityClass->Release();
    return;
  }
  // Tested before anything is made, because nextSectorIndex is used below as an index into an
  // array of noofSectors slots.
  if (nextSectorIndex >= noofSectors) {
    if (entityClass) entityClass->Release();
    fFailParse("more sector blocks than the world block announced");
    return;
  }
  char className[64];
  fGetNextToken(className, sizeof className);
  // A class named in the script wins over the one of the entity class. With neither, the value is
  // 0 and the factories are not searched.
  const unsigned int classCRC = className[0] ? bkStringCRC(className, 0) : entityClass ? entityClass->runtimeCRC : 0;
  CFWorldSector* sector = nullptr;
  for (int i = 0; classCRC && i < fNoofRegisteredSectorFactories && !sector; ++i)
    if (fRegisteredSectorFactories[i].classCRC == classCRC) {
      sector = fRegisteredSectorFactories[i].sectorFactory();
      if (sector) {
        // A factory takes no arguments, so the name, entity class and world that ReturnParseSector
        // passes to the constructor are filled in by hand.
        frFormatName(sector->ident, sizeof sector->ident, "%s", name);
        sector->crc = bkStringLwrCRC(name, 0);
        sector->entityClass = entityClass;
        sector->world = this;
      }
    }
  if (!sector) sector = ReturnParseSector(name, entityClass);
  if (!sector) {
    if (entityClass) entityClass->Release();
    fFailParse("no sector could be made");
    return;
  }
  // Cleared before the script's flags are read, so bits the script does not mention start at 0.
  sector->sectorFlags.allFlags = 0;
  sector->sectorFlags.foundVisible = 1;
  // From here on the array holds the sector. The failures below return without deleting it, but
  // must delete the sprite node as long as it is not attached.
  sectors[nextSectorIndex++] = sector;
  sector->fGeneratePackageName();

  for (unsigned char& c : sector->ambientLightColour) c = (unsigned char)fGetNextInt();
  sector->sectorFlags.localAmbient = Flag(this);
  sector->sectorFlags.fogEnabled = Flag(this);
  for (unsigned char& c : sector->fogColour) c = (unsigned char)fGetNextInt();
  sector->fogNearDist = fGetNextFloat();
  sector->fogFarDist = fGetNextFloat();
  sector->fogFadeTimeSeconds = fGetNextFloat();
  sector->sectorFlags.localFog = Flag(this);
  for (unsigned char& c : sector->clearColour) c = (unsigned char)fGetNextInt();
  // Alpha is limited to 127: 200 becomes 127, while 100 stays.
  if (sector->clearColour[3] & 0x80) sector->clearColour[3] = 127;
  sector->sectorFlags.enabled = Flag(this);
  sector->sectorFlags.visible = Flag(this);
  sector->sectorFlags.packageNeeded = Flag(this);
  sector->sectorFlags.alwaysLoaded = Flag(this);
  sector->sectorFlags.alwaysVisible = Flag(this);
  sector->sectorFlags.hideWhenNotLoaded = Flag(this);
  sector->sectorFlags.pauseWhenNotLoaded = Flag(this);
  // The value 2 means "as the world does" and takes poolSectorPackages; for any other value the
  // lowest bit decides.
  const int pooled = fGetNextInt();
  sector->sectorFlags.heapPoolPackageData = pooled == 2 ? worldFlags.poolSectorPackages : (unsigned int)pooled & 1u;
  sector->sectorFlags.useReservedBlock = Flag(this);
  sector->sectorFlags.customReservedBlock = Flag(this);
  // The group number is in the script only when the flag before it is set, so it must not be read
  // otherwise.
  if (sector->sectorFlags.customReservedBlock) sector->reservedGroup = fGetNextHex8(0);
  // Compared with case kept, although the sector's crc ignores case. It has to come after the
  // flags are read, as it overrides alwaysLoaded and alwaysVisible.
  if (!strcmp(name, "World")) {
    worldSector = sector;
    sector->sectorFlags.worldSector = 1;
    sector->sectorFlags.alwaysLoaded = 1;
    sector->sectorFlags.alwaysVisible = 1;
  }
  sector->bounds.xMin = fGetNextFloat(), sector->bounds.yMin = fGetNextFloat(), sector->bounds.zMin = fGetNextFloat();
  sector->bounds.xMax = fGetNextFloat(), sector->bounds.yMax = fGetNextFloat(), sector->bounds.zMax = fGetNextFloat();

  // Sprite batches, into the world's sprite block.
  const int noofBatches = fGetNextInt();
  CFWorldNodeSpriteBatches* spriteNode = nullptr;
  if (noofBatches < 0) {
    fFailParse("a negative count of sprite batches");
    return;
  }
  if (noofBatches) {
    // Compares the count with the space left instead of adding it to the pointer, so a huge count
    // cannot form a pointer outside the block.
    if (!nextFreeSpriteBatch || noofBatches > endSpriteBatches - nextFreeSpriteBatch) {
      fFailParse("more sprite batches than the sprite block holds");
      return;
    }
    spriteNode = new (WORLD_NODE_TAG) CFWorldNodeSpriteBatches();
    if (!spriteNode) {
      fFailParse("no memory for the sprite batches");
      return;
    }
    spriteNode->noofBatches = noofBatches;
    // The sector's crc goes in where plain names pass 0, which ties the node's crc to its sector.
    spriteNode->crc = bkStringCRC("SPR", sector->crc);
    spriteNode->pollFlags.postUpdate = 1;
    spriteNode->batches = nextFreeSpriteBatch;
    for (int b = 0; b < noofBatches; ++b) {
      TFSpriteBatch* batch = nextFreeSpriteBatch++;
      batch->noofSprites = fGetNextInt();
      batch->textureCrc = fGetNextHex8(0);
      // A batch without a texture has no deploy location in the script; reading one would swallow
      // the blend mode.
      const int deploy = batch->textureCrc ? fGetNextInt() : 0;
      if (deploy < 0 || deploy >= EFDEPLOYLOCATION_NOOF) {
        // The node is not attached to the sector yet, so nobody else would free it.
        delete spriteNode;
        fFailParse("a sprite batch's deploy location is out of range");
        return;
      }
      batch->textureDeployLocation = (EFDeployLocation)deploy;
      batch->alphaBlendMode = fGetNextInt();
      // Entries are taken in order, so a batch's sprites lie side by side: if the first two
      // batches have 3 and 2 sprites, they start at entries 0 and 3 of the block.
      batch->sprites = nextFreeSpriteEntry;
      batch->texture = nullptr;
      if (batch->noofSprites < 0 || batch->noofSprites > endSpriteEntries - nextFreeSpriteEntry) {
        delete spriteNode;
        fFailParse("more sprites than the sprite block holds");
        return;
      }
      for (int s = 0; s < batch->noofSprites; ++s) {
        TFSpriteEntry* e = nextFreeSpriteEntry++;
        for (int k = 0; k < 3; ++k) e->worldPos[k] = fGetNextFloat();
        e->worldPos[3] = 1.0f;
        e->width = fGetNextFloat();
        e->height = fGetNextFloat();
        e->angleRadians = fGetNextFloat();
        e->uFlip = (unsigned char)fGetNextInt();
        e->vFlip = (unsigned char)fGetNextInt();
        e->r = (unsigned char)fGetNextInt();
        e->g = (unsigned char)fGetNextInt();
        e->b = (unsigned char)fGetNextInt();
        e->a = (unsigned char)fGetNextInt();
        e->zBias = fGetNextFloat();
        e->crc = fGetNextHex8(0);
      }
    }
  }

  const int noofNodes = fGetNextInt();
  sector->nodes = nullptr;
  if (noofNodes < 0) {
    delete spriteNode;
    fFailParse("a negative node count");
    return;
  }
  // This number only tells whether a node list follows; ParseNodeList reads the list's own count.
  if (noofNodes) {
    fNodeListDepth = 0;
    ParseNodeList(nullptr, sector, nullptr);
    const float one[4] = {1, 1, 1, 1};
    // Done once the whole tree is attached, starting from a vector of ones at the top.
    sector->fSetupNodeListWorldMatrices(sector->nodes, (float*)one);
    sector->PrioritiseConditionNodes();
  }
  // Attached after the script's nodes; from then on the sector holds the sprite node.
  if (spriteNode) {
    sector->AttachSiblingNode(spriteNode, nullptr);
    spriteNode->CalculateBounds();
  }
}

// Reads a count and then that many nodes, calling itself for the children of each. The room passed
// in is the one the nodes stand in, or null. Every way out must undo the depth increment, which is
// why failures inside the loop break instead of returning.
void CFMode_World::ParseNodeList(CFWorldNode* parentNode, CFWorldSector* sector, CFWorldNodeRoom* room) {
  // A hostile script could nest lists until the stack overflows.
  if (++fNodeListDepth > FWORLD_MAX_NODE_LIST_DEPTH) {
    char reason[64];
    frFormatName(reason, sizeof reason, "node lists nested deeper than %d levels", FWORLD_MAX_NODE_LIST_DEPTH);
    fFailParse(reason);
    --fNodeListDepth;
    return;
  }
  const int count = fGetNextInt();
  if (count < 0) fFailParse("a negative node count");
  // The status is part of the condition, so a negative count or a failure in a nested list ends
  // every level above it too.
  for (int i = 0; i < count && parseStatus != EFPARSESTATUS_FAILED; ++i) {
    if (fAtEnd()) {
      fFailParse("the data ends inside a node list");
      break;
    }
    char keyword[64], name[64], className[64], next[FWORLDFILEPARSER_DEFAULT_TOKEN];
    fGetNextToken(keyword, sizeof keyword);
    // Node keywords are hashed in lower case, so their case does not matter, unlike that of the
    // top-level words.
    const _TFNodeTypeInfo* info = frFindNodeTypeInfo(bkStringLwrCRC(keyword, 0));
    fGetNextToken(name, sizeof name);
    // Noted before the record is consumed: afterwards a null class could mean either that none was
    // named or that the named one was not obtained. Only the second sets missingEntityClass.
    fPeekToken(next, 0);
    const bool namesClass = strcmp(next, "<noentclass>") != 0;
    CFEntityClass* entityClass = fGetNextEntityClass(1);
    if (parseStatus == EFPARSESTATUS_FAILED) {
      if (entityClass) entityClass->Release();
      break;
    }
    fGetNextToken(className, sizeof className);
    const unsigned int classCRC = className[0] ? bkStringCRC(className, 0) : entityClass ? entityClass->runtimeCRC : 0;
    CFWorldNode* node = nullptr;
    // A registered factory has the first say; if there is none, or it returns null, the node is
    // made from the keyword's type and subtype.
    if (classCRC)
      if (TFNodeFactory factory = frFindNodeFactory(classCRC)) {
        node = factory();
        if (node) node->nodeClassNameCrc = classCRC;
      }
    if (!node) node = ReturnParseNode((char)info->nodeType, (char)info->subType, bkStringLwrCRC(name, 0), entityClass);
    if (!node) {
      if (entityClass) entityClass->Release();
      char reason[128];
      frFormatName(reason, sizeof reason, "no node can be made for '%s' of kind '%s'", name, keyword);
      fFailParse(reason);
      break;
    }
    if (namesClass && !entityClass) node->nodeFlags.missingEntityClass = 1;
    node->entityClass = entityClass;
    node->crc = bkStringLwrCRC(name, 0);
    // Attached before its own data is parsed, so a node whose ParseNode fails is already in the
    // sector's tree and is not lost.
    if (parentNode)
      sector->AttachChildNode(node, parentNode);
    else
      sector->AttachSiblingNode(node, nullptr);
    node->room = room;
    if (node->type != EFWORLDNODETYPE_DUMMY) node->ParseNode(this);
    if (parseStatus == EFPARSESTATUS_FAILED) break;
    // After a node's own items comes a number that tells whether a list of children follows.
    if (fGetNextInt()) {
      // Children inherit the room of their parent, except that a room node becomes the room of
      // everything below it, and its own room as well. The room variable is left alone, so the
      // node's later siblings keep the outer room.
      CFWorldNodeRoom* childRoom = room;
      if (node->type == EFWORLDNODETYPE_ROOM)
        if (CFWorldNodeRoom* asRoom = dynamic_cast<CFWorldNodeRoom*>(node)) {
          childRoom = asRoom;
          asRoom->room = asRoom;
        }
      ParseNodeList(node, sector, childRoom);
    }
  }
  --fNodeListDepth;
}

// --- The stages ----------------------------------------------------------------------------------

void CFMode_World::Update_WaitingForScript() {
  if (!vwtResource) return;
  if (vwtResource->Missing()) {
    fFailParse("the script is missing from its package");
    return;
  }
  if (vwtResource->dataPtr) {
    fixupStage = EFFIXUPSTAGE_PARSEHEADER;
    parseStatus = EFPARSESTATUS_PARSING;
    bkPrintf("CFMode_World: world '%s': PARSING\n", worldName);
  }
}

// Runs the step for the current stage and returns; a stage that is not finished leaves fixupStage
// alone and is entered again on the next call. The heap pool is active only during the call, so
// allocations made between calls do not land in it.
void CFMode_World::Update_ParsingScript() {
  if (vwtHeapPool) bkHeapActivatePool(vwtHeapPool);
  switch (fixupStage) {
    case EFFIXUPSTAGE_PARSEHEADER:
      // Resets the position that FixupSectors keeps in the world, so a new load does not start
      // from an earlier one's sector or pass.
      currentFixupPassNumber = fFirstFixupPassNumber;
      currentFixupSector = 0;
      doneRegister = 0;
      if (!vwtResource || !vwtResource->dataPtr) {
        // The script's package went before the header was read: wait while it is on its way back.
        if (!vwtResource || vwtResource->Missing()) fFailParse("the script's data is gone");
        break;
      }
      ParseVWTHeader(vwtResource->dataPtr, (unsigned int)vwtResource->dataLength, 0);
      // The stage advances even when the header was refused; ParseVWTData then stops at once on
      // the FAILED status.
      fixupStage = EFFIXUPSTAGE_PARSEDATA;
      break;
    case EFFIXUPSTAGE_PARSEDATA:
      // The reader's place is in the script's data: without it there is nothing safe to read.
      if (!vwtResource || !vwtResource->dataPtr)
        fFailParse("the script's data went while it was read");
      else if (ParseVWTData())
        fixupStage = EFFIXUPSTAGE_FREEVWT;
      break;
    case EFFIXUPSTAGE_FREEVWT: {
      char packageName[64];
      // With the path "data/" and the world "cave" this is "data/cave_vwtm".
      frFormatName(packageName, sizeof packageName, "%s%s_vwtm", packagePath, worldName);
      CFPackage* package = fePackageHandler ? fePackageHandler->GetPackageHandleByCRC(bkStringLwrCRC(packageName, 0)) : nullptr;
      // Given back: gone, or unneeded and unloaded (a world covered meanwhile gave it back itself).
      const bool givenBack = !package || (package->fGetHighestPriority() == EFPACKAGEPRIORITY_NOTNEEDED &&
                                          package->state == EFPACKAGESTATE_NOTLOADED);
      if (givenBack) {
        fixupStage = EFFIXUPSTAGE_BALANCETREE;
        BalanceBinarySearchTree();
        fixupStage = EFFIXUPSTAGE_SECTORS;
      } else if (package->fGetHighestPriority() != EFPACKAGEPRIORITY_NOTNEEDED) {
        package->flags.temporary = 1;
        // Reached only while somebody still wants the package, so the request is not repeated on
        // each call. The stage then waits until the package is unloaded.
        fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
      }
      break;
    }
    case EFFIXUPSTAGE_BALANCETREE:
      BalanceBinarySearchTree();
      fixupStage = EFFIXUPSTAGE_SECTORS;
      break;
    case EFFIXUPSTAGE_SECTORS:
      if (FixupSectors()) fixupStage = EFFIXUPSTAGE_POSTPARSE;
      break;
    case EFFIXUPSTAGE_POSTPARSE:
      PostScriptParse();
      fixupStage = EFFIXUPSTAGE_TIDYUP;
      break;
    case EFFIXUPSTAGE_TIDYUP:
      if (!worldFlags.storageOnly) {
        // Each list is made only if it is not there yet, so a repeated load keeps the ones it has.
        if (!visibleNodeList) visibleNodeList = bmDataArrayCreateWide(maxVisibleNodes, 0);
        if (!visibleSectorList) visibleSectorList = bmDataArrayCreateWide(16, 0);
        if (!prepList) prepList = (CFActorResource**)bkHeapCalloc((unsigned int)maxVisibleNodes * sizeof(CFActorResource*), 0, WORLD_ARRAY_TAG);
      }
      parseStatus = EFPARSESTATUS_LOADINGPACKAGE;
      bkPrintf("CFMode_World: world '%s': LOADINGPACKAGE\n", worldName);
      break;
  }
  if (parseStatus == EFPARSESTATUS_FAILED && fixupStage <= EFFIXUPSTAGE_PARSEDATA)
    bkPrintf("CFMode_World: world '%s': FAILED\n", worldName);
  if (vwtHeapPool) bkHeapDeactivatePool(vwtHeapPool, parseStatus == EFPARSESTATUS_LOADINGPACKAGE && !worldFlags.userHeapPoolNodes);
}

// Returns 1 when all is done and 0 when the time ran out. The pass, the sector and the register
// mark are members, so the next call resumes where this one stopped.
int CFMode_World::FixupSectors() {
  const unsigned long long start = bkTimerRead();
  while (currentFixupPassNumber <= fLastFixupPassNumber) {
    // Registration goes in front of the first pass that reaches its number: with passes 0 to 3 and
    // a register number of 2, the order is 0, 1, registration, 2, 3.
    if (!doneRegister && currentFixupPassNumber >= fRegisterFixupPassNumber) {
      for (; currentFixupSector < noofSectors;) {
        // The index moves on before the time is checked, so a resumed call does not handle the
        // same sector twice.
        RegisterResourceClients(currentFixupSector++);
        if (fBudgetExceeded(start)) return 0;
      }
      // Registration and the passes share this index, so it has to return to 0 before the pass
      // begins.
      currentFixupSector = 0;
      doneRegister = 1;
    }
    for (; currentFixupSector < noofSectors;) {
      PostLoadFixup(currentFixupPassNumber, currentFixupSector++);
      if (fBudgetExceeded(start)) return 0;
    }
    currentFixupSector = 0;
    ++currentFixupPassNumber;
  }
  // Reached when the register number lies beyond the last pass; registration then comes after all
  // of them.
  if (!doneRegister) {
    for (; currentFixupSector < noofSectors;) {
      RegisterResourceClients(currentFixupSector++);
      // Nothing is left after the last sector: the fix-up ends in this frame.
      if (currentFixupSector < noofSectors && fBudgetExceeded(start)) return 0;
    }
    doneRegister = 1;
  }
  return 1;
}

void CFMode_World::PostLoadFixup(int passNumber, int sectorNum) {
  if (sectorNum >= 0 && sectorNum < noofSectors && sectors[sectorNum]) sectors[sectorNum]->PostLoadFixup(passNumber);
}

void CFMode_World::RegisterResourceClients(int sectorNum) {
  if (sectorNum < 0 || sectorNum >= noofSectors || !sectors[sectorNum]) return;
  sectors[sectorNum]->RegisterResourceClients();
  if (sectors[sectorNum]->nodes) sectors[sectorNum]->nodes->fRegisterResourceClientsList(this);
}

// Inserts the middle node of a sorted range, then each half below it. Seven nodes go in as 3, 1,
// 0, 2, 5, 4, 6, which gives three levels. Each insertion starts at the parent just placed rather
// than at the root.
static void AddNodesToTree(CFWorldNode** nodes, CFWorldNode* node, int lowBound, int highBound) {
  if (lowBound > highBound) return;
  const int mid = lowBound + (highBound - lowBound) / 2;
  if (node) node->fAddBSTreeNode(nodes[mid]);
  AddNodesToTree(nodes, nodes[mid], lowBound, mid - 1);
  AddNodesToTree(nodes, nodes[mid], mid + 1, highBound);
}

// First builds a tree by plain insertion, walks it to get the nodes in key order, then rebuilds it
// from the middle outwards. Plain insertion alone could give a chain as long as the number of
// nodes if they came in sorted.
void CFMode_World::BalanceBinarySearchTree() {
  bsTreeRoot = nullptr;
  int n = 0;
  for (int s = 0; s < noofSectors; ++s) {
    if (!sectors[s]) continue;
    for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t) {
      CFWorldNode* head = sectors[s]->firstNodeOfType[t];
      if (!head) continue;
      CFWorldNode* node = head;
      do {
        // Old links must go before the node is inserted, or it would bring a former subtree with
        // it.
        node->bsParent = node->bsChild1 = node->bsChild2 = nullptr;
        if (!bsTreeRoot)
          bsTreeRoot = node;
        else
          bsTreeRoot->fAddBSTreeNode(node);
        ++n;
        node = node->nextOfType;
      } while (node != head);
    }
  }
  if (!n) return;
  CFWorldNode** scratch = (CFWorldNode**)bkHeapAlloc((unsigned int)n * sizeof(CFWorldNode*), WORLD_ARRAY_TAG);
  if (!scratch) {
    // The tree from the first step is still complete, only perhaps deeper, so the load goes on.
    bkPrintf("CFMode_World::BalanceBinarySearchTree: no memory to balance %d nodes; the tree stays as built\n", n);
    return;
  }
  // In order, smaller keys first, without recursion.
  int count = 0;
  CFWorldNode* node = bsTreeRoot;
  while (node->bsChild1) node = node->bsChild1;
  // The count also bounds the walk, so it cannot write past the scratch array.
  while (node && count < n) {
    scratch[count++] = node;
    if (node->bsChild2) {
      node = node->bsChild2;
      while (node->bsChild1) node = node->bsChild1;
    } else {
      // With no larger child, the next node is the first ancestor reached from its smaller side.
      // Climbing past the root gives null and ends the walk.
      CFWorldNode* up = node->bsParent;
      while (up && node == up->bsChild2) {
        node = up;
        up = up->bsParent;
      }
      node = up;
    }
  }
  // All links are cleared before the first insertion, because the sorted array now holds the order
  // and the old links would mix with the new ones.
  for (int i = 0; i < count; ++i) scratch[i]->bsParent = scratch[i]->bsChild1 = scratch[i]->bsChild2 = nullptr;
  AddNodesToTree(scratch, nullptr, 0, count - 1);
  // Must be the same middle that AddNodesToTree chose for the full range: for 4 nodes both give
  // index 1. That node was inserted under no parent, so nothing else records it as the root.
  bsTreeRoot = scratch[(count - 1) / 2];
  bkHeapFree(scratch);
}

static bool IsCreatedGroup(EFWorldPackageAllocation a) {
  return a == EFWORLDALLOCATION_CREATEGROUP || a == EFWORLDALLOCATION_CREATEGROUPSINGLE;
}

// Creates the shared vertices and block groups, then asks for the packages. The groups come first
// because a request attaches its package to a group by the hash of the group's name.
void CFMode_World::PostScriptParse() {
  if (noofSharedVerts2D > 0) sharedVerts2D.Create(BVERTTYPE_SINGLE2D, noofSharedVerts2D);
  if (noofSharedVerts3D > 0) sharedVerts3D.Create(BVERTTYPE_SINGLE, noofSharedVerts3D);
  if (fePackageHandler) {
    // A quick reload adds no groups. The flag is cleared at the end, so it holds for this one load
    // only.
    if (!worldFlags.quickReload) {
      if (IsCreatedGroup(worldPackageAllocation))
        fePackageHandler->AddReservedBlockGroup(1, worldPackageSizeLimit, worldPackageGroupName, false, false);
      if (IsCreatedGroup(sectorPackageAllocation))
        fePackageHandler->AddReservedBlockGroup(noofSectorSlots, sectorPackageSizeLimit, sectorPackageGroupName,
                                                sectorPackageAllocation == EFWORLDALLOCATION_CREATEGROUPSINGLE, false);
      if (audioPackageAllocation == EFWORLDALLOCATION_CREATEGROUP)
        fePackageHandler->AddReservedBlockGroup(noofAudioHeaps, audioHeapSizeLimit, audioHeapGroupName, false, true);
    }
    const auto request = [this](CFWorldSector* sector, bool withGroup) {
      CFPackage* package = fePackageHandler->SetPackagePriority(sector->packageName, EFPACKAGEPRIORITY_NEEDED, this, 0);
      sector->package = package;
      if (!package) return;
      package->flags.perLanguage = worldFlags.languagesAsPackages;
      if (worldFlags.poolSectorPackages) package->flags.poolMemory = 1;
      if (withGroup) {
        // The world's own sector follows the world's allocation settings; all others follow the
        // sectors' settings.
        const bool own = sector == worldSector;
        const EFWorldPackageAllocation a = own ? worldPackageAllocation : sectorPackageAllocation;
        if (a > EFWORLDALLOCATION_LIMITDEPLOY)
          package->SetReservedBlockGroup(bkStringCRC(own ? worldPackageGroupName : sectorPackageGroupName, 0));
      }
    };
    // With individual packages each sector that needs one gets its own; otherwise only the world
    // sector's package is requested.
    if (worldFlags.individualPackages) {
      for (int i = 0; i < noofSectors; ++i)
        if (sectors[i] && sectors[i]->sectorFlags.packageNeeded)
          request(sectors[i], !worldFlags.quickReload && sectors[i]->sectorFlags.useReservedBlock);
    } else if (worldSector) {
      request(worldSector, true);
    }
    if (worldAudioPackagePath[0])
      worldAudioPackage = fePackageHandler->SetPackagePriority(worldAudioPackagePath, EFPACKAGEPRIORITY_NEEDED, this, 0);
  }
  // A current sector that was already set is kept.
  if (!currentSector) SetCurrentSector(worldSector);
  fTakeCameraPosition();
  worldFlags.quickReload = 0;
}

// Returns early until every package it asks about counts as loaded, then tells the world, its
// sectors and their nodes, in that order, and sets the final status.
void CFMode_World::Update_WaitingForGlobalPackage() {
  if (fePackageHandler) {
    // A package that was not found or is empty counts as loaded here, so it does not hold up the
    // world for good.
    const int accepted = (int)(FPACKAGEFLAG_NOTFOUND | FPACKAGEFLAG_EMPTY);
    if (worldSector && !fePackageHandler->IsPackageLoaded(worldSector->packageName, accepted)) return;
    if (worldAudioPackagePath[0] && !fePackageHandler->IsPackageLoaded(worldAudioPackagePath, accepted)) return;
    // Uses the same condition as the requests in PostScriptParse; the two must agree, or the world
    // would wait for a package it never asked for.
    if (worldFlags.individualPackages)
      for (int i = 0; i < noofSectors; ++i)
        if (sectors[i] && sectors[i]->sectorFlags.packageNeeded &&
            !fePackageHandler->IsPackageLoaded(sectors[i]->packageName, accepted))
          return;
  }
  GlobalPackageLoaded();
  for (int i = 0; i < noofSectors; ++i) {
    if (!sectors[i]) continue;
    sectors[i]->GlobalPackageLoaded();
    if (sectors[i]->nodes) sectors[i]->nodes->fGlobalPackageLoadedList();
  }
  // Warnings during the parse do not stop the load, but they show in the final status.
  parseStatus = parseWarnings ? EFPARSESTATUS_DUBIOUS : EFPARSESTATUS_SUCCESS;
  bkPrintf("CFMode_World: world '%s': %s\n", worldName, parseWarnings ? "DUBIOUS" : "SUCCESS");
}
