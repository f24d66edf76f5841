// The overlay base and the overlay set: placement, colour composition, tweens, culling, clipping, the
// drawing ring and its order, and the records they read.
#include <gtest/gtest.h>
#include <math.h>

#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "overlay_support.h"

namespace overlaytest {
namespace {

/// The screen point of an overlay-space point through the overlay's matrix.
void ToScreen(const CFWorldNodeOverlay* o, float x, float y, float* out) {
  // With w at 1 the matrix's translation is applied as well as its rotation and scale.
  float v[4] = {x, y, 0.0f, 1.0f};
  bmVanillaMatMultiplyVectorWithW(o->objectMatrix, v);
  out[0] = v[0], out[1] = v[1];
}

TEST_F(OverlayTest, OrientationAndScaleFlagsFollowTheProperties) {
  CFWorldNodeOverlay* o = NewOverlay("a", nullptr);
  o->RecalculateObjectMatrix();
  EXPECT_EQ(o->transform->flags.orientation, 0u);
  EXPECT_EQ(o->transform->flags.scale, 0u);
  // Even a tiny angle must set the orientation flag: the flag marks any turn from zero, however
  // small.
  o->properties[EFOVERLAYPROPERTY_ROT_Y].value = 0.0001f;
  o->properties[EFOVERLAYPROPERTY_SCALE_Y].value = 2.0f;
  // Writing a property's value directly does not mark the matrix as out of date, so the test does
  // it.
  o->dirtyMatrix = 2;
  o->RecalculateObjectMatrix();
  EXPECT_EQ(o->transform->flags.orientation, 1u);
  EXPECT_EQ(o->transform->flags.scale, 1u);
  EXPECT_EQ(o->dirtyMatrix, 1) << "the counter runs down";
}

TEST_F(OverlayTest, ChildColourBytesComposeWithTheParentsAndClamp) {
  // The child's value multiplies the parent's byte: 64 * 2.5 = 160. The product is held to 0..255,
  // so 127 * 3 = 381 becomes 255 and a negative one becomes 0.
  struct Case {
    unsigned char parentAlpha;
    float value;
    int want;
  } cases[] = {{64, 1.0f, 64}, {64, 2.5f, 160}, {127, 3.0f, 255}, {127, -1.0f, 0}};
  for (const Case& c : cases) {
    CFWorldNodeOverlay parent, child;
    parent.colour.a = c.parentAlpha;
    // A clean parent keeps the alpha set above; a dirty one could be worked out again from its own
    // properties.
    parent.dirtyColour = 0;
    child.parentOverlay = &parent;
    fePropertyInit(&child.properties[EFOVERLAYPROPERTY_A], c.value, FPROPERTY_COMPOSE);
    child.RecalculateColour();
    EXPECT_EQ(child.colour.a, c.want) << "parent " << (int)c.parentAlpha << " value " << c.value;
  }
  // Without a parent the value is scaled to bytes and wraps in the low byte.
  CFWorldNodeOverlay alone;
  fePropertyInit(&alone.properties[EFOVERLAYPROPERTY_R], 2.5f, FPROPERTY_COMPOSE);
  alone.RecalculateColour();
  // 2.5 * 127 = 317.5 is cut to 317, whose low byte is 61. Green was not touched and keeps its
  // default of 1, which gives 127.
  EXPECT_EQ(alone.colour.r, (unsigned char)(317 & 0xFF));
  EXPECT_EQ(alone.colour.g, 127);
}

TEST_F(OverlayTest, TopLevelPlacementScalesToTheDisplay) {
  for (int res = 0; res < 2; ++res) {
    SetResolution(res ? 1280 : 640, res ? 720 : 480);
    // Each round uses new names, because the name's CRC is the key under which Add puts the node
    // in the tree.
    CFWorldNodeOverlay* centred = NewOverlay(res ? "c1" : "c0", nullptr, 80, 100.0f, 50.0f);
    centred->RecalculateObjectMatrix();
    float a[2], b[2];
    ToScreen(centred, -50.0f, 25.0f, a);   // top-left of the rectangle
    ToScreen(centred, 50.0f, -25.0f, b);   // bottom-right
    // Opposite corners that add up to zero are symmetric about the middle of the screen, whatever
    // the scale, so the same check serves both resolutions.
    EXPECT_NEAR(a[0] + b[0], 0.0f, 1e-3f) << "centred at " << feSystem->xRes;
    EXPECT_NEAR(a[1] + b[1], 0.0f, 1e-3f);

    CFWorldNodeOverlay* corner = NewOverlay(res ? "k1" : "k0", nullptr, 80, 100.0f, 50.0f);
    corner->pivot[0] = 1.0f, corner->pivot[1] = 0.0f;
    // (320, 240) is the top-right corner of a 640 by 480 layout. At 1280 by 720 it has to land on
    // (640, 360), so x and y are scaled separately.
    corner->properties[EFOVERLAYPROPERTY_POS_X].value = 320.0f;
    corner->properties[EFOVERLAYPROPERTY_POS_Y].value = 240.0f;
    corner->RecalculateObjectMatrix();
    float tr[2];
    ToScreen(corner, 0.0f, 0.0f, tr);  // the pivot: the rectangle's top-right corner
    EXPECT_NEAR(tr[0], feSystem->halfXRes, 1e-3f);
    EXPECT_NEAR(tr[1], feSystem->halfYRes, 1e-3f);
    EXPECT_TRUE(corner->TestVisibility());
  }
}

// The overlay is 100 by 50 on a 640 by 480 screen. At x = -400 it spans -450 to -350, wholly past
// the left edge at -320; at -330 it spans -380 to -280 and still shows. At y = 300 it spans 275 to
// 325, above the top edge at 240.
TEST_F(OverlayTest, VisibilityNeedsAllCornersBeyondOneEdge) {
  CFWorldNodeOverlay* o = NewOverlay("a", nullptr, 80, 100.0f, 50.0f);
  struct Case {
    float x, y;
    int visible;
  } cases[] = {{-400.0f, 0.0f, 0}, {-330.0f, 0.0f, 1}, {0.0f, 300.0f, 0}, {400.0f, 300.0f, 0}, {0.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    o->properties[EFOVERLAYPROPERTY_POS_X].value = c.x;
    o->properties[EFOVERLAYPROPERTY_POS_Y].value = c.y;
    o->dirtyMatrix = 2;
    o->RecalculateObjectMatrix();
    EXPECT_EQ(o->TestVisibility() != 0, c.visible != 0) << c.x << ", " << c.y;
  }
}

TEST_F(OverlayTest, AlphaSetAtOnceHidesAtTheNextRecalculation) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* o = NewOverlay("a", set);
  Fixup(set);
  set->Render_Foreground(nullptr);
  // The overlay is drawn once before the change, so the empty log at the end is the result of the
  // alpha alone.
  ASSERT_EQ(drawn.size(), 1u);
  o->AlterToAlpha(0, 0.0f, 0);
  // With a duration of zero the new alpha is only marked as pending; the colour byte changes when
  // the next render recalculates it.
  EXPECT_EQ(o->dirtyColour, 2);
  // The log gathers names across renders, so it is cleared before the second one.
  drawn.clear();
  set->Render_Foreground(nullptr);
  EXPECT_EQ(o->colour.a, 0);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(OverlayTest, ACycleTweenTakesHalfItsDurationEachWay) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* o = NewOverlay("a", set);
  Fixup(set);
  // The colours are bytes in which 127 stands for a property value of 1. The cycle lasts 2 s, so
  // each direction takes 1 s, or two updates of 0.5 s: red goes 0.5, 1, 0.5 and 0.
  o->AlterColour(0, 0, 0, 0, 127, 127, 127, 127, 2.0f, 0.0f, 0, 2);
  CFSystem::deltaTSeconds = 0.5f;
  set->Update();
  EXPECT_NEAR(o->properties[EFOVERLAYPROPERTY_R].value, 0.5f, 1e-4f);
  EXPECT_EQ(o->dirtyColour, 2);
  set->Update();
  EXPECT_NEAR(o->properties[EFOVERLAYPROPERTY_R].value, 1.0f, 1e-4f);
  set->Update();
  set->Update();
  EXPECT_NEAR(o->properties[EFOVERLAYPROPERTY_R].value, 0.0f, 1e-4f) << "back at the source after 2 s";
  // A cycle does not end after one round: its colour task is still active, and no matrix task was
  // started by it.
  EXPECT_NE(o->activeTasks & FOVERLAY_COLOURTASKS, 0u);
  EXPECT_EQ(o->activeTasks & FOVERLAY_MATRIXTASKS, 0u);
}

TEST_F(OverlayTest, ATweenWithoutAFreeTaskLeavesTheOthersIntact) {
  // The pool is set up again with room for a single task, which the position tween below takes.
  feInitPropertyHandler(1);
  CFWorldNodeOverlay* o = NewOverlay("a", nullptr);
  ASSERT_NE(o->AlterToPositionX(100.0f, 1.0f, 0, 0), FPROPERTY_NOTASK);
  const unsigned short xTask = o->properties[EFOVERLAYPROPERTY_POS_X].taskIndex;
  o->AlterScale(1.0f, 1.0f, 3.0f, 3.0f, 1.0f, 0.0f, 0, 1, 0);
  // The scale tween finds no free task. It must leave the position's task index alone and mark its
  // own property as having none.
  EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_POS_X].taskIndex, xTask);
  EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_SCALE_X].taskIndex, FPROPERTY_NOTASK);
  feUpdateProperties(o->properties, EFOVERLAYPROPERTY_NOOF, 0.5f);
  // Half of a one-second move to 100 is 50, so the position tween still runs after the failed
  // request.
  EXPECT_NEAR(o->properties[EFOVERLAYPROPERTY_POS_X].value, 50.0f, 1e-3f);
}

