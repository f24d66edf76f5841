// Processor skinning of display-list soft skins: the bind-pose records stream through the locked
// cache in blocks of 128, double-buffered, against the palette copied to the cache's start;
// positions go out through the redirected write-gather pipe, normals as signed bytes of six fraction
// bits. Each array is skinned at most once per draw for all its layers.
#include <math.h>
#include <string.h>

#include "bActor/actorSoftSkin.h"
#include "bDisplay/display.h"

namespace {

const int kBlockRecords = 128;
const u32 kStagingAt[2] = {8 * 1024, 12 * 1024};

struct _TDLVertexExtraIndexedPosGCUBE {
  float x, y, z;
  u8 matrixIndex[3];
  u8 normalIndex;
  float weight[3];
  float pad;
};
struct _TDLVertexExtraIndexedNormGCUBE {
  float xn, yn, zn;
  u8 matrixIndex[4];
  float weight[3];
  float pad;
};
struct _TDLVertexExtraIndexedPosGCUBESingleBone {
  float x, y, z;
  u8 matrixIndex[4];
};
static_assert(sizeof(_TDLVertexExtraIndexedPosGCUBE) == 32 && sizeof(_TDLVertexExtraIndexedNormGCUBE) == 32 &&
                  sizeof(_TDLVertexExtraIndexedPosGCUBESingleBone) == 16,
              "bind-pose records");

/// The size of the skin's bind-pose records: 16 bytes in the one-bone compact form, else 32.
int RecordSize(const _TBSoftSkin& skin) {
  return skin.bonesPerVertex == 1 && (skin.flags & BSOFTSKINFLAG_SINGLEBONE) ? 16 : 32;
}

inline s8 NormalByte(float v) {
  float x = v * 64.0f;
  // The conversion truncates toward zero; a bone with scale must not overflow the byte.
  if (x > 127.0f) x = 127.0f;
  if (x < -128.0f) x = -128.0f;
  return (s8)(int)x;
}

/// Streams count records of size bytes from src through the locked cache's staging buffers in blocks,
/// prefetching the next block while the current one is handed to each(record, index).
template <typename Each>
void Stream(const u8* src, int count, int size, Each each) {
  if (!bLockedCache) {
    for (int i = 0; i < count; ++i) each(src + (size_t)i * (size_t)size, i);
    return;
  }
  u8* lc = (u8*)bLockedCache;
  const u32 block = (u32)(kBlockRecords * size);
  int buffer = 0;
  if (count > 0) LCLoadData(lc + kStagingAt[0], (void*)src, (u32)(count < kBlockRecords ? count : kBlockRecords) * (u32)size);
  for (int first = 0; first < count; first += kBlockRecords) {
    LCQueueWait(0);
    const int n = count - first < kBlockRecords ? count - first : kBlockRecords;
    const int next = first + kBlockRecords;
    // The other buffer is filled while this one is used; the stand-in's copy is immediate, so the
    // current block is processed before the next overwrites nothing it reads.
    if (next < count) {
      const int nn = count - next < kBlockRecords ? count - next : kBlockRecords;
      LCLoadData(lc + kStagingAt[buffer ^ 1], (void*)(src + (size_t)next * (size_t)size), (u32)nn * (u32)size);
    }
    const u8* staged = lc + kStagingAt[buffer];
    for (int i = 0; i < n; ++i) each(staged + (size_t)i * (size_t)size, first + i);
    buffer ^= 1;
    (void)block;
  }
}

inline void Transform(const float* m, const float* v, float* out) {
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2] + m[4 * r + 3];
}
inline void Rotate(const float* m, const float* v, float* out) {
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2];
}

