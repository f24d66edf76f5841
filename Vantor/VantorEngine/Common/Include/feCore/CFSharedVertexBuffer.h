// The shared vertex buffers (minimal until the vertex buffers are built).
#pragma once

class CFSharedVertexBuffer {
 public:
  CFSharedVertexBuffer();
  ~CFSharedVertexBuffer();
  /// Creates the buffer for count vertices of a type; 1 on success.
  int Create(int vertexType, int count);
  void Destroy();
  void Flip();

  int vertexType;
  int count;
  int flips;
};

#define BVERTTYPE_SINGLE 0
#define BVERTTYPE_SINGLE2D 1
