// A world script whose nodes carry generated entity classes: the records are read whole, each later
// record from its own place, and the nodes' fix-up resolves the classes' references against the world.
#include "../WorldRuntime/load_support.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "qexp_GameObject.h"
#include "worldScriptWriterEntityClasses.h"

namespace {

class ClassWorld : public worldtest::LoadTest {};

}  // namespace

TEST_F(ClassWorld, ANodesClassResolvesANodeASectorOrNothing) {
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("Game Object");
  ASSERT_NE(row, nullptr);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    std::map<std::string, qftools::WsFieldValue> values;
    values["revolutionGraphicalEffect"].numbers = {(double)bkStringLwrCRC("Lamp", 0)};
    values["decalSystem"].numbers = {(double)bkStringLwrCRC("East", 0)};
    values["shadowScale"].numbers = {2.5};
    qftools::WsNode crate;
    crate.keyword = "node";
    crate.name = "Crate";
    crate.entityClass = qftools::EntityClassRecord(*row, values);
    qftools::WsNode barrel = crate;
    barrel.name = "Barrel";
    values["revolutionGraphicalEffect"].numbers = {(double)bkStringLwrCRC("Nowhere", 0)};
    barrel.entityClass = qftools::EntityClassRecord(*row, values);
    w.sectors[0].nodes.push_back(crate);
    w.sectors[0].nodes.push_back(barrel);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* lamp = world->FindNodeByCrc(bkStringLwrCRC("Lamp", 0), nullptr, 1);
    CFWorldNode* crateNode = world->FindNodeByCrc(bkStringLwrCRC("Crate", 0), nullptr, 1);
    CFWorldNode* barrelNode = world->FindNodeByCrc(bkStringLwrCRC("Barrel", 0), nullptr, 1);
    ASSERT_TRUE(lamp && crateNode && barrelNode);
    auto* c = dynamic_cast<CECGameObject*>(crateNode->entityClass);
    auto* b = dynamic_cast<CECGameObject*>(barrelNode->entityClass);
    ASSERT_TRUE(c && b);
    EXPECT_EQ(c->shadowScale, 2.5f);
    EXPECT_EQ(c->revolutionGraphicalEffect.Node(), lamp);
    ASSERT_NE(c->decalSystem.Sector(), nullptr);
    EXPECT_EQ(c->decalSystem.Node(), nullptr);
    EXPECT_EQ(b->revolutionGraphicalEffect.nodePtr, nullptr);
    delete world;
    world = nullptr;
  }
}
