// The collision node and collision trees by division (see the header).
#include "frRuntime/CFWorldNodeCollisionNode.h"

#include <math.h>
#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/dataArray.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldSector.h"
#include "NodeRecordFields.h"

namespace {

// Divides a crowd of collision children into a tree of smaller groups, and holds the world node
// that owns such a tree. ParseNode makes the collision node and adds it to the simulation's space,
// PostLoadFixup hangs it below the nearest collision node above it, and CreateSubTree may then
// group its children. Children form a ring whose head, spaceChild, is not itself a child, so loops
// start after the head and stop on reaching it. Group nodes are listed in treeNodes, from which
// DeleteSubTree frees them.
int CountChildren(const _TBCollisionNode* node) {
  int n = 0;
  if (const _TBCollisionNode* ring = node->spaceChild)
    for (const _TBCollisionNode* c = ring->spaceNext; c != ring; c = c->spaceNext) n++;
  return n;
}

}  // namespace

// Returns 1 when the node is divided or needs no division, and 0 when memory or the room in
// treeNodes runs out. The count runs on through the recursion, so all levels append to one list.
int MakeCollisionNodeTreeByDivision(_TBCollisionNode* node, int b, _TBCollisionNode** treeNodes, int maxTreeNodes,
                                    int* count, TBDataArray* array) {
  const int n = CountChildren(node);
  if (n <= b || n < 4 || n > array->maxElements || !node->space) return 1;
  // Groups: b of them for a crowd of b * b or more, else about the square root of n; each gets two
  // children at least.
  int k = b;
  // With b = 4 and n = 10, k grows to 4, as 3 * 3 is below 10. With n = 5 it grows to 3, then
  // drops to 2 because three groups of two need six children.
  if (n < b * b) {
    k = 1;
    while (k * k < n) k++;
  }
  while (k > 1 && n < 2 * k) k--;
  if (k < 2) return 1;
  // Along x when the box is wider in x than in z, else along z.
  int axis = 2;
  // A node without a box, or with equal widths, is divided along z.
  if (const _TBCollisionAABox* box = node->aaBoundingBox)
    if (box->max[0] - box->min[0] > box->max[2] - box->min[2]) axis = 0;
  // The children are copied out first because moving them into groups changes the ring they would
  // be read from.
  _TBCollisionNode** children =
      (_TBCollisionNode**)bkHeapAlloc((unsigned int)(n * sizeof(_TBCollisionNode*)), "File", 0, 0x2001);
  if (!children) return 0;
  int i = 0;
  for (_TBCollisionNode* c = node->spaceChild->spaceNext; c != node->spaceChild; c = c->spaceNext, i++) {
    children[i] = c;
    array->array[i].value = c->position[axis];
    // The index travels with the value, so an entry still leads to its child after the reordering.
    array->array[i].context.i = i;
  }
  array->noofElements = n;
  bDataArrayPartition(&array->array[0], &array->array[n - 1], array->array[0].value);

  int ok = 1, made = 0, nextStart = 0;
  _TBCollisionNode* group = nullptr;
  for (i = 0; i < n; i++) {
    // The first pass always opens a group or breaks, so group is set before any child is moved.
    if (made < k && i == nextStart) {
      _TBCollisionNode* t = *count < maxTreeNodes ? bcCollisionNodeInit(nullptr, FCOLLNODE_TREENODEFLAGS, nullptr, nullptr)
                                                  : nullptr;
      if (!t) {
        ok = 0;
        break;
      }
      // Each group is listed as soon as it exists, so a later failure still leaves it where
      // DeleteSubTree finds it.
      treeNodes[(*count)++] = t;
      bcCollisionNodeAdd(node->space, t, node);
      group = t;
      made++;
      // Spreads the remainder over the groups: 10 children in 4 groups start at 0, 2, 5 and 7,
      // giving sizes 2, 3, 2 and 3. The wide type keeps the product from overflowing.
      nextStart = (int)((long long)n * made / k);
      if (nextStart > n - 1) nextStart = n - 1;
    }
    bcCollisionNodeMove(children[array->array[i].context.i], group);
  }
  bkHeapFree(children);
  if (!ok) return 0;
  // The new groups, which are the children with children of their own that are not the node's own.
  for (_TBCollisionNode* c = node->spaceChild->spaceNext; c != node->spaceChild; c = c->spaceNext)
    if (c->spaceChild && !(c->flags & FCOLLNODE_OWNCHILD))
      if (!MakeCollisionNodeTreeByDivision(c, b, treeNodes, maxTreeNodes, count, array)) return 0;
  return 1;
}