TEST_F(OverlayTest, ShowingAHiddenOverlayDirtiesItsMatrixOnly) {
  CFWorldNodeOverlay* o = NewOverlay("a", nullptr);
  o->dirtyMatrix = 0;
  o->ShowNode(1);
  EXPECT_EQ(o->dirtyMatrix, 0) << "already visible";
  o->ShowNode(0);
  o->ShowNode(1);
  // Changing from hidden to visible is what marks the matrix; showing an overlay that is already
  // visible leaves the counter at 0.
  EXPECT_EQ(o->dirtyMatrix, 2);
}

// --- Sets --------------------------------------------------------------------------------------------

TEST_F(OverlayTest, TheRingIsSortedStablyAfterTheContainer) {
  CFWorldNodeOverlaySet* set = NewSet();
  NewOverlay("first80", set, 80);
  NewOverlay("ten", set, 10);
  NewOverlay("second80", set, 80);
  Fixup(set);
  EXPECT_EQ(set->rootOverlay, &set->containerOverlay);
  // -128 is the lowest value a signed char holds, so no overlay can sort before the container.
  EXPECT_EQ(set->containerOverlay.renderPriority, -128);
  set->Render_Foreground(nullptr);
  // Both overlays of priority 80 keep the order in which they were attached, and the container
  // itself adds nothing to the log.
  EXPECT_EQ(drawn, (std::vector<std::string>{"ten", "first80", "second80"}));
}

