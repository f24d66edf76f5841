// A HUD loaded from a world script: the overlay set builds its drawing ring at the fix-up, in draw
// order, with the nesting of the script as the overlays' parents.
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "load_support.h"

namespace worldtest {
namespace {

TEST_F(LoadTest, AnOverlaySetBuildsItsRingFromTheScript) {
  for (bool binary : {false, true}) {
    qftools::WsWorld w = SmallWorld();
    qftools::WsNode hud;
    hud.keyword = "overlayset";
    hud.name = "Hud";
    hud.record.placement.position[0] = 100.0f;
    hud.record.placement.position[1] = 40.0f;
    qftools::OverlaySetRecordDesc set;
    set.size[0] = 300.0f;
    qftools::WriteOverlaySetRecord(hud.kindData, set);
    qftools::WsNode panel;
    panel.keyword = "containeroverlay";
    panel.name = "Panel";
    qftools::OverlayRecordDesc panelRecord;
    qftools::WriteOverlayRecord(panel.kindData, panelRecord);
    qftools::WsNode icon;
    icon.keyword = "containeroverlay";
    icon.name = "Icon";
    qftools::OverlayRecordDesc iconRecord;
    iconRecord.priorityPresent = 1;
    iconRecord.priority = 5;
    qftools::WriteOverlayRecord(icon.kindData, iconRecord);
    // The list copies the node, so the tree is put together from the leaf up. Icon must be
    // complete before it goes into Panel, and Panel before it goes into hud; a later change to the
    // local icon would not reach the script.
    panel.children = {icon};
    hud.children = {panel};
    w.sectors[0].nodes.push_back(hud);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    // A node of another class gives null here, and the assertion below stops the test before a
    // pointer is used.
    auto* s = dynamic_cast<CFWorldNodeOverlaySet*>((CFWorldNode*)world->FindNode("Hud", nullptr, 1));
    auto* p = dynamic_cast<CFWorldNodeOverlay*>((CFWorldNode*)world->FindNode("Panel", nullptr, 1));
    auto* i = dynamic_cast<CFWorldNodeOverlay*>((CFWorldNode*)world->FindNode("Icon", nullptr, 1));
    ASSERT_TRUE(s && p && i);
    // The ring starts at an overlay that the set holds itself, not at a node of the script.
    ASSERT_EQ(s->rootOverlay, &s->containerOverlay);
    // Priority decides the ring order and nesting does not: Icon is Panel's child and still comes
    // first. The whole ring is container, Icon (5), Panel (80), container.
    EXPECT_EQ(s->rootOverlay->nextOverlay, i) << "priority 5 before 80";
    EXPECT_EQ(i->nextOverlay, p);
    EXPECT_EQ(p->nextOverlay, s->rootOverlay);
    EXPECT_EQ(i->parentOverlay, p);
    EXPECT_EQ(p->parentOverlay, &s->containerOverlay);
    EXPECT_FLOAT_EQ(s->containerOverlay.size[0], 300.0f);
    // The set's placement ends up as position properties of its container; x keeps its sign and y
    // changes it, 40 becoming -40.
    EXPECT_FLOAT_EQ(s->containerOverlay.properties[EFOVERLAYPROPERTY_POS_X].value, 100.0f);
    EXPECT_FLOAT_EQ(s->containerOverlay.properties[EFOVERLAYPROPERTY_POS_Y].value, -40.0f) << "y measured upwards";
  }
}

}  // namespace
}  // namespace worldtest
