// The resource registry: the table of the 21 resource types (tags, load and delete functions, the
// order in which a package's resources are created), one global tree of every created resource keyed
// by name CRC, creation of a package's resources, deletion by package, by group or all, and the
// lookup by type and CRC with its two-entry cache and its language-suffix retry.
//
// The load contract of every type: the load function is called as (package, name CRC) while the
// package is open or in memory; it reads the file with bkLoadFileByCRC (the file's address inside
// the image for an in-memory package), swaps and checks it, turns its offsets into pointers and
// returns its _TBResourceInfo, or NULL (with a log line for a malformed file). It does not register
// the resource. The delete function undoes what the loader allocated and frees the resource's memory
// only when it does not live in an in-memory package image (the loaded bit of its packageId).
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/package.h"

enum EBResourceType {
  EBRESTYPE_TEXTURE = 0,
  EBRESTYPE_ACTOR = 1,
  EBRESTYPE_SAMPLE = 2,
  EBRESTYPE_FONT = 3,
  EBRESTYPE_STRINGTABLE = 4,
  EBRESTYPE_SPLASH = 5,
  EBRESTYPE_SET = 6,
  EBRESTYPE_COLLISIONMESH = 7,
  EBRESTYPE_AUDIOSTREAM = 8,
  EBRESTYPE_LIPSYNC = 9,
  EBRESTYPE_VANTORMESH = 10,
  EBRESTYPE_VANTORWORLD = 11,
  EBRESTYPE_SOUNDBANK = 12,
  EBRESTYPE_SOUNDPATCH = 13,
  EBRESTYPE_LIGHTMATRIX = 14,
  EBRESTYPE_SIMULATIONDATA = 15,
  EBRESTYPE_SUBTITLE = 16,
  EBRESTYPE_MATERIAL = 17,
  EBRESTYPE_BLENDER = 18,
  EBRESTYPE_VERTEXSHADER = 19,
  EBRESTYPE_PIXELSHADER = 20,
  BNOOFRESTYPES = 21,
  EBRESTYPE_ANY = 22,
  EBRESTYPE_NONE = 255,
};

#define BRESOURCE_KEEPGROUP 0xDEFA  // registering with this group keeps the stored groupId
#define BRESOURCE_ANYGROUP 0xFFFF   // matches every group in lookups and group deletion

/// The header at the start of every resource, in the package file and in memory.
struct _TBResourceInfo {
  union {
    _TBPackageID packageId;
    u32 packageId32;
  };
  u16 groupId;
  u8 type;  // EBResourceType; EBRESTYPE_NONE marks the registry's sentinels
  u8 pad1;
  union {
    int iContext;
    unsigned int uiContext;
    short sContext[2];
    unsigned short usContext[2];
    float fContext;
    char cContext[4];
    unsigned char ucContext[4];
    TBPtr32<void> pContext;
  };
  u32 crc;
  TBPtr32<_TBResourceInfo> child1;  // smaller CRCs
  TBPtr32<_TBResourceInfo> child2;  // equal or larger CRCs
  TBPtr32<_TBResourceInfo> parent;
  u32 pad;
};
static_assert(sizeof(_TBResourceInfo) == 32, "resource headers are 32 bytes");

typedef _TBResourceInfo* (*TBResLoadFunction)(_TBPackageIndex* pak, unsigned int crc);
typedef void (*TBResDeleteFunction)(_TBResourceInfo* resource);

/// Each type's tag: its four characters read as a big-endian word ("TEXR" = 0x54455852).
extern u32 resourceTypeTag[BNOOFRESTYPES];
extern const TBResLoadFunction bResLoadFunction[BNOOFRESTYPES];
extern const TBResDeleteFunction bResDeleteFunction[BNOOFRESTYPES];
extern const int bResLoadOrder[BNOOFRESTYPES];
/// The root sentinel (CRC 0x80000000) and its two children (0x40000000 and 0xA0000000).
extern _TBResourceInfo bGlobalResourceList;
extern _TBResourceInfo bGlobalResourceSubList[2];
extern _TBResourceInfo* prevRes[2];
extern int prevIdx;
extern char languageExtension[16];
extern int lang;
extern int langExtLen;

/// The tag word of four characters.
static inline u32 bkResourceTag(const char* four) {
  return ((u32)(u8)four[0] << 24) | ((u32)(u8)four[1] << 16) | ((u32)(u8)four[2] << 8) | (u32)(u8)four[3];
}

// --- Start and shutdown ---
/// Empties the registry and seeds the three sentinels; 1.
int bInitResources();
void bShutdownResources();
/// 1 when no resource is registered (both sub-sentinels have no children).
int bResourceListEmpty();
/// Lists nothing: the kernel's shutdown calls it when resources are left.
void bkListResources(unsigned int typeMask);

// --- Registration ---
/// Loads one resource with its type's load function and registers it under crc; with no package,
/// finds it instead. NULL when nothing was loaded or found.
_TBResourceInfo* bLoadResourceByCRC(_TBPackageIndex* index, unsigned int crc, EBResourceType resType, int groupID);
/// Enters a loaded resource into the tree (its crc must be set already).
void bAddGlobalResource(_TBResourceInfo* resPtr, _TBPackageIndex* pakSrc, int type, int groupID);
/// Takes a resource out of the tree (nothing for one that is not in it).
void bDeleteGlobalResource(_TBResourceInfo* resPtr);
/// Takes a resource out of the tree and calls its type's delete function.
void bDeleteResource(void* resPtr);
/// Creates every resource of the package whose type's bit is in typeMask (and, with a non-zero
/// tagMatch, that carries that tag too); the number created.
int bLoadPackageResources(_TBPackageIndex* package, unsigned int typeMask, int groupId, unsigned int tagMatch);
/// Deletes the package's resources of the types in typeMask (bit t for type t).
void bDeletePackageResources(_TBPackageID packageId, unsigned int typeMask);
/// Deletes the resources of the types in typeMask in the group (0xFFFF: any group).
void bDeleteResourceGroup(unsigned int typeMask, unsigned int groupID);
/// Deletes every resource and empties the tree.
void bDeleteAllResources();
void bkDeleteAllResources();

