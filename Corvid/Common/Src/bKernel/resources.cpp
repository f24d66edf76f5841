// The resource registry: the type table, the tree of registered resources, creation of a package's
// resources, deletion and lookup.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "bCollision/collMesh.h"
#include "bCollision/simulationData.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/modules.h"
#include "bKernel/resource.h"
#include "bKernel/stringTable.h"
#include "bSound/lipSync.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"

// --- the type table ---------------------------------------------------------------------------------

static constexpr u32 TagOf(const char (&t)[5]) {
  // The first character lands in the top byte, so "TEXR" becomes 0x54455852. Each character goes
  // through u8 first, because a negative char would otherwise spread its sign over the higher
  // bytes.
  return ((u32)(u8)t[0] << 24) | ((u32)(u8)t[1] << 16) | ((u32)(u8)t[2] << 8) | (u32)(u8)t[3];
}

// The position in this table is the type number. The load and delete tables below use the same
// positions, and bit t of a type mask selects entry t, so a type must be added at one position in
// all of them. Tags have four characters, hence the space in "SET ".
u32 resourceTypeTag[BNOOFRESTYPES] = {
    TagOf("TEXR"), TagOf("ACTR"), TagOf("SAMP"), TagOf("FONT"), TagOf("STAB"), TagOf("SPLA"), TagOf("SET "),
    TagOf("CMES"), TagOf("ASTR"), TagOf("LIPS"), TagOf("FMSH"), TagOf("FWRL"), TagOf("SBNK"), TagOf("SPAT"),
    TagOf("LTMX"), TagOf("SIMD"), TagOf("SUBT"), TagOf("MTRL"), TagOf("BLDR"), TagOf("VSHR"), TagOf("PSHR")};

// The adapters from here on give typed loaders and deleters the signatures of the two tables. A
// failed load is tested first so that it stays null.
static _TBResourceInfo* bLoadStringTableResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBStringTable* table = bLoadStringTableByCRC(pak, crc);
  return table ? &table->resInfo : nullptr;
}
// The cast back from the header to the whole structure needs resInfo to be the structure's first
// member; the other deleting adapters rely on the same layout.
static void bDeleteStringTableResource(_TBResourceInfo* resource) { bDeleteStringTable((_TBStringTable*)resource); }
static _TBResourceInfo* bLoadSampleResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBSample* sample = bLoadSampleByCRC(pak, crc);
  return sample ? &sample->resInfo : nullptr;
}
static void bDeleteSampleResource(_TBResourceInfo* resource) { bDeleteSample((_TBSample*)resource); }
static _TBResourceInfo* bLoadLipSyncResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBLipSync* lipSync = bLoadLipSyncByCRC(pak, crc);
  return lipSync ? &lipSync->resInfo : nullptr;
}
static void bDeleteLipSyncResource(_TBResourceInfo* resource) { bDeleteLipSync((_TBLipSync*)resource); }
static _TBResourceInfo* bLoadSoundBankResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBSoundBank* bank = bLoadSoundBankByCRC(pak, crc);
  return bank ? &bank->resInfo : nullptr;
}
static void bDeleteSoundBankResource(_TBResourceInfo* resource) { bDeleteSoundBank((_TBSoundBank*)resource); }
static _TBResourceInfo* bLoadCollisionMeshResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBCollisionMesh* mesh = bLoadCollisionMeshByCRC(pak, crc);
  return mesh ? &mesh->resInfo : nullptr;
}
static void bDeleteCollisionMeshResource(_TBResourceInfo* resource) {
  bDeleteCollisionMesh((_TBCollisionMesh*)resource);
}
static _TBResourceInfo* bLoadSimulationDataResource(_TBPackageIndex* pak, unsigned int crc) {
  _TBSimulationData* data = bLoadSimulationDataByCRC(pak, crc);
  return data ? &data->resInfo : nullptr;
}
static void bDeleteSimulationDataResource(_TBResourceInfo* resource) {
  bDeleteSimulationData((_TBSimulationData*)resource);
}

