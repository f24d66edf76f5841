// The world mode (its name and path, its node lookup, the attachment pool).
#include "frRuntime/CFMode_World.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFEnvironmentVars.h"
#include "frRuntime/CFWorldSector.h"

CFMode_World::CFMode_World(unsigned int flags, const char* name)
    : CFMode(name),
      bsTreeRoot(nullptr),
      currentFixupPassNumber(0),
      noofSectors(0),
      sectors(nullptr),
      worldSector(nullptr),
      currentSector(nullptr),
      dirtySectorPolls(1),
      ecNodeList(nullptr),
      currentRoom(nullptr),
      noofAttachments(FWORLD_NOOF_ATTACHMENTS),
      firstFreeAttachment(0),
      lastAttachment(-1) {
  modeFlags.isWorld = 1;
  parserWorldPtr = this;
  worldFlags.allFlags = flags;
  sectorPollFlags.allFlags = 0;
  worldName[0] = 0;
  rootPath[0] = 0;
  worldPackageAllocation = sectorPackageAllocation = EFWORLDALLOCATION_UNLIMITED;
  worldPackageGroupName[0] = sectorPackageGroupName[0] = 0;
  memset(fAttachmentInfo, 0, sizeof fAttachmentInfo);
  // Every id up to the largest count has its ring, whatever the table was sized to.
  ecNodeList = (CFWorldNode**)bkHeapCalloc(EFENTITYCLASSID_NOOF * sizeof(CFWorldNode*), 0, "File", 0, 0x2001);
  fixupTime = feGetVarInt("fixuptime", "ft", 50);
  manageLights = feGetVarInt("managelights", "ml", 2);
  renderCallbacks = feGetVarInt("rendercallbacks", "rc", 24);
}

CFMode_World::~CFMode_World() { bkHeapFree(ecNodeList); }

void CFMode_World::SetWorld(const char* world, const char* path, CFMode_World*) {
  snprintf(worldName, sizeof worldName, "%s", world ? world : "");
  if (snprintf(rootPath, sizeof rootPath, "%s", path ? path : "") >= (int)sizeof rootPath)
    bkPrintf("CFMode_World::SetWorld: root path '%s' cut to %d characters\n", path, (int)sizeof rootPath - 1);
  bkPrintf("CFMode_World::SetWorld: world '%s' path '%s'\n", worldName, rootPath);
}

CFWorldNode* CFMode_World::FindNodeByCrc(unsigned int crc, CFWorldSector** sectorPtr, int noSectors) {
  for (CFWorldNode* node = bsTreeRoot; node;) {
    if (node->crc == crc) {
      if (sectorPtr) *sectorPtr = node->sector;
      return node;
    }
    node = crc > node->crc ? node->bsChild2 : node->bsChild1;
  }
  if (!noSectors)
    for (int i = 0; i < noofSectors; ++i)
      if (sectors[i] && sectors[i]->crc == crc) return (CFWorldNode*)sectors[i];
  return nullptr;
}

void CFMode_World::ValidatePollFlags() {
  if (!dirtySectorPolls) return;
  sectorPollFlags.allFlags = 0;
  for (int i = 0; i < noofSectors; ++i) {
    if (!sectors[i]) continue;
    sectors[i]->ValidatePollFlags();
    sectorPollFlags.allFlags |= sectors[i]->pollFlags.allFlags;
  }
  dirtySectorPolls = 0;
}

TFAttachmentInfo* CFMode_World::fAllocateAttachmentInfo() {
  if (firstFreeAttachment >= noofAttachments) return nullptr;
  const int i = firstFreeAttachment;
  int next = i + 1;
  while (next < noofAttachments && (fAttachmentInfo[next].attachParent || fAttachmentInfo[next].attachCRC)) ++next;
  firstFreeAttachment = (short)next;
  if (i > lastAttachment) lastAttachment = (short)i;
  return &fAttachmentInfo[i];
}

void CFMode_World::fFreeAttachmentInfo(TFAttachmentInfo* info) {
  const int i = (int)(info - fAttachmentInfo);
  if (i < 0 || i >= noofAttachments) return;
  if (i < firstFreeAttachment) firstFreeAttachment = (short)i;
  if (i == lastAttachment) --lastAttachment;
  memset(info, 0, sizeof *info);
}