CFWorldNodeCollisionNode::CFWorldNodeCollisionNode()
    : CFWorldNode(EFWORLDNODETYPE_COLLISIONNODE, EFWORLDNODESUBTYPE_FIRST),
      cNode(nullptr),
      treeNodes(nullptr),
      noofTreeNodes(0),
      branchesPerLevel(0) {}

CFWorldNodeCollisionNode::~CFWorldNodeCollisionNode() {
  if (cNode) {
    // The node is taken out of its space before it is deleted, so the space keeps no link to freed
    // memory.
    if (cNode->space) bcCollisionNodeRemove(cNode->space, cNode, 0);
    bcCollisionNodeDelete(cNode);
    cNode = nullptr;
  }
  DeleteSubTree();
}

void CFWorldNodeCollisionNode::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  frrecord::FieldReader r(world, "collision node");
  // Bits and names are paired by index, and the six values are read in this order, so all three
  // must change together.
  static const int kBits[6] = {BCOLLNODE_MOVABLE,  BCOLLNODE_AUTOBOUNDS,    BCOLLNODE_NOSELFTEST,
                               BCOLLNODE_EXCLUDED, BCOLLNODE_NOSIBLINGTEST, BCOLLNODE_NORINGTEST};
  static const char* const kNames[6] = {"movable", "bounds of the children", "no self test",
                                        "excluded", "no sibling test", "no ring test"};
  int flags = BCOLLNODE_OWNBOX;
  for (int i = 0; i < 6; i++)
    if (r.Int(kNames[i])) flags |= kBits[i];
  const int branches = r.Int("branches per level");
  if (!r.ok()) return;
  // The limits are those of the signed char that stores the value below.
  if (branches < -128 || branches > 127) return world->fFailParse("collision node record: branches per level out of range");
  if (cNode) return world->fFailParse("collision node record: the node already has a collision node");
  branchesPerLevel = (signed char)branches;
  cNode = bcCollisionNodeInit(nullptr, flags, nullptr, nullptr);
  if (!cNode) return world->fFailParse("collision node record: no memory for the collision node");
  cNode->feCollisionNode = this;
  CFWorldNodeSimulation* simulation = frFindSimulationNode(parent, sector);
  if (simulation && simulation->HasSimulation()) bcCollisionNodeAdd(simulation->space, cNode, nullptr);
  SetPollingFlags(FWORLDPOLLFLAG_SECTORLOAD, FWORLDPOLLFLAG_SECTORLOAD);
}

void CFWorldNodeCollisionNode::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNode::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0 || !cNode || !cNode->space) return;
  // Climbs to the nearest collision node in the same space and stops at a simulation node.
  // Ancestors of another kind, without a collision node or in another space, are passed over.
  for (CFWorldNode* n = parent; n; n = n->parent) {
    if (n->type == EFWORLDNODETYPE_SIMULATION) return;
    if (n->type != EFWORLDNODETYPE_COLLISIONNODE) continue;
    CFWorldNodeCollisionNode* above = dynamic_cast<CFWorldNodeCollisionNode*>(n);
    if (!above || !above->cNode || above->cNode->space != cNode->space) continue;
    bcCollisionNodeMove(cNode, above->cNode);
    if (cNode->aaBoundingBox) {
      int what = 7;
      bCollisionNodeAutoUpdate(cNode->space, cNode, &what);
    }
    return;
  }
}