// Slots 10 and 11 are null, and both bLoadResourceByCRC and bLoadPackageResources test for that
// before calling. Slots 17 to 20 hold a loader that returns null, so asking for those types
// registers nothing.
const TBResLoadFunction bResLoadFunction[BNOOFRESTYPES] = {
    bLoadTextureByCRC,         bLoadActorByCRC,        bLoadSampleResource,         bLoadFontByCRC,
    bLoadStringTableResource,  bLoadSplashByCRC,       bLoadSetByCRC,             bLoadCollisionMeshResource,
    bLoadAudioStreamByCRC,     bLoadLipSyncResource,    nullptr,                   nullptr,
    bLoadSoundBankResource,    bLoadSoundPatchByCRC,   bLoadLightMatrixByCRC,     bLoadSimulationDataResource,
    bLoadSubtitleByCRC,        bNullResourceLoadFunction, bNullResourceLoadFunction, bNullResourceLoadFunction,
    bNullResourceLoadFunction};

// Null slots match those of the load table; bDeleteResource tests for them after it has unlinked
// the resource.
const TBResDeleteFunction bResDeleteFunction[BNOOFRESTYPES] = {
    bDeleteTexture,             bDeleteActor,          bDeleteSampleResource,        bDeleteFont,
    bDeleteStringTableResource, bDeleteSplash,         bDeleteSet,             bDeleteCollisionMeshResource,
    bDeleteAudioStream,         bDeleteLipSyncResource,    nullptr,                nullptr,
    bDeleteSoundBankResource,   bDeleteSoundPatch,     bDeleteLightMatrix,     bDeleteSimulationDataResource,
    bDeleteSubtitle,            bNullResourceDeleteFunction, bNullResourceDeleteFunction,
    bNullResourceDeleteFunction, bNullResourceDeleteFunction};

