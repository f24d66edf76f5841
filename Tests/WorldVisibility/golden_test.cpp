// Golden frames of three rooms in a row seen from the first: the second drawn through the open
// portal, the third not through the closed one; then the same with the first portal fading to white
// at 15 units (fade from 10 to 20). Set QF_REGEN_GOLDEN=1 to write the images afresh (then look at
// them before keeping them).
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "visibility_support.h"
#include "worldScriptWriter.h"

using namespace vistest;

namespace {

/// A flat square facing the camera in the node's colour, drawn in the midground.
class Panel : public Drawn {
 public:
  Panel(const char* n, u32 c) : Drawn(n), colour(c) {}
  void Render_Midground(TFRoomViewInfo* v) override {
    Drawn::Render_Midground(v);
    const float* p = transform->position;
    const float h = 3.0f;
    _TBPrimVertex q[4] = {};
    const float corners[4][2] = {{-h, -h}, {-h, h}, {h, -h}, {h, h}};
    for (int i = 0; i < 4; ++i) {
      q[i].x = p[0] + corners[i][0], q[i].y = p[1] + corners[i][1], q[i].z = p[2];
      q[i].rgba[0] = (u8)(colour >> 24), q[i].rgba[1] = (u8)(colour >> 16), q[i].rgba[2] = (u8)(colour >> 8);
      q[i].rgba[3] = 255;
    }
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    bdSetIdentityObjectMatrix();
    bdSetTexture(0, nullptr);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4, BVERTTYPE_SINGLE);
  }
  u32 colour;
};

class WorldGolden : public VisibilityTest {
 protected:
  /// A portal read from its record (so that a fading one builds its quad), linked at fix-up.
  CFWorldNodePortal* ParsedPortal(const char* name, const char* front, const char* behind, float z, float fadeStart,
                                  float maxDistance) {
    qftools::WorldScript s;
    qftools::NodeRecordDesc r;
    r.placement.position[2] = z;
    qftools::WriteNodeRecord(s, r);
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    qftools::PortalRecordDesc d;
    d.visibility[0] = d.visibility[1] = -2.5f, d.visibility[2] = d.visibility[3] = 2.5f;
    d.roomInFrontCRC = bkStringLwrCRC(front, 0);
    d.roomBehindCRC = bkStringLwrCRC(behind, 0);
    d.fadeStart = fadeStart, d.maxDistance = maxDistance;
    d.fadeColour[0] = d.fadeColour[1] = d.fadeColour[2] = 127;
    qftools::WritePortalRecord(s, d);
    script_ = s.Text();
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = 0;
    CFWorldNodePortal* p = Add(new ("File", 0, 0x1001) CFWorldNodePortal(), name, main, nullptr, 0, 0, z);
    p->ParseNode(world);
    p->PostLoadFixup(world, 0);
    for (CFWorldNodeRoom* room : {p->roomInFront, p->roomBehind})
      if (room) room->portal[room->noofPortals++] = p;
    return p;
  }
  void Draw(const char* name) {
    bdFlip(24, 28, 40, 127, 0);
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    camera->SetClipPlanes(1.0f, 1000.0f);  // the rooms lie nearer than the default near plane
    Look(0, 0, 0);
    world->TestVisibility();
    world->RenderNodes();
    bdFlip(0, 0, 0, 127, 0);
    qftest::ExpectScreenshotGolden("WorldVisibility", name, dir());
  }
  std::string script_;
};

}  // namespace

TEST_F(WorldGolden, ThreeRoomsThroughAnOpenAndAClosedPortal) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  CFWorldNodeRoom* vault = Room("Vault");
  Add(new ("File", 0, 0x1001) Panel("Red", 0xE04030FFu), "Red", main, hall, -5, 0, 12);
  Add(new ("File", 0, 0x1001) Panel("Green", 0x40C050FFu), "Green", main, gallery, 0, 0, 20);
  Add(new ("File", 0, 0x1001) Panel("Blue", 0x3060E0FFu), "Blue", main, vault, 0, 0, 40);
  for (const char* n : {"Red", "Green", "Blue"}) {
    CFWorldNode* p = world->FindNodeByCrc(bkStringLwrCRC(n, 0), nullptr, 1);
    p->SetPollingFlags(FFLAGBIT(4), FFLAGBIT(4));
    p->boundingRadius = 4.5f;
  }
  CFWorldNodePortal* ab = ParsedPortal("DoorAB", "Hall", "Gallery", 10, 0, 0);
  CFWorldNodePortal* bc = ParsedPortal("DoorBC", "Gallery", "Vault", 30, 0, 0);
  ASSERT_EQ(ab->roomBehind, gallery);
  bc->MakeTransparent(0);
  world->currentRoom = hall;
  Draw("three_rooms");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Red:M", "Green:M"}));
}

TEST_F(WorldGolden, APortalFadingAtFifteenUnits) {
  CFWorldNodeRoom* hall = Room("Hall");
  CFWorldNodeRoom* gallery = Room("Gallery");
  Add(new ("File", 0, 0x1001) Panel("Green", 0x40C050FFu), "Green", main, gallery, 0, 0, 20);
  CFWorldNode* green = world->FindNodeByCrc(bkStringLwrCRC("Green", 0), nullptr, 1);
  green->SetPollingFlags(FFLAGBIT(4), FFLAGBIT(4));
  green->boundingRadius = 4.5f;
  CFWorldNodePortal* ab = ParsedPortal("DoorAB", "Hall", "Gallery", 15, 10, 20);
  ASSERT_NE(ab->renderVerts, nullptr);
  world->currentRoom = hall;
  Look(0, 0, 0);
  ab->Update();
  EXPECT_EQ(ab->FadeLevel(), 63);
  EXPECT_TRUE(ab->pollFlags.renderForeground);
  Draw("fading_portal");
  EXPECT_EQ(Log(), (std::vector<std::string>{"Green:M"})) << "the gallery is seen, the fade quad over it";
}
