// A world with one sector for the node tests, test node kinds whose update runs a hook, and a reader
// of common node records written by the world-script writer.
#pragma once
#include <functional>

#include "entityclass_support.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"

namespace worldtest {

class TestNode : public CFWorldNode {
 public:
  explicit TestNode(EFWorldNodeType t = EFWORLDNODETYPE_NODE) : CFWorldNode(t, EFWORLDNODESUBTYPE_FIRST) {}
  void Update() override {
    ++updates;
    CFWorldNode::Update();
    // Last: the hook may delete the node.
    if (onUpdate) onUpdate(this);
  }
  std::function<void(TestNode*)> onUpdate;
  int updates = 0;
};

class TestAdvancedNode : public CFWorldNodeAdvanced {
 public:
  TestAdvancedNode() : CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST) {}
};

class NodeTest : public EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    sector = NewSector("World");
  }
  void TearDown() override {
    for (CFWorldSector* s : ownSectors) delete s;
    for (CFMode_World* w : ownWorlds) delete w;
    delete world;
    EntityClassTest::TearDown();
  }
  CFMode_World* NewWorld() {
    ownWorlds.push_back(new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World"));
    ownWorlds.back()->fCreateAttachmentPool();
    return ownWorlds.back();
  }
  CFWorldSector* NewSector(const char* name, CFMode_World* in = nullptr) {
    CFWorldSector* s = new ("File", 0, 0x1001) CFWorldSector(name, nullptr, in ? in : world);
    ownSectors.push_back(s);
    return s;
  }
  /// Names the node, links it at the top of the sector (or under parent) and puts it in the tree.
  template <class T>
  T* Add(T* node, const char* name, CFWorldNode* parent = nullptr, CFWorldSector* in = nullptr) {
    node->crc = bkStringLwrCRC(name, 0);
    CFWorldSector* s = in ? in : sector;
    if (parent)
      s->AttachChildNode(node, parent);
    else
      s->AttachSiblingNode(node, nullptr);
    CFMode_World* w = s->world;
    if (!w->bsTreeRoot)
      w->bsTreeRoot = node;
    else
      w->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  TestNode* AddNode(const char* name, CFWorldNode* parent = nullptr, EFWorldNodeType t = EFWORLDNODETYPE_NODE) {
    return Add(new ("File", 0, 0x1001) TestNode(t), name, parent);
  }
  /// Parses the record (then a marker word) into the node with the world as the reader.
  void Parse(CFWorldNode* node, const qftools::NodeRecordDesc& record, bool binary,
             const qftools::AdvancedRecordDesc& advanced = {}) {
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, record);
    if (dynamic_cast<CFWorldNodeAdvanced*>(node)) qftools::WriteAdvancedRecord(s, advanced);
    s.Word("next");
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    node->ParseNode(world);
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
  }

  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  std::vector<CFWorldSector*> ownSectors;
  std::vector<CFMode_World*> ownWorlds;
  std::vector<unsigned char> script;
};

}  // namespace worldtest