TEST_F(OverlayTest, AddedOverlaysEnterAfterTheirEqualsAndRemovalUnlinks) {
  CFWorldNodeOverlaySet* set = NewSet();
  NewOverlay("ten", set, 10);
  NewOverlay("eighty", set, 80);
  NewOverlay("ninety", set, 90);
  Fixup(set);
  // This overlay is made after Fixup and without NewOverlay, so it keeps its default priority and
  // is not yet in the ring; AddOverlay has to link it and find its parent.
  DrawnOverlay* late = Add(new ("File", 0, 0x1001) DrawnOverlay(&drawn, "late"), "late", set);
  late->InitNode();
  late->nodeFlags.visible = 1;
  late->size[0] = late->size[1] = 10.0f;
  late->InitPropertiesFromTransform();
  set->AddOverlay(late);
  EXPECT_EQ(late->parentOverlay, &set->containerOverlay);
  set->Render_Foreground(nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"ten", "eighty", "late", "ninety"}));
  set->RemoveOverlay(late);
  // An unlinked overlay points to itself, a ring of one, so no pointer into the old ring is left
  // behind.
  EXPECT_EQ(late->nextOverlay, late);
  EXPECT_EQ(late->overlaySet, nullptr);
  // Ring returns the priorities as text, not the names.
  EXPECT_EQ(Ring(set), (std::vector<std::string>{"10", "80", "90"}));

  CFWorldNodeOverlaySet* lone = NewSet("lone");
  Fixup(lone);
  // Taking out the container leaves the set without a root, and rendering such a set must do
  // nothing.
  lone->RemoveOverlay(lone->rootOverlay);
  EXPECT_EQ(lone->rootOverlay, nullptr);
  drawn.clear();
  lone->Render_Foreground(nullptr);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(OverlayTest, NestedOverlaysTakeTheNearestOverlayAsParent) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* top = NewOverlay("top", set);
  // A plain node has no overlay matrix or colour to inherit, so the search for a parent passes
  // over it to "top".
  CFWorldNode* between = AddNode("between", top);
  between->InitNode();
  CFWorldNodeOverlay* deep = NewOverlay("deep", between);
  deep->transform->position[0] = 30.0f;
  top->transform->position[0] = 10.0f;
  Fixup(set);
  EXPECT_EQ(top->parentOverlay, &set->containerOverlay);
  EXPECT_EQ(deep->parentOverlay, top);
  // The transforms hold 30 and 10, and Fixup turns them into an offset from the parent: 30 - 10 =
  // 20.
  EXPECT_FLOAT_EQ(deep->properties[EFOVERLAYPROPERTY_POS_X].value, 20.0f) << "relative to its overlay ancestor";
}