// --- Lookup ---
_TBResourceInfo* bFindResource(unsigned int crc, EBResourceType resType);
_TBResourceInfo* bFindResourceByPackage(unsigned int crc, unsigned int pakCrc, EBResourceType resType);
_TBResourceInfo* bFindResourceByGroup(unsigned int crc, int groupId, EBResourceType resType);
/// The public lookup: by package, then (flags bit 0 clear) by group and anywhere, then the same for
/// the name followed by "_" and the language's code. NULL when not found.
_TBResourceInfo* bkFindResourceByCRC(EBResourceType resType, unsigned int crc, _TBPackageID packageId,
                                     unsigned int groupId, unsigned int flags);
/// The next registered resource of the type after resource in tree pre-order (the first with NULL);
/// with EBRESTYPE_ANY every node, the sentinels included. NULL at the end.
_TBResourceInfo* bkWalkResourceList(EBResourceType resType, _TBResourceInfo* resource);

// --- Helpers for loaders ---
/// Checks and fixes up a file's image of size bytes in place: the resource made of it, or NULL (logged)
/// when the image is refused.
typedef void* (*TBResFixupFunction)(unsigned char* image, int size, void* context);
/// Reads file crc of pak (bkLoadFileByCRC) and hands it to fixup with context: what fixup returns, or
/// NULL when the file is missing or refused. A refused block read from the disc is freed; an image
/// inside an in-memory package is the package's and stays, and once made is noted with
/// bkNoteImageFixedUp, so that fixup can tell (bkImageFixedUp) an image it has fixed up before.
void* bkLoadFixedUpFile(_TBPackageIndex* pak, unsigned int crc, TBResFixupFunction fixup, void* context);
/// Swaps a resource header from the file's byte order and clears what the file held in its run-time
/// fields (the registry's links, the flags byte); the stored packageId and groupId are then usable.
/// Call it once per image: an image met again is known by bkImageFixedUp, never by its own bytes.
void bkSwapResourceInfo(_TBResourceInfo* info);

// --- The record of images fixed up in this run ---
// An image read from the disc or a package is never trusted to say it was fixed up: the only proof is
// this record, written by the loaders. bkLoadFixedUpFile notes each image it made inside an in-memory
// package; closing the package forgets every image inside it.
/// Notes that the image of size bytes at image has been checked and fixed up by kind (the fix-up
/// function, or any one address that names the format); 0 (logged) when the record is full.
int bkNoteImageFixedUp(const void* image, unsigned int size, const void* kind);
/// 1 when this run fixed up an image of size bytes at image and has not forgotten it.
int bkImageFixedUp(const void* image, unsigned int size);
/// The kind that fixed up the image of size bytes at image; NULL when it is not recorded.
const void* bkImageFixedUpKind(const void* image, unsigned int size);
/// The number of images recorded that start inside [start, start + size).
unsigned int bkNoofFixedUpImagesIn(const void* start, unsigned long long size);
/// Forgets every image that starts inside [start, start + size) (its memory is going away).
void bkForgetFixedUpImages(const void* start, unsigned long long size);
/// Forgets every image (the registry starts over).
void bkForgetAllFixedUpImages();
/// The number of images recorded.
unsigned int bkNoofFixedUpImages();
/// The plain loader: the file as a resource, its header swapped; NULL (logged) when it is too small
/// or misaligned to hold one. A block it read from the disc is freed when refused.
_TBResourceInfo* bLoadPlainResourceByCRC(_TBPackageIndex* pak, unsigned int crc, const char* what);
/// Frees a resource's memory unless it lives in an in-memory package.
void bDeletePlainResource(_TBResourceInfo* resource);

// --- Null type functions ---
_TBResourceInfo* bNullResourceLoadFunction(_TBPackageIndex* pak, unsigned int crc);
void bNullResourceDeleteFunction(_TBResourceInfo* resource);

// --- The types' load and delete functions (each type's own module) ---
_TBResourceInfo* bLoadTextureByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteTexture(_TBResourceInfo* resource);
_TBResourceInfo* bLoadActorByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteActor(_TBResourceInfo* resource);
_TBResourceInfo* bLoadFontByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteFont(_TBResourceInfo* resource);
_TBResourceInfo* bLoadSplashByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteSplash(_TBResourceInfo* resource);
_TBResourceInfo* bLoadSetByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteSet(_TBResourceInfo* resource);
_TBResourceInfo* bLoadAudioStreamByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteAudioStream(_TBResourceInfo* resource);
/// Sound patches are registered by their banks and live in them: the loader makes nothing, the
/// deleter releases the patch's hold on its bank.
_TBResourceInfo* bLoadSoundPatchByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteSoundPatch(_TBResourceInfo* resource);
_TBResourceInfo* bLoadLightMatrixByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteLightMatrix(_TBResourceInfo* resource);
_TBResourceInfo* bLoadSubtitleByCRC(_TBPackageIndex* pak, unsigned int crc);
void bDeleteSubtitle(_TBResourceInfo* resource);
/// The arrays of streams and lip-sync records a package may hold; each returns the number it
/// registered.
int bLoadAudioStreamArray(_TBPackageIndex* pak);
int bLoadLipSyncArray(_TBPackageIndex* pak);