template <int Bones>
void SkinPositions(_TBActorInstance* in) {
  _TBSoftSkin& skin = in->actor->softSkin;
  if (!skin.vertExtra || !skin.positionData || skin.positions <= 0) return;
  const float* palette = bSoftSkinCPUPalette(in);
  if (!palette) return;
  const int size = RecordSize(skin);
  GXRedirectWriteGatherPipe(skin.positionData);
  Stream(skin.vertExtra, skin.positions, size, [&](const u8* rec, int) {
    float p[3];
    if (Bones == 1) {
      const _TDLVertexExtraIndexedPosGCUBESingleBone* r = (const _TDLVertexExtraIndexedPosGCUBESingleBone*)rec;
      Transform(palette + 12 * r->matrixIndex[0], &r->x, p);
    } else {
      const _TDLVertexExtraIndexedPosGCUBE* r = (const _TDLVertexExtraIndexedPosGCUBE*)rec;
      p[0] = p[1] = p[2] = 0.0f;
      for (int b = 0; b < Bones; ++b) {
        float t[3];
        Transform(palette + 12 * r->matrixIndex[b], &r->x, t);
        p[0] += r->weight[b] * t[0], p[1] += r->weight[b] * t[1], p[2] += r->weight[b] * t[2];
      }
    }
    GXWGFifo.f32 = p[0];
    GXWGFifo.f32 = p[1];
    GXWGFifo.f32 = p[2];
  });
  GXRestoreWriteGatherPipe();
}

template <int Bones>
void SkinNormals(_TBActorInstance* in) {
  _TBSoftSkin& skin = in->actor->softSkin;
  if (!skin.vertNormExtra || !skin.normalData || skin.normals <= 0) return;
  const float* palette = bSoftSkinCPUPalette(in);
  if (!palette) return;
  const int size = RecordSize(skin);
  s8* out = (s8*)skin.normalData.get();
  Stream(skin.vertNormExtra, skin.normals, size, [&](const u8* rec, int i) {
    const _TDLVertexExtraIndexedNormGCUBE* r = (const _TDLVertexExtraIndexedNormGCUBE*)rec;
    float n[3];
    if (Bones == 1) {
      Rotate(palette + 12 * r->matrixIndex[0], &r->xn, n);
    } else {
      n[0] = n[1] = n[2] = 0.0f;
      for (int b = 0; b < Bones; ++b) {
        float t[3];
        Rotate(palette + 12 * r->matrixIndex[b], &r->xn, t);
        n[0] += r->weight[b] * t[0], n[1] += r->weight[b] * t[1], n[2] += r->weight[b] * t[2];
      }
      const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
      if (len2 > 0.0f) {
        const float inv = 1.0f / sqrtf(len2);
        n[0] *= inv, n[1] *= inv, n[2] *= inv;
      }
    }
    out[3 * i] = NormalByte(n[0]);
    out[3 * i + 1] = NormalByte(n[1]);
    out[3 * i + 2] = NormalByte(n[2]);
  });
  DCStoreRange(out, (u32)skin.normals * 3u);
}

/// Positions pushed out along their normals by bShaderScale; position i goes with normal i, so only
/// the positions that have a normal move.
void PushOut(_TBSoftSkin& skin) {
  DCInvalidateRange(skin.positionData, (u32)skin.positions * 12u);
  DCInvalidateRange(skin.normalData, (u32)skin.normals * 3u);
  float* pos = (float*)skin.positionData.get();
  const s8* nrm = (const s8*)skin.normalData.get();
  const int n = skin.positions < skin.normals ? skin.positions : skin.normals;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) pos[3 * i + c] += (float)nrm[3 * i + c] * 0.015625f * bShaderScale[c];
  DCStoreRange(pos, (u32)skin.positions * 12u);
}