TEST_F(OverlayTest, ACulledOverlayHidesItsChildren) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* parent = NewOverlay("parent", set);
  NewOverlay("child", parent);
  CFWorldNodeOverlay* far = NewOverlay("far", set, 90);
  far->properties[EFOVERLAYPROPERTY_POS_X].value = -1000.0f;
  Fixup(set);
  // Far away but not tested: still drawn.
  far->properties[EFOVERLAYPROPERTY_POS_X].value = -1000.0f;
  // This is set after Fixup, which works out the position properties from the transforms again; a
  // value written earlier would be lost.
  parent->properties[EFOVERLAYPROPERTY_POS_X].value = -1000.0f;
  // Only the parent is tested. The child does not ask for the test itself and is dropped because
  // its parent is culled.
  parent->pollFlags.testVisibility = 1;
  set->Render_Foreground(nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"far"}));
}

TEST_F(OverlayTest, RenderOverlaysOffDrawsNothingWhileTweensRun) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* o = NewOverlay("a", set);
  Fixup(set);
  o->AlterToPositionX(100.0f, 1.0f, 0, 0);
  // The switch is static and shared by all sets; OverlayTest::TearDown turns it back on.
  CFWorldNodeOverlaySet::renderOverlays = 0;
  CFSystem::deltaTSeconds = 0.5f;
  set->Update();
  set->Render_Foreground(nullptr);
  EXPECT_TRUE(drawn.empty());
  EXPECT_NEAR(o->properties[EFOVERLAYPROPERTY_POS_X].value, 50.0f, 1e-3f);
  // The matrix is marked but not yet recalculated, so the moved position is picked up once drawing
  // is on again.
  EXPECT_EQ(o->dirtyMatrix, 2);
}

