// Lip-sync data: for a piece of recorded speech a level per sixtieth of a second (optionally a
// frequency byte and eight band levels per entry), or for synthesised speech only an average level
// from which a moving mouth level is made up. Records come one a file ("LIPS") or many in a
// package's "__lipsyncarray__" file.
#pragma once
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

#define BLIPSYNCFLAG_FREQUENCY 0x4
#define BLIPSYNCFLAG_BANDS 0x8
#define BLIPSYNCFLAG_SYNTHESISED 0x20
#define BLIPSYNCFLAG_DELETED 0x4000
#define BLIPSYNCFLAG_ARRAY 0x8000

/// A lip-sync record (48 bytes, big-endian on disc), followed in a single file by its data.
struct _TBLipSync {
  _TBResourceInfo resInfo;
  u32 noofSamples;  // entries at 60 per second
  u32 flags;
  u8 peakVolume;
  u8 averageVolume;
  u16 pseudoFreqs[3];
};
static_assert(sizeof(_TBLipSync) == 48, "lip-sync records are 48 bytes");

extern const float bLipSyncDefaultFrequencies[3];

/// The "LIPS" loader: the record in place; NULL when missing or malformed (logged).
_TBLipSync* bLoadLipSyncByCRC(_TBPackageIndex* index, u32 crc);
/// Registers the records of the package's "__lipsyncarray__"; their number, 0 when there is none or
/// it is malformed (logged).
int bLoadLipSyncArray(_TBPackageIndex* index);
/// Frees a single record of a package not held in memory; marks an array record deleted and frees
/// the array once all of its records are.
void bDeleteLipSync(_TBLipSync* lipSync);
/// The values at the speech time (1/1024 s): level, frequency and 8 band levels, each optional.
/// 1 while data remains at that time, 0 at or past the end.
int bsGetLipSyncData(_TBLipSync* lipSync, float time1024, int* vol, int* freq, int* levels);
