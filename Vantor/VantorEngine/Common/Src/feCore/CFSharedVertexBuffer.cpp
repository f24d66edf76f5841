// The shared vertex buffers.
#include "feCore/CFSharedVertexBuffer.h"

// Hands out one vertex buffer piece by piece: after Create, each Lock returns memory at the used
// mark, and UnlockAndDraw draws what was written and advances the mark. Flip rewinds it for reuse.
CFSharedVertexBuffer::CFSharedVertexBuffer()
    : noof(0), used(0), type(0), size(0), vertBuffer(nullptr), verts(nullptr) {}

CFSharedVertexBuffer::~CFSharedVertexBuffer() {
  if (noof) Destroy();
}

// Does not release an earlier buffer, so call Destroy first.
void CFSharedVertexBuffer::Create(int vType, int vNoof) {
  type = vType;
  noof = vNoof > 0 ? vNoof : 0;
  size = bGetVertexSize(vType);
  used = 0;
  vertBuffer = nullptr;
  if (noof && !bdVertexBufferCreate(&vertBuffer, noof, (unsigned int)vType, 0, 1)) vertBuffer = nullptr;
}

void CFSharedVertexBuffer::Destroy() {
  if (!noof) return;
  noof = 0;
  used = 0;
  bdVertexBufferDestroy(vertBuffer);
  vertBuffer = nullptr;
}

void* CFSharedVertexBuffer::Lock(int* vertsAvailable, int noofVertsRequired) {
  // Padding can push used past noof, hence the clamp to 0.
  const int left = noof - used > 0 ? noof - used : 0;
  if (noofVertsRequired && left < noofVertsRequired) {
    if (vertsAvailable) *vertsAvailable = 0;
    return nullptr;
  }
  if (vertsAvailable) *vertsAvailable = left;
  if (!noof || !vertBuffer) {
    if (vertsAvailable) *vertsAvailable = 0;
    return nullptr;
  }
  u8* memory = (u8*)bdVertexBufferLock(vertBuffer, 0);
  if (!memory) {
    if (vertsAvailable) *vertsAvailable = 0;
    return nullptr;
  }
  return memory + (size_t)used * (size_t)size;
}

void CFSharedVertexBuffer::UnlockAndDraw(int noofVertsAdded, int primType, char* description) {
  (void)description;
  // Unlocks even when nothing is drawn, to match Lock.
  if (vertBuffer) bdVertexBufferUnlock(vertBuffer);
  if (noofVertsAdded <= 0 || !vertBuffer) return;
  // More vertices than Lock handed out would run past the buffer: draw only what fits.
  if (noofVertsAdded > noof - used) noofVertsAdded = noof - used;
  if (noofVertsAdded <= 0) return;
  bdDrawPrimitiveVB((unsigned int)primType, vertBuffer, used, noofVertsAdded);
  used += noofVertsAdded;
  // Pads to a 64-byte boundary: 5 vertices of 24 bytes end at 120, so used moves to 8, at byte
  // 192.
  if (size > 0)
    while (((long long)used * size) % 64 != 0) ++used;
}

// Later locks overwrite from the start, so earlier contents must no longer be needed.
void CFSharedVertexBuffer::Flip() { used = 0; }