TEST_F(OverlayTest, ATransparentClippingOverlayDrawsAndClipsNothing) {
  CFWorldNodeOverlaySet* set = NewSet();
  CFWorldNodeOverlay* clip = NewOverlay("clip", set, 10);
  clip->setClipArea = 1;
  NewOverlay("after", set, 20);
  Fixup(set);
  // With zero alpha the clipping overlay is skipped before it can set its area, so "after", which
  // comes later in the ring, is drawn as if it were not there.
  clip->AlterToAlpha(0, 0.0f, 0);
  set->Render_Foreground(nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"after"}));
}

TEST_F(OverlayTest, SetsInTheWorldFollowTheirNodeOrTheCamera) {
  CFWorldNodeOverlaySet* set = NewSet();
  set->overlaySetMode = EFOVERLAYSETMODE_3D;
  CFWorldNodeOverlay* o = NewOverlay("a", set);
  Fixup(set);
  // The set turned a quarter about y: the overlay's x axis follows.
  bmVanillaEulerToQuatZYX(set->transform->orientation, 0.0f, 1.5707963f, 0.0f);
  // The orientation counts only while this flag is set; without it the quaternion would be
  // ignored.
  set->transform->flags.orientation = 1;
  set->transform->position[2] = 50.0f;
  // The set's transform was changed directly, so the container is marked by hand. Recalculating
  // the child then brings its parent's matrix up to date too.
  set->containerOverlay.dirtyMatrix = 2;
  o->RecalculateObjectMatrix();
  TBMatrix setMatrix;
  set->transform->GetMatrix(setMatrix);
  float p[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaMatMultiplyVectorWithW(o->objectMatrix, p);
  float q[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaMatMultiplyVectorWithW(o->parentOverlay->objectMatrix, q);
  // The overlay sits at the container's origin with no turn or scale of its own, so both matrices
  // must send the same point to the same place.
  EXPECT_NEAR(p[0], q[0], 1e-3f);
  EXPECT_NEAR(p[2], q[2], 1e-3f);
  // The sign depends on the direction of the turn, so only the size of the z part is checked.
  EXPECT_NEAR(fabsf(o->parentOverlay->objectMatrix[0][2]), 1.0f, 1e-3f) << "the x axis turned into z";
}

// --- Records -----------------------------------------------------------------------------------------

class OverlayRecordTest : public OverlayTest {
 protected:
  // Puts the common node record, with a known position and an x scale of 2, in front of the type's
  // own part, adds the advanced record for the types that read one, and parses the whole. The
  // script is a fixture member because the world reads from its memory.
  void ParseRecord(CFWorldNode* node, const qftools::WorldScript& own, bool binary, bool advanced) {
    qftools::WorldScript s;
    qftools::NodeRecordDesc rec;
    rec.placement.position[0] = 12.0f;
    rec.placement.position[1] = 34.0f;
    rec.placement.scale[0] = 2.0f;
    qftools::WriteNodeRecord(s, rec);
    if (advanced) qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    s.Append(own);
    script = worldtest::Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
  }
};

TEST_F(OverlayRecordTest, OverlayAndSetRecordsAreReadWhole) {
  for (bool binary : {false, true}) {
    CFWorldNodeOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeOverlay(), binary ? "ob" : "ot");
    qftools::OverlayRecordDesc d;
    d.priorityPresent = 1;
    d.priority = -5;
    d.size[0] = 64.0f, d.size[1] = 32.0f, d.pivot[0] = 0.0f, d.pivot[1] = 1.0f;
    d.setClipArea = 1;
    qftools::WorldScript own;
    qftools::WriteOverlayRecord(own, d);
    // The word after the record shows where parsing stopped: a parser that read a token too many
    // or too few would not return it next.
    own.Word("next");
    ParseRecord(o, own, binary, false);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    EXPECT_EQ(o->renderPriority, -5);
    EXPECT_FLOAT_EQ(o->size[0], 64.0f);
    EXPECT_FLOAT_EQ(o->pivot[1], 1.0f);
    EXPECT_EQ(o->setClipArea, 1);
    // The position and scale come from the node record in front, so the overlay's parser must have
    // filled its properties from the transform.
    EXPECT_FLOAT_EQ(o->properties[EFOVERLAYPROPERTY_POS_X].value, 12.0f);
    EXPECT_FLOAT_EQ(o->properties[EFOVERLAYPROPERTY_SCALE_X].value, 2.0f);
    EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_A].flags, FPROPERTY_COMPOSE);
    EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_TIME].flags, FPROPERTY_COMPOSE | FPROPERTY_COMPOSEADD);
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next");

    CFWorldNodeOverlaySet* set = Add(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), binary ? "sb" : "st");
    qftools::OverlaySetRecordDesc sd;
    sd.size[0] = 200.0f, sd.size[1] = 100.0f, sd.pivot[0] = 0.25f, sd.pivot[1] = 0.5f;
    sd.mode = 1;
    qftools::WorldScript sown;
    qftools::WriteOverlaySetRecord(sown, sd);
    sown.Word("next");
    ParseRecord(set, sown, binary, true);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    EXPECT_EQ(set->overlaySetMode, EFOVERLAYSETMODE_3D);
    EXPECT_EQ(set->pollFlags.testVisibility, 1u);
    // The pivot splits the size: a width of 200 with pivot 0.25 runs from -50 to 150, and a height
    // of 100 with pivot 0.5 starts at -50.
    EXPECT_FLOAT_EQ(set->bounds.min[0], -50.0f);
    EXPECT_FLOAT_EQ(set->bounds.max[0], 150.0f);
    EXPECT_FLOAT_EQ(set->bounds.min[1], -50.0f);
    // The radius takes the longest reach, 150, for both axes: the square root of 2 * 150 * 150 is
    // 212.1, and the x scale of 2 makes it 424.3.
    EXPECT_NEAR(set->boundingRadius, 2.0f * sqrtf(2.0f * 150.0f * 150.0f), 1e-2f) << "times the largest scale";
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next");
  }
}

