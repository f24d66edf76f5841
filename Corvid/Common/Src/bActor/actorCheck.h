// The actor image's checker and the region map the fix-up walker shares with it (internal to bActor).
#pragma once
#include "bActor/actor.h"

namespace bactor {

/// What a region of the image holds: each kind is swapped by its own layout.
enum RegionKind : u8 {
  kRegHeader,
  kRegNode,
  kRegNodePtrs,
  kRegEvents,
  kRegSegPtrs,
  kRegSegment,
  kRegAnimNodePtrs,
  kRegAnimNode,
  kRegKeys3,
  kRegKeys4,
  kRegMorph,
  kRegMorphKeys,
  kRegPatchHeader,
  kRegPatchIndices,
  kRegPatchVertices,
  kRegBatches,
  kRegPrims,
  kRegSkinBatches,
  kRegSkinPrims,
  kRegDLSegments,
  kRegDLTexOffsets,
  kRegDisplayList,  // command stream: stays big-endian
  kRegPositions,    // 12-byte float records
  kRegBytes,        // normals and colours: nothing to swap
  kRegTexCoords,    // 8-byte float records
  kRegVertices,     // vertex-buffer vertices by the actor's vertex type
  kRegFloats,       // shadow-volume vertices, bind-pose records
  kRegSvFaces,
  kRegSvEdges,
  kRegSkinExtra,    // bind-pose records: floats, with one byte word at byteWordAt
};

struct Region {
  u32 start, end;
  u8 kind;
  u8 done;  // the walker has swapped it
  u16 param;  // vertex type, record size or byte-word offset, by kind
};

/// The regions of a checked image, sorted by start; no two overlap (shared key arrays are one region).
struct RegionMap {
  Region* regions = nullptr;
  int count = 0;
  int cap = 0;
  /// The region starting at start of that kind, or NULL.
  Region* Find(u32 start, u8 kind);
  void Free();
};

/// Checks a big-endian image; true when every record lies inside it and nothing overlaps. On failure
/// *why names the fault. The map is filled for the walker (and must be freed).
bool CheckActorImage(const u8* image, u32 size, RegionMap* map, char* why, int whyLen);

inline u32 Rd32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
inline u16 Rd16(const u8* p) { return (u16)(p[0] << 8 | p[1]); }

}  // namespace bactor
