// The shared vertex buffers: frame-wide buffers that code drawing small batches every frame (2D
// overlays, effects, sprites, trails) appends its vertices to and draws at once. Filled from the start
// every frame; CFSystem holds the engine's two ("verts2d" 2D and "verts3d" 3D vertices).
#pragma once
#include "bDisplay/display.h"

class CFSharedVertexBuffer {
 public:
  CFSharedVertexBuffer();
  ~CFSharedVertexBuffer();
  /// Stores the type and capacity and, with a capacity, creates the display's vertex buffer.
  void Create(int vType, int vNoof);
  /// Destroys the vertex buffer when created; the capacity becomes 0.
  void Destroy();
  /// The first free vertex, with the number still free through vertsAvailable (when not NULL); NULL
  /// (0 available) when fewer than noofVertsRequired are left or nothing was created.
  void* Lock(int* vertsAvailable, int noofVertsRequired);
  /// Unlocks and draws the noofVertsAdded vertices written after Lock as one primitive; the next batch
  /// starts on a 64-byte boundary. The description is not used.
  void UnlockAndDraw(int noofVertsAdded, int primType, char* description);
  /// Makes the whole capacity free again (once a frame).
  void Flip();

  int noof;                    // capacity in vertices; 0 = not created
  int used;                    // vertices handed out this frame
  int type;                    // EVertexType
  int size;                    // bytes per vertex
  _TBVertexBuffer* vertBuffer;
  void* verts;                 // not used
};
