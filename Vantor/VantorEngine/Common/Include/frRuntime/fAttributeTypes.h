// The value types world data gives its generated holders (entity classes and the parameter blocks of
// script actions and conditions): name references to nodes and sectors, asset references and items,
// entity-class references, vectors, colours, strings and engine flags words. Each type has one token
// form (read here), one fix-up (references are resolved once after the world has loaded) and, for
// asset references, one registration with the resource handler. Entity classes blend their numbers
// with the helpers at the end.
#pragma once
#include "bMaths/mathsTypes.h"
#include "feCore/CFResourceClient.h"
#include "feCore/fColour.h"

class CFMode_World;
class CFWorldFileParser;
class CFWorldNode;
class CFWorldSector;
class CFEntityClass;
struct _TBTexture;

/// A node or sector named by the lower-case CRC of its name; the pointer is null until fix-up. A
/// node reference whose name only a sector has resolves to that sector, and says so: `Node()` is
/// then null and `Sector()` the sector, so a handler never runs a node operation on a sector.
struct TFWorldNodeRef {
  union {
    unsigned int nodeCrc;
    unsigned int sectorCrc;
  };
  union {
    CFWorldNode* nodePtr;
    CFWorldSector* sectorPtr;
  };
  /// The pointer is a sector's (set by fix-up).
  unsigned int isSector;
  CFWorldNode* Node() const { return isSector ? nullptr : nodePtr; }
  CFWorldSector* Sector() const { return isSector ? sectorPtr : nullptr; }
};

/// A resource of a package: its name CRC, the client serving it once registered, and its package.
struct TFAssetRef {
  unsigned int resourceCrc;
  union {
    CFResourceClient* clientPtr;
    CFResourceClient* resourcePtr;
  };
  EFDeployLocation deployLocation;
};

/// An item inside a resource (an animation of an actor, a sound of a bank), looked up when used.
struct TFAssetAttribute {
  unsigned int assetCRC;
  unsigned int attributeCRC;
};

/// An entity class by its lower-case name CRC; the pointer stays null after reading.
struct TFEntityClassRef {
  unsigned int entityClassCRC;
  CFEntityClass* entityClassPtr;
};

/// The engine's attachment flags: one integer each in the script, the first flag the top bit.
union TFAttachFlagsBitfield {
  unsigned int allBits;
  struct {
    unsigned int : 28;
    unsigned int keepTransform : 1;
    unsigned int inheritScale : 1;
    unsigned int inheritOrientation : 1;
    unsigned int inheritPosition : 1;
  };
};
static_assert(sizeof(TFAttachFlagsBitfield) == 4, "a flags word is 32 bits");

// --- Reading (the token form of each type) -----------------------------------------------------------

void fReadNodeRef(CFWorldFileParser* parser, TFWorldNodeRef& ref);
void fReadEntityClassRef(CFWorldFileParser* parser, TFEntityClassRef& ref);
/// The reference's CRC only; the client pointer is cleared.
void fReadAssetCrc(CFWorldFileParser* parser, TFAssetRef& ref);
/// The reference's deploy location only (read after its CRC, possibly with other values between); a
/// value outside the known locations reads as EFDEPLOYLOCATION_INVALID.
void fReadAssetDeploy(CFWorldFileParser* parser, TFAssetRef& ref);
void fReadAssetAttribute(CFWorldFileParser* parser, TFAssetAttribute& attr);
/// Three floats; w is 1.0.
void fReadVector(CFWorldFileParser* parser, TBVector& v);
/// Four integers, the low 8 bits of each.
void fReadColour(CFWorldFileParser* parser, TFColour& c);
/// One token into a string of capacity bytes (at most capacity - 1 characters kept; a longer text is cut
/// with a logged warning).
void fReadString(CFWorldFileParser* parser, char* str, int capacity);
/// An engine flags word of noofFlags flags, one integer each: flag i takes the lowest bit of its
/// integer and sits at bit 31 - i; the other bits are zero.
unsigned int fReadEngineFlags(CFWorldFileParser* parser, int noofFlags);

// --- Fix-up and registration -------------------------------------------------------------------------

/// Resolves a node reference: the node of that name, else the sector of that name, else null.
void fFixupNodeRef(CFMode_World* world, TFWorldNodeRef& ref);
/// Resolves a sector reference: the sector of that name or null.
void fFixupSectorRef(CFMode_World* world, TFWorldNodeRef& ref);
/// Registers one client for the reference (shared with an equal registered client) when its CRC is
/// set: a typed resource of clientType, or raw data when isData is non-zero.
void fRegisterAssetRef(TFAssetRef& ref, EFResourceClientType clientType, int isData, CFMode_World* world,
                       unsigned int globalCRC, unsigned int localCRC);
/// Releases the reference's client, if it holds one.
void fUnregisterAssetRef(TFAssetRef& ref);
/// The texture an asset reference holds once registered and loaded (a basic texture client or a full
/// texture client); null otherwise.
_TBTexture* fAssetTexture(const TFAssetRef& ref);

// --- Blending (entity classes) -----------------------------------------------------------------------

/// (1 - t) a + t b.
inline float fBlendFloat(float a, float b, float t) { return (1.0f - t) * a + t * b; }
/// A number held in an integer type, blended as a float and truncated towards zero.
template <typename T>
inline T fBlendNumber(T a, T b, float t) {
  return (T)fBlendFloat((float)a, (float)b, t);
}
/// Each component blended as a number.
TFColour fBlendColour(const TFColour& a, const TFColour& b, float t);