void CFWorldNodeCollisionNode::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeCollisionNode* d = dynamic_cast<CFWorldNodeCollisionNode*>(destPtr);
  if (!d || !cNode) return;
  if (d->cNode) {
    bcCollisionNodeDelete(d->cNode);
    d->cNode = nullptr;
  }
  // These bits belong to the source node's own situation; CreateSubTree, for one, sets the
  // own-child bit on nodes it is about to group.
  const int flags = cNode->flags & ~(int)(FCOLLNODE_OWNCHILD | BCOLLNODE_CALLERSTORAGE | BCOLLNODE_NOBODY);
  if (cNode->aaBoundingBox) {
    d->cNode = bcCollisionNodeInit(nullptr, flags | BCOLLNODE_AUTOBOUNDS | BCOLLNODE_OWNBOX, nullptr, nullptr);
    // The box is copied by value, so each node keeps its own. The tree is not copied, and the
    // destination has to build one itself.
    if (d->cNode && d->cNode->aaBoundingBox) memcpy(d->cNode->aaBoundingBox, cNode->aaBoundingBox, sizeof(_TBCollisionAABox));
  } else {
    d->cNode = bcCollisionNodeInit(nullptr, flags, nullptr, nullptr);
  }
  if (d->cNode) d->cNode->feCollisionNode = d;
  d->branchesPerLevel = branchesPerLevel;
}

// The argument points to an int of flags; null leaves the node unchanged.
void CFWorldNodeCollisionNode::InitialiseFromStructure(void* flags) {
  if (!flags) return;
  if (cNode) bcCollisionNodeDelete(cNode);
  cNode = bcCollisionNodeInit(nullptr, *(const int*)flags, nullptr, nullptr);
  if (cNode) cNode->feCollisionNode = this;
}

void CFWorldNodeCollisionNode::CreateSubTree() {
  if (!cNode || !cNode->space || branchesPerLevel <= 1) return;
  if (treeNodes) DeleteSubTree();
  const int n = CountChildren(cNode);
  // Marked before any group is added, since the mark is what later tells original children from
  // new groups.
  if (n > 0)
    for (_TBCollisionNode* c = cNode->spaceChild->spaceNext; c != cNode->spaceChild; c = c->spaceNext)
      bcCollisionNodeSetFlags(c, FCOLLNODE_OWNCHILD, FCOLLNODE_OWNCHILD);
  if (n <= branchesPerLevel) return;
  // Groups hold two children or more, so n children never need more than n - 1 groups. Here n is
  // at least 3, so the size is never zero.
  treeNodes = (_TBCollisionNode**)bkHeapAlloc((unsigned int)((n - 1) * sizeof(_TBCollisionNode*)), "File", 0, 0x2001);
  TBDataArray* array = treeNodes ? bmDataArrayCreate(n, BDATAARRAY_NOTEMP) : nullptr;
  if (!array) {
    bkHeapFree(treeNodes);
    treeNodes = nullptr;
    return;
  }
  int count = 0;
  MakeCollisionNodeTreeByDivision(cNode, branchesPerLevel, treeNodes, n - 1, &count, array);
  bkHeapFree(array);
  // The count covers the groups made even when the division stopped early, so a partial tree is
  // kept and can still be freed.
  noofTreeNodes = count;
}

// Ends with an empty list and a zero count, so a second call finds nothing to delete.
void CFWorldNodeCollisionNode::DeleteSubTree() {
  for (int i = 0; i < noofTreeNodes; i++) {
    _TBCollisionNode* t = treeNodes[i];
    if (!t) continue;
    if (t->space) bcCollisionNodeRemove(t->space, t, 0);
    bcCollisionNodeDelete(t);
  }
  bkHeapFree(treeNodes);
  treeNodes = nullptr;
  noofTreeNodes = 0;
}
