// The collision node: one grouping node in the broad-phase collision space of a simulation world. The
// collision nodes of the simulation objects below it gather under it, so that the broad phase can pass
// over a whole group at once; while its sector is loaded a group of more than branchesPerLevel children
// gets a further level of intermediate nodes, made by dividing the children along the longer horizontal
// axis of its box, again and again.
#pragma once
#include "bCollision/colSpace.h"
#include "frRuntime/CFWorldNode.h"

struct TBDataArray;

/// The node flag of a node's own children: a child is never divided itself.
#define FCOLLNODE_OWNCHILD 0x40000000
/// The flags of an intermediate node made by division.
#define FCOLLNODE_TREENODEFLAGS 0x20000C41

class CFWorldNodeCollisionNode : public CFWorldNode {
 public:
  /// Type COLLISIONNODE, sub-type 0, no collision node yet.
  CFWorldNodeCollisionNode();
  /// Takes the collision node out of its space and deletes it and the intermediate nodes.
  ~CFWorldNodeCollisionNode() override;
  /// The common record and seven integers; the collision node joins the space of the simulation the
  /// node joins (frFindSimulationNode), or none.
  void ParseNode(CFMode_World* world) override;
  /// Pass 0: hangs the collision node under that of the nearest collision-node ancestor within the same
  /// simulation.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The clone gets a collision node of its own (with a copy of the box), in no space.
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void SectorLoaded() override { CreateSubTree(); }
  void SectorUnloaded() override { DeleteSubTree(); }
  /// A node made by code: flags points to the collision node's flags.
  void InitialiseFromStructure(void* flags) override;
  /// Divides the children while there are more than branchesPerLevel of them (in a space only).
  virtual void CreateSubTree();
  /// Takes the intermediate nodes out again, their children back under their parents.
  virtual void DeleteSubTree();

  _TBCollisionNode* cNode;       ///< its feCollisionNode points back here
  _TBCollisionNode** treeNodes;  ///< intermediate nodes made by division
  int noofTreeNodes;
  signed char branchesPerLevel;  ///< the most children a node keeps undivided; 1 or less: never divide
};

/// Divides node's children (when more than b and at least 4) into groups under new intermediate nodes
/// stored from treeNodes[*count] on (at most maxTreeNodes in all), then divides each new group the same
/// way. array is a sort array of at least as many elements as node has children. The nodes made so far
/// are counted in *count; 0 when the heap had no room for a step (what was made stays), else 1.
int MakeCollisionNodeTreeByDivision(_TBCollisionNode* node, int b, _TBCollisionNode** treeNodes, int maxTreeNodes,
                                    int* count, TBDataArray* array);