template <int Bones>
void SkinCPU(_TBActorInstance* in, int needNormal, int scale) {
  _TBSoftSkin& skin = in->actor->softSkin;
  bWaitSoftSkinDrawSync(in->actor);
  bool wrote = false;
  const bool skinned = (skin.flags & BSOFTSKINFLAG_POSDONE) != 0;
  if (!skinned || (!scale && (skin.flags & BSOFTSKINFLAG_PUSHEDOUT))) {
    SkinPositions<Bones>(in);
    skin.flags |= BSOFTSKINFLAG_POSDONE;
    skin.flags &= (u16)~BSOFTSKINFLAG_PUSHEDOUT;
    wrote = true;
  }
  // Pushing out needs the normals whatever the caller asked.
  if ((needNormal || scale) && !(skin.flags & BSOFTSKINFLAG_NRMDONE)) {
    SkinNormals<Bones>(in);
    skin.flags |= BSOFTSKINFLAG_NRMDONE;
    wrote = true;
  }
  if (scale && !(skin.flags & BSOFTSKINFLAG_PUSHEDOUT) && skin.positionData && skin.normalData) {
    PushOut(skin);
    skin.flags |= BSOFTSKINFLAG_PUSHEDOUT;
    wrote = true;
  }
  if (wrote) GXInvalidateVtxCache();
  if (Bones == 1) {
    // The vertices' slot indices all select the plain object-to-view matrix.
    for (u32 slot = GX_PNMTX1; slot <= GX_PNMTX9; slot += 3) {
      GXLoadPosMtxImm(bViewInfo.GCTotalMatrix, slot);
      GXLoadNrmMtxImm(bViewInfo.GCNormalMatrix, slot);
    }
  }
}

}  // namespace

const float* bSoftSkinCPUPalette(_TBActorInstance* in) {
  const int n = in->actor->matrixPaletteSize;
  if (!in->matrixPalette || !n) return nullptr;
  if (!bLockedCache || n > BSOFTSKIN_MAX_CPU_PALETTE) return in->matrixPalette;
  // Copied again here: a mode may ask for processor skinning after the draw set up, and other users
  // of the locked cache may have run since.
  LCLoadData(bLockedCache, in->matrixPalette, (u32)n * 48u);
  LCQueueWait(0);
  return (const float*)bLockedCache;
}

void skinDLIndexed1CPUVerts(_TBActorInstance* in) { SkinPositions<1>(in); }
void skinDLIndexed2CPUVerts(_TBActorInstance* in) { SkinPositions<2>(in); }
void skinDLIndexed3CPUVerts(_TBActorInstance* in) { SkinPositions<3>(in); }
void skinDLIndexed1CPUNormals(_TBActorInstance* in) { SkinNormals<1>(in); }
void skinDLIndexed2CPUNormals(_TBActorInstance* in) { SkinNormals<2>(in); }
void skinDLIndexed3CPUNormals(_TBActorInstance* in) { SkinNormals<3>(in); }

void skinDLIndexed1CPU(_TBActorInstance* in, int needNormal, int scale) { SkinCPU<1>(in, needNormal, scale); }
void skinDLIndexed2CPU(_TBActorInstance* in, int needNormal, int scale) { SkinCPU<2>(in, needNormal, scale); }
void skinDLIndexed3CPU(_TBActorInstance* in, int needNormal, int scale) { SkinCPU<3>(in, needNormal, scale); }

void DLCopyIndexedVerts(_TBActorInstance* in) {
  _TBSoftSkin& skin = in->actor->softSkin;
  bWaitSoftSkinDrawSync(in->actor);
  const int size = RecordSize(skin);
  if (skin.vertExtra && skin.positionData && skin.positions > 0) {
    float* pos = (float*)skin.positionData.get();
    for (int i = 0; i < skin.positions; ++i) memcpy(pos + 3 * i, skin.vertExtra.get() + (size_t)i * (size_t)size, 12);
    DCStoreRange(pos, (u32)skin.positions * 12u);
  }
  if (skin.vertNormExtra && skin.normalData && skin.normals > 0) {
    s8* out = (s8*)skin.normalData.get();
    for (int i = 0; i < skin.normals; ++i) {
      float n[3];
      memcpy(n, skin.vertNormExtra.get() + (size_t)i * (size_t)size, 12);
      for (int c = 0; c < 3; ++c) out[3 * i + c] = NormalByte(n[c]);
    }
    DCStoreRange(out, (u32)skin.normals * 3u);
  }
  // The arrays no longer hold what this draw skinned: a later layer skins them afresh.
  skin.flags &= (u16) ~(BSOFTSKINFLAG_POSDONE | BSOFTSKINFLAG_NRMDONE | BSOFTSKINFLAG_PUSHEDOUT);
  GXInvalidateVtxCache();
}