// Blenders, shaders and materials before textures, textures before actors, and so on.
const int bResLoadOrder[BNOOFRESTYPES] = {18, 19, 20, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

_TBResourceInfo* bNullResourceLoadFunction(_TBPackageIndex*, unsigned int) { return nullptr; }
void bNullResourceDeleteFunction(_TBResourceInfo*) {}

// --- the registry -----------------------------------------------------------------------------------

_TBResourceInfo bGlobalResourceList;
// Fixed nodes under the root that split the CRC range, so that real resources start in one of four
// branches. They are part of the tree but are not resources.
_TBResourceInfo bGlobalResourceSubList[2];
// The last two resources found by bkFindResourceByCRC. prevIdx is the slot written last.
_TBResourceInfo* prevRes[2];
int prevIdx = 0;
// The language suffix, an underscore and a code, kept with its length and the language it was
// built for. A lang of -1 means that it has yet to be built.
char languageExtension[16];
int lang = -1;
int langExtLen = 0;

// Put in both child links of a removed record. Whether a record is linked is told by its parent,
// not by this value.
static const u32 kRemovedLink = 0xB000BAAAu;

static void bSeedSentinel(_TBResourceInfo* node, u32 crc) {
  memset(node, 0, sizeof *node);
  node->type = EBRESTYPE_NONE;
  node->crc = crc;
}

// Drops every link without deleting anything, so resources still in the tree must be deleted
// before this. Afterwards a CRC of 0x90000000 goes right at the root (0x80000000) and left at the
// second fixed node (0xA0000000).
static void bResetRegistry() {
  bSeedSentinel(&bGlobalResourceList, 0x80000000u);
  bSeedSentinel(&bGlobalResourceSubList[0], 0x40000000u);
  bSeedSentinel(&bGlobalResourceSubList[1], 0xA0000000u);
  bGlobalResourceList.child1 = &bGlobalResourceSubList[0];
  bGlobalResourceList.child2 = &bGlobalResourceSubList[1];
  bGlobalResourceSubList[0].parent = &bGlobalResourceList;
  bGlobalResourceSubList[1].parent = &bGlobalResourceList;
  prevRes[0] = prevRes[1] = nullptr;
  prevIdx = 0;
  lang = -1;
  langExtLen = 0;
  languageExtension[0] = 0;
}

// Unlike bDeleteAllResources, this also forgets which images were fixed up, since no package is
// open yet.
int bInitResources() {
  bResetRegistry();
  bkForgetAllFixedUpImages();
  return 1;
}

void bShutdownResources() {}

int bResourceListEmpty() {
  // The root's own links hold the two fixed nodes, so the first real resource must hang from one
  // of these four links.
  return !bGlobalResourceSubList[0].child1 && !bGlobalResourceSubList[0].child2 && !bGlobalResourceSubList[1].child1 &&
         !bGlobalResourceSubList[1].child2;
}

void bkListResources(unsigned int) {}

// Inserts a node (and the subtree below it) under the root by its CRC.
static void bInsertNode(_TBResourceInfo* node) {
  // Smaller CRCs go to child1, equal or larger ones to child2. Resources with the same CRC
  // therefore lie on one downward path, which the searches rely on. The tree is not balanced. The
  // reference to the link lets the assignment write straight into the parent node.
  _TBResourceInfo* at = &bGlobalResourceList;
  for (;;) {
    TBPtr32<_TBResourceInfo>& link = node->crc < at->crc ? at->child1 : at->child2;
    if (!link) {
      link = node;
      node->parent = at;
      return;
    }
    at = link;
  }
}

// Whether the record is linked into the tree: it can only be on the path of its own CRC. Only the
// tree's nodes are read, never the record's own links, which may be a file's bytes.
static int bIsRegistered(const _TBResourceInfo* resPtr) {
  // Compares addresses, not CRCs, so another resource with the same CRC does not count as this
  // one; the walk goes on past it through child2.
  const u32 crc = resPtr->crc;
  for (const _TBResourceInfo* at = &bGlobalResourceList; at; at = crc < at->crc ? at->child1.get() : at->child2.get())
    if (at == resPtr) return 1;
  return 0;
}

void bAddGlobalResource(_TBResourceInfo* resPtr, _TBPackageIndex* pakSrc, int type, int groupID) {
  if (!resPtr) return;
  // Linking a record twice would make a cycle of the tree.
  if (bIsRegistered(resPtr)) {
    bkPrintf("bAddGlobalResource: resource %08x (type %d) is registered already\n", resPtr->crc, resPtr->type);
    return;
  }
  // A package word of 0 stands for a resource that came from no package.
  resPtr->packageId32 = pakSrc ? pakSrc->id.word : 0;
  resPtr->type = (u8)type;
  resPtr->child1 = nullptr;
  resPtr->child2 = nullptr;
  resPtr->parent = nullptr;
  bInsertNode(resPtr);
  resPtr->uiContext = 0;
  // BRESOURCE_KEEPGROUP leaves the group number that the record already carries, such as one read
  // from its file.
  if (groupID != BRESOURCE_KEEPGROUP) resPtr->groupId = (u16)groupID;
}

void bDeleteGlobalResource(_TBResourceInfo* resPtr) {
  // A null parent means that the record is not linked, so removing it a second time does nothing.
  // The root has no parent either and cannot be removed.
  if (!resPtr || !resPtr->parent) return;
  _TBResourceInfo* parent = resPtr->parent;
  if (parent->child1.get() == resPtr) parent->child1 = nullptr;
  if (parent->child2.get() == resPtr) parent->child2 = nullptr;
  // Every CRC below the node lies in the interval it held, so each subtree goes back whole.
  for (_TBResourceInfo* sub : {resPtr->child1.get(), resPtr->child2.get()}) {
    // The child1 subtree goes back first and takes the freed place. The child2 subtree then ends
    // up at its right edge, because all its CRCs are larger. Only the two subtree roots are
    // relinked; the nodes below them keep their links.
    if (sub) {
      sub->parent = nullptr;
      bInsertNode(sub);
    }
  }
  resPtr->parent = nullptr;
  resPtr->child1.setRaw(kRemovedLink);
  resPtr->child2.setRaw(kRemovedLink);
  // The lookup cache must never hand out a resource that has left the registry.
  for (_TBResourceInfo*& cached : prevRes)
    if (cached == resPtr) cached = nullptr;
}

void bDeleteResource(void* resPtr) {
  _TBResourceInfo* info = (_TBResourceInfo*)resPtr;
  if (!info) return;
  // Unlinking comes first because the links lie inside the record, which the type's deleter may
  // free. It leaves the type field alone, so the deleter can still be chosen by it.
  bDeleteGlobalResource(info);
  if (info->type < BNOOFRESTYPES && bResDeleteFunction[info->type]) bResDeleteFunction[info->type](info);
}

_TBResourceInfo* bLoadResourceByCRC(_TBPackageIndex* index, unsigned int crc, EBResourceType resType, int groupID) {
  // Without a package nothing is loaded: the call becomes a search among registered resources, and
  // groupID is ignored.
  if (!index) return bFindResource(crc, resType);
  // The unsigned cast makes a negative type fail the same test as one that is too large.
  if ((unsigned)resType >= BNOOFRESTYPES || !bResLoadFunction[resType]) return nullptr;
  _TBResourceInfo* res = bResLoadFunction[resType](index, crc);
  if (!res) return nullptr;
  // The same image made again while it is still registered (under this type or another) is the
  // resource that exists: it is not registered a second time.
  if (bIsRegistered(res)) {
    bkPrintf("bLoadResourceByCRC: resource %08x (type %d) is registered already: not made again as type %d\n",
             res->crc, res->type, (int)resType);
    return nullptr;
  }
  // Written only once the record is known to be outside the tree. Changing the CRC of a linked
  // node would take it off the path on which searches look for it.
  res->crc = crc;
  bAddGlobalResource(res, index, resType, groupID);
  return res;
}

// --- creating a package's resources -----------------------------------------------------------------

static int bIsTypeTag(u32 tag) {
  for (u32 t : resourceTypeTag)
    if (t == tag) return 1;
  return 0;
}

// A member is made as the type of the first type tag in its list: one image is one resource.
static int bEntryQualifies(const _TBPackageIndex* package, const _TBFileIndex& entry, u32 tag, u32 tagMatch) {
  if (!package->tags || entry.noofTags <= 0) return 0;
  // tagOffset counts bytes from the start of the tag table and each tag takes four: an offset of
  // 12 with two tags means tags[3] and tags[4].
  const u32* tags = package->tags.get() + entry.tagOffset / 4;
  int hasType = 0, hasMatch = tagMatch == 0, typed = 0;
  for (int i = 0; i < entry.noofTags; ++i) {
    // With the tags TEXR, ACTR the entry qualifies as a texture but not as an actor. The extra tag
    // to match may stand anywhere in the list, before or after the type, and a tagMatch of 0
    // accepts every entry.
    if (!typed && bIsTypeTag(tags[i])) {
      typed = 1;
      hasType = tags[i] == tag;
    }
    if (tagMatch && tags[i] == tagMatch) hasMatch = 1;
  }
  return hasType && hasMatch;
}

// Goes through the whole file list once per wanted type, in bResLoadOrder, so that a type can find
// the resources it needs from earlier passes. Returns the number of resources made. A file that
// fails to load is not counted and does not stop the rest.
int bLoadPackageResources(_TBPackageIndex* package, unsigned int typeMask, int groupId, unsigned int tagMatch) {
  if (!package) return 0;
  const int noofFiles = package->index ? package->noofFiles : 0;
  // A package read from the disc on demand is visited front to back.
  int* order = nullptr;
  if (noofFiles > 0) {
    // Holds index positions rather than entries, because the index itself must stay sorted by CRC
    // for look-ups.
    order = (int*)bkHeapAlloc((unsigned int)noofFiles * sizeof(int), "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
    if (!order) return 0;
    for (int i = 0; i < noofFiles; ++i) order[i] = i;
    if (!package->id.loaded) {
      const _TBFileIndex* entries = package->index;
      // std::sort works in place (no allocation); ties keep index order.
      std::sort(order, order + noofFiles, [&](int a, int b) {
        // std::sort does not keep equal elements in order by itself, so equal offsets are decided
        // by index position.
        return entries[a].offset != entries[b].offset ? entries[a].offset < entries[b].offset : a < b;
      });
    }
  }
  int count = 0;
  for (int k = 0; k < BNOOFRESTYPES; ++k) {
    const int t = bResLoadOrder[k];
    if (!(typeMask & (1u << t)) || !bResLoadFunction[t]) continue;
    if (t == EBRESTYPE_AUDIOSTREAM) {
      // A non-zero result replaces the pass over single files for this type; with zero the files
      // are tried one by one below.
      const int n = bLoadAudioStreamArray(package);
      if (n) {
        count += n;
        continue;
      }
    }
    // Here the single-file pass still follows, and its results are added to the same count.
    if (t == EBRESTYPE_LIPSYNC) count += bLoadLipSyncArray(package);
    for (int i = 0; i < noofFiles; ++i) {
      const _TBFileIndex& entry = package->index[order[i]];
      if (!bEntryQualifies(package, entry, resourceTypeTag[t], tagMatch)) continue;
      if (bLoadResourceByCRC(package, entry.crc, (EBResourceType)t, groupId)) ++count;
    }
  }
  bkHeapFree(order);
  return count;
}

// --- deleting ---------------------------------------------------------------------------------------

static _TBResourceInfo* bFirstPostOrder(_TBResourceInfo* node) {
  // Goes down to a leaf, by child1 where there is one, which is the first node of the subtree in
  // post-order.
  for (;;) {
    if (node->child1) {
      node = node->child1;
    } else if (node->child2) {
      node = node->child2;
    } else {
      return node;
    }
  }
}

// A post-order walk: both subtrees are done before their node, so whatever a deletion re-inserts has
// been visited and kept already, and lands back inside the part of the tree that is done.
template <typename Match>
static void bDeleteWhere(Match match) {
  _TBResourceInfo* node = bFirstPostOrder(&bGlobalResourceList);
  while (node) {
    // Parent and side are read before the deletion, which may free the node. The side cannot be
    // worked out afterwards, since a kept subtree may by then have taken the node's place under
    // the parent.
    _TBResourceInfo* parent = node->parent;
    const bool wasChild1 = parent && parent->child1.get() == node;
    // The callers' tests shift 1u by the type, which is defined only for values below 32, while
    // the type field is a byte and can hold more.
    if (node->type < 32 && match(node)) bDeleteResource(node);
    if (!parent) break;
    // After a child1 the sibling's subtree comes next, from its first leaf; after a child2, or
    // without a sibling, the parent itself is due. The walk ends at the root, which has no parent.
    node = (wasChild1 && parent->child2) ? bFirstPostOrder(parent->child2) : parent;
  }
}

void bDeletePackageResources(_TBPackageID packageId, unsigned int typeMask) {
  // Both the type's bit in the mask and the whole package ID must match, so resources of other
  // packages stay registered.
  bDeleteWhere([&](const _TBResourceInfo* r) {
    return (typeMask & (1u << r->type)) && bkPackageIDsEqual(r->packageId, packageId);
  });
}

void bDeleteResourceGroup(unsigned int typeMask, unsigned int groupID) {
  bDeleteWhere([&](const _TBResourceInfo* r) {
    return (typeMask & (1u << r->type)) && (groupID == BRESOURCE_ANYGROUP || r->groupId == groupID);
  });
}

void bDeleteAllResources() {
  // Resources are deleted one at a time so that each type's own deleter runs. The fixed nodes are
  // passed over by their type, and the reset then rebuilds them and clears the language suffix.
  bDeleteWhere([](const _TBResourceInfo* r) { return r->type < BNOOFRESTYPES; });
  // The packages stay open: what was fixed up inside their images stays known.
  bResetRegistry();
}

void bkDeleteAllResources() { bDeleteAllResources(); }

// --- lookup -----------------------------------------------------------------------------------------

template <typename Match>
static _TBResourceInfo* bSearch(unsigned int crc, EBResourceType resType, Match match) {
  // A node with the right CRC but the wrong type, package or group does not end the search. It
  // goes on through child2, where insertion puts equal CRCs, so a texture and an actor of the same
  // CRC can both be found.
  _TBResourceInfo* node = &bGlobalResourceList;
  while (node) {
    if (node->crc == crc && (resType == EBRESTYPE_ANY || node->type == resType) && match(node)) return node;
    node = crc < node->crc ? node->child1.get() : node->child2.get();
  }
  return nullptr;
}

_TBResourceInfo* bFindResource(unsigned int crc, EBResourceType resType) {
  return bSearch(crc, resType, [](const _TBResourceInfo*) { return true; });
}

_TBResourceInfo* bFindResourceByPackage(unsigned int crc, unsigned int pakCrc, EBResourceType resType) {
  // The CRC inside a package ID is compared without its top bit, so the caller's value is cut to
  // match: 0x89ABCDEF is looked for as 0x09ABCDEF.
  return bSearch(crc, resType, [&](const _TBResourceInfo* r) { return r->packageId.crc == (pakCrc & 0x7FFFFFFFu); });
}

_TBResourceInfo* bFindResourceByGroup(unsigned int crc, int groupId, EBResourceType resType) {
  return bSearch(crc, resType,
                 [&](const _TBResourceInfo* r) { return groupId == BRESOURCE_ANYGROUP || r->groupId == groupId; });
}

_TBResourceInfo* bkFindResourceByCRC(EBResourceType resType, unsigned int crc, _TBPackageID packageId,
                                     unsigned int groupId, unsigned int flags) {
  for (_TBResourceInfo* cached : prevRes) {
    // A hit needs the same CRC, package and type as asked for. A resource that was found in
    // another package or under its language CRC fails this test and is searched for again each
    // time.
    if (cached && cached->crc == crc && bkPackageIDsEqual(cached->packageId, packageId) && cached->type == resType)
      return cached;
  }
  _TBResourceInfo* found = nullptr;
  unsigned int name = crc;
  // The first pass looks for the CRC as given, the second for its language variant. Each tries the
  // named package, then the group, then any resource of the type; bit 0 of flags stops after the
  // package.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    found = bFindResourceByPackage(name, packageId.crc, resType);
    if (!found && !(flags & 1)) {
      found = bFindResourceByGroup(name, (int)groupId, resType);
      if (!found) found = bFindResource(name, resType);
    }
    if (!found && pass == 0) {
      if (lang != (int)bLanguage) {
        // A negative language becomes a large unsigned value and so falls back to the unknown
        // code, like one beyond the range.
        const int code = (unsigned)bLanguage <= BLANGUAGEID_NOOF ? (int)bLanguage : BLANGUAGEID_UNKNOWN;
        languageExtension[0] = '_';
        // Copies at most 14 characters to positions 1 to 14. strncpy adds no terminator when the
        // code fills that space, so the last byte is set separately.
        strncpy(languageExtension + 1, bLanguageCode[code], sizeof languageExtension - 2);
        languageExtension[sizeof languageExtension - 1] = 0;
        langExtLen = (int)strlen(languageExtension);
        lang = (int)bLanguage;
      }
      // The suffix is run through the CRC with the asked CRC as its starting value, so the variant
      // can be derived without knowing the resource's name.
      name = bkCRC32((const unsigned char*)languageExtension, langExtLen, crc);
    }
  }
  if (!found) return nullptr;
  // Switches between slots 0 and 1, so that the older of the two finds is overwritten.
  prevIdx ^= 1;
  prevRes[prevIdx] = found;
  return found;
}

// Node first, then child1, then child2. From a leaf it climbs until it leaves a child1 whose
// parent also has a child2; climbing past the root gives null and ends the walk.
static _TBResourceInfo* bNextPreOrder(_TBResourceInfo* node) {
  if (node->child1) return node->child1;
  if (node->child2) return node->child2;
  while (_TBResourceInfo* parent = node->parent) {
    if (parent->child1.get() == node && parent->child2) return parent->child2;
    node = parent;
  }
  return nullptr;
}

_TBResourceInfo* bkWalkResourceList(EBResourceType resType, _TBResourceInfo* resource) {
  // Null starts at the root. With EBRESTYPE_ANY the fixed nodes are returned too, so callers must
  // skip EBRESTYPE_NONE. A resource passed in must still be in the tree, because the next one is
  // found through its links.
  _TBResourceInfo* node = resource ? bNextPreOrder(resource) : &bGlobalResourceList;
  while (node && resType != EBRESTYPE_ANY && node->type != resType) node = bNextPreOrder(node);
  return node;
}

// --- helpers for loaders ----------------------------------------------------------------------------

void bkSwapResourceInfo(_TBResourceInfo* info) {
  // Must run once per image: on a little-endian host a second swap would turn a CRC of 0x12345678
  // into 0x78563412. The type is a single byte and needs no swap.
  info->packageId32 = bkBigEndian32(info->packageId32);
  info->groupId = bkBigEndian16(info->groupId);
  info->uiContext = bkBigEndian32(info->uiContext);
  info->crc = bkBigEndian32(info->crc);
  // The links are the registry's; whatever the file holds there means nothing.
  info->child1 = nullptr;
  info->child2 = nullptr;
  info->parent = nullptr;
  info->pad1 = 0;
}

// Loads a file, hands it to the type's fixup and returns what that makes, or null. The fixup must
// not free the image when it fails, because that is settled here according to who owns the bytes.
void* bkLoadFixedUpFile(_TBPackageIndex* pak, unsigned int crc, TBResFixupFunction fixup, void* context) {
  int size = 0;
  unsigned char* image = bkLoadFileByCRC(pak, crc, nullptr, &size, nullptr, 0);
  if (!image) return nullptr;
  // A block read from the disc is new at every load; an image inside an in-memory package is met again
  // when the package's resources are made anew, and must be met by the same kind of loader.
  const void* kind = (const void*)(uintptr_t)fixup;
  // The fixup's address serves as the kind, so two loaders count as the same only if they share
  // one fixup function.
  const void* before = pak->id.loaded ? bkImageFixedUpKind(image, (unsigned int)size) : nullptr;
  if (before && before != kind) {
    bkPrintf("File %08x refused: its image was made as another kind of resource already\n", crc);
    return nullptr;
  }
  void* made = fixup(image, size, context);
  // A block read from the disc belongs to this load and is freed on failure. Bytes inside an
  // in-memory package are part of its image and stay.
  if (!made && !pak->id.loaded) bkHeapFree(image);
  // Noted only after success and only the first time, so that later loads of the same bytes can
  // tell that they are in host order.
  if (made && pak->id.loaded && !before) bkNoteImageFixedUp(image, (unsigned int)size, kind);
  return made;
}

namespace {
struct PlainFile {
  unsigned int crc;
  const char* what;
};
}  // namespace

_TBResourceInfo* bLoadPlainResourceByCRC(_TBPackageIndex* pak, unsigned int crc, const char* what) {
  // The fixup is passed as a plain function pointer and cannot capture anything, so the CRC and
  // the label travel through the context. A local is enough, as the fixup runs before this call
  // returns.
  PlainFile file = {crc, what};
  auto fixup = [](unsigned char* data, int size, void* context) -> void* {
    const PlainFile* f = (const PlainFile*)context;
    if (size < (int)sizeof(_TBResourceInfo) || ((uintptr_t)data & 3)) {
      bkPrintf("%s 0x%08x refused: %d bytes at %p cannot hold a resource\n", f->what ? f->what : "Resource", f->crc,
               size, (void*)data);
      return nullptr;
    }
    _TBResourceInfo* info = (_TBResourceInfo*)data;
    // An image met again inside an in-memory package has been swapped already, and swapping it
    // again would undo that.
    if (!bkImageFixedUp(data, (unsigned int)size)) bkSwapResourceInfo(info);
    return info;
  };
  return (_TBResourceInfo*)bkLoadFixedUpFile(pak, crc, fixup, &file);
}

void bDeletePlainResource(_TBResourceInfo* resource) {
  // A resource of an in-memory package lies inside the package's image and goes with it. Otherwise
  // the header is the start of the file's own heap block, so its address frees the whole file.
  if (resource && !resource->packageId.loaded) bkHeapFree(resource);
}