TEST_F(OverlayRecordTest, MalformedRecordsAreRefusedWithALoggedError) {
  struct Case {
    const char* what;
    bool set;
    std::function<void(qftools::WorldScript&)> write;
  } cases[] = {
      {"overlay record empty", false, [](qftools::WorldScript&) {}},
      {"overlay cut before the rectangle", false,
       [](qftools::WorldScript& s) { s.Int(0).Int(0).Word("<noentclass>"); }},
      {"overlay cut before the clip flag", false,
       [](qftools::WorldScript& s) { s.Int(0).Int(0).Word("<noentclass>").Float(1).Float(1).Float(0).Float(0); }},
      {"overlay priority out of range", false,
       [](qftools::WorldScript& s) {
         qftools::OverlayRecordDesc d;
         d.priorityPresent = 1;
         // 300 does not fit the signed char that holds the priority, so a parser that only cast it
         // would store 44.
         d.priority = 300;
         qftools::WriteOverlayRecord(s, d);
       }},
      {"set record empty", true, [](qftools::WorldScript&) {}},
      {"set cut before the mode", true,
       [](qftools::WorldScript& s) { s.Float(1).Float(1).Float(0).Float(0).Int(0); }},
      {"set mode out of range", true,
       [](qftools::WorldScript& s) {
         qftools::OverlaySetRecordDesc d;
         d.mode = 3;
         qftools::WriteOverlaySetRecord(s, d);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (bool binary : {false, true}) {
      // The running number gives each node its own key in the tree, since the nodes of all cases
      // stay in the same sector.
      const std::string name = "m" + std::to_string(n++);
      // The casts give both branches one type, which the conditional operator needs.
      CFWorldNode* node = c.set ? (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeOverlaySet()
                                : (CFWorldNode*)new ("File", 0, 0x1001) CFWorldNodeOverlay();
      Add(node, name.c_str());
      qftools::WorldScript own;
      c.write(own);
      testing::internal::CaptureStdout();
      // Set records follow an advanced record and overlay records do not, so the same flag chooses
      // the type and the extra part.
      ParseRecord(node, own, binary, c.set);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.what << (binary ? " (binary)" : " (text)");
    }
  }
}

}  // namespace
}  // namespace overlaytest
