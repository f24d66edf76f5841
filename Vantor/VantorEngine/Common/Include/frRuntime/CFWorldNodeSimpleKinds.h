// Small node kinds that carry data for the scripts and the game: groups of nodes, reference points,
// data tables of entity-class rows, grids of cells and placeholder nodes.
#pragma once
#include "bDisplay/font.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFEntityClass;
class CFWorldSector;

/// Groups nest inside groups at most this deep when asked for a point (a group may hold itself).
#define FWORLDNODEGROUP_MAX_NESTING 32

/// A named list of nodes (or, filled by the game, sectors), resolved by name at load.
class CFWorldNodeGroup : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeGroup() : CFWorldNodeAdvanced(EFWORLDNODETYPE_GROUP, EFWORLDNODESUBTYPE_FIRST) {}
  ~CFWorldNodeGroup() override;
  void ParseNode(CFMode_World* world) override;
  /// Pass 0: each member's name becomes the node it names, or null.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// 1 when a member trigger box, sphere or beam, or a member group, contains the point.
  virtual int ContainsPoint(float* point);

  int firstFreeItem = 0;   // the number of members
  int lastUsedItem = -1;   // the last member's index
  int maxGroupItems = 0;   // the array's capacity
  union {
    CFWorldNode** nodePtrs = nullptr;  // owned, maxGroupItems entries; null slots until fix-up
    CFWorldSector** sectorPtrs;
  };
  unsigned int* nodeCRCs = nullptr;  // the members' names as read, until fix-up (owned)

 private:
  int ContainsPointAt(float* point, int depth);
};

class CFWorldNodeRefPoint : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeRefPoint() : CFWorldNodeAdvanced(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST) {}
};

/// A reference point holding a line of text (from its entity class) for the game to draw.
class CFWorldNodeTextHolderRefPoint : public CFWorldNodeRefPoint {
 public:
  CFWorldNodeTextHolderRefPoint();
  /// Every pass: visible and the midground poll follow enabled; the shared formatting is set; the text
  /// comes from a text-holder entity class (empty with any other class or none).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Render_Midground(TFRoomViewInfo*) override {}
  unsigned short text[128];
  static _TBFontFormatting formatting;
};

class CFWorldNodeDummy : public CFWorldNode {
 public:
  CFWorldNodeDummy() : CFWorldNode(EFWORLDNODETYPE_DUMMY, EFWORLDNODESUBTYPE_FIRST) {}
};

/// A table of entity-class rows.
class CFWorldNodeDataTable : public CFWorldNode {
 public:
  CFWorldNodeDataTable() : CFWorldNode(EFWORLDNODETYPE_DATATABLE, EFWORLDNODESUBTYPE_FIRST) {}
  ~CFWorldNodeDataTable() override;
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// params: the row count (signed 32-bit) first; that many null rows are made.
  void InitialiseFromStructure(void* params) override;

  int noofRows = 0;
  CFEntityClass** rows = nullptr;  // owned, one reference or null each
};

/// One cell of a cell array: its flags (the first declared the most significant bit) and its class.
struct TFCellArrayCell {
  union {
    unsigned int allFlags;
    struct {
      unsigned int : 22;
      unsigned int northWestValid : 1;
      unsigned int westValid : 1;
      unsigned int southWestValid : 1;
      unsigned int southValid : 1;
      unsigned int southEastValid : 1;
      unsigned int eastValid : 1;
      unsigned int northEastValid : 1;
      unsigned int northValid : 1;
      unsigned int valid : 1;
      unsigned int pad : 1;  // 0x80000000
    };
  };
  CFEntityClass* entityClass;  // one reference, or null
};

/// A grid of cells over inclusive u and v index ranges.
class CFWorldNodeCellArray : public CFWorldNode {
 public:
  CFWorldNodeCellArray() : CFWorldNode(EFWORLDNODETYPE_CELLARRAY, EFWORLDNODESUBTYPE_FIRST) {}
  ~CFWorldNodeCellArray() override;
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// params: the cell count (signed 32-bit) first; that many clear cells are made.
  void InitialiseFromStructure(void* params) override;

  int noofCells = 0;
  int uCellMin = 0, uCellMax = 0, vCellMin = 0, vCellMax = 0;
  float uCellSize = 0, vCellSize = 0;
  TFCellArrayCell* cells = nullptr;  // owned
};
