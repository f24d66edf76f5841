// An actor of named nodes for the enemy tests that read an actor node's place: the actor writer's
// display-list actor made from a source text, fixed up in an engine-heap block of its own, behind an
// actor resource with its instance. The test sets a node's matrix itself (nothing animates it here).
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFActorResource.h"

namespace enemytest {

class NodeActor {
 public:
  /// An actor whose nodes are those of the source ("node NAME PARENT" lines, one box on the first).
  explicit NodeActor(const std::string& nodes) {
    const std::string source = "form displaylist\n" + nodes + "box " + FirstNode(nodes) +
                               " solid 808080ff -10 0 -10 10 20 10\nbounds -10 10 0 20 -10 10 20\n";
    qftools::ActorDesc desc;
    std::string error;
    EXPECT_TRUE(qftools::ParseActorSource(source, &desc, &error)) << error;
    const std::vector<uint8_t> image = qftools::BuildActor(desc);
    block_ = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block_, image.data(), image.size());
    _TBActor* actor = bFixupActorImage(block_, (int)image.size(), bkPackageID(0), "nodes");
    EXPECT_NE(actor, nullptr);
    if (!actor) return;
    resource = new ("File", 0, 0x1001) CFActorResource(0u, "nodes", 0, 0);
    resource->actorPtrs[0] = actor;
    resource->actorInstance = baInitActorInstance(nullptr, actor, 0, 0);
    if (resource->actorInstance) memcpy(resource->actorInstance->objectToWorld, bIdentityMatrix, sizeof(TBMatrix));
  }
  NodeActor(const NodeActor&) = delete;
  NodeActor& operator=(const NodeActor&) = delete;
  ~NodeActor() {
    if (owner_) owner_->actorResource = nullptr;
    delete resource;
    if (block_) bkHeapFree(block_);
  }

  /// Worn by the node until the actor goes.
  void GiveTo(CFWorldNodeProp* node) {
    owner_ = node;
    node->actorResource = resource;
  }
  _TBActorNodeInstance* Node(const char* name) const {
    return resource ? resource->FindNode(bkStringCRC(name, 0)) : nullptr;
  }
  /// Puts the node at (x, y, z) of the actor's object space, unturned.
  void PlaceNode(const char* name, float x, float y, float z) {
    _TBActorNodeInstance* n = Node(name);
    ASSERT_NE(n, nullptr) << name;
    memcpy(n->nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
    n->nodeToLocalWorld[3][0] = x, n->nodeToLocalWorld[3][1] = y, n->nodeToLocalWorld[3][2] = z;
  }

  CFActorResource* resource = nullptr;

 private:
  static std::string FirstNode(const std::string& nodes) {
    const size_t at = nodes.find("node ") + 5;
    return nodes.substr(at, nodes.find(' ', at) - at);
  }
  void* block_ = nullptr;
  CFWorldNodeProp* owner_ = nullptr;
};

}  // namespace enemytest
