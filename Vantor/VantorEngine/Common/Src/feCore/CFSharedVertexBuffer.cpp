// The shared vertex buffers (minimal until the vertex buffers are built).
#include "feCore/CFSharedVertexBuffer.h"

CFSharedVertexBuffer::CFSharedVertexBuffer() : vertexType(0), count(0), flips(0) {}
CFSharedVertexBuffer::~CFSharedVertexBuffer() { Destroy(); }
int CFSharedVertexBuffer::Create(int type, int n) {
  vertexType = type;
  count = n;
  return 1;
}
void CFSharedVertexBuffer::Destroy() { count = 0; }
void CFSharedVertexBuffer::Flip() { ++flips; }
