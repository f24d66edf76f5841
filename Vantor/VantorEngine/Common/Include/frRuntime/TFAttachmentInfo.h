// One attachment of a child node to a parent node: what the child follows (position, orientation,
// scale), the transform it follows and an optional offset. The records live in the world's fixed pool;
// a record is free when its parent and its parent's name CRC are both zero.
#pragma once

class CFTransform;
class CFWorldNode;

#define FATTACHFLAG_POSITION 0x80000000u
#define FATTACHFLAG_ORIENTATION 0x40000000u
#define FATTACHFLAG_SCALE 0x20000000u
#define FATTACHFLAG_KEEPOFFSET 0x10000000u
#define FATTACHFLAG_ISCLONED 0x08000000u

union TFAttachmentFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int isCloned : 1;     // made by replication, still to be moved to the copy of its parent
    unsigned int keepOffset : 1;   // the offset keeps the child's present world placement
    unsigned int scale : 1;
    unsigned int orientation : 1;
    unsigned int position : 1;     // 0x80000000
  };
};
static_assert(sizeof(TFAttachmentFlags) == 4, "a flag word is 32 bits");

struct TFAttachmentInfo {
  TFAttachmentFlags attachFlags;
  unsigned int attachCRC;          // name CRC of the parent node
  CFTransform* attachTransform;    // what is followed; one hard reference
  unsigned int attachMeshNodeCRC;  // the parent actor's node followed; 0 for the parent itself
  CFTransform* attachOffset;       // placement relative to what is followed; one hard reference
  CFWorldNode* attachChild;
  CFWorldNode* attachParent;       // null until resolved
  TFAttachmentInfo* prev;          // the ring of attachments to the same parent
  TFAttachmentInfo* next;
  unsigned int lastUpdatedFrame;   // flip count when last applied
};
