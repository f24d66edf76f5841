// The sky dome, scenery and landscape: the dome's batch callbacks on the graphics command stream
// (depth writes locked off, fog pushed off and back), its fix-up (background priority -96, layers
// without a mesh skipped with their lightning and fire slots), its own lighting used only below full
// white or while a flash darkens an ambient-lit layer, the camera's turn taken the short way, the
// colour action; a scenic prop pushed only by a force on a movable body; a landscape's collision
// groups and its foreground priority.
#include <math.h>

#include <vector>

#include "../Display/display_support.h"
#include "../Platforms/platform_support.h"
#include "Effects/CFireEffect.h"
#include "Effects/CLightningSkyEffect.h"
#include "LevelObjects/CPropLandscape.h"
#include "LevelObjects/CPropScenic.h"
#include "LevelObjects/CPropSkyDome.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFLightingContext.h"
#include "qexp_SkyDomeSetAmbientColour.h"
#include "sdk/gx.h"
#include "sdk/gxregs.h"

// Tests the sky dome, the scenic prop and the landscape by building nodes in code, fixing them up
// and reading back their fields, the graphics commands sent, or what a recording lightning effect
// saw. The fixture supplies a camera and makes domes together with their class data, which tests
// may go on changing after the fix-up. Drawing order and lighting are observed from inside
// Render_Background, because the dome calls the lightning effect between its layers and the effect
// notes the level's context at that instant. Global state such as the current camera and the
// level's lighting context is put back before a test ends.
void SkyDomeSetAmbientColour(CFFunctionActionParms* parms);

namespace {

/// The lightning effect, noting which of its parts the dome draws and the level's lighting context
/// at that moment.
class RecordingLightning : public CLightningSkyEffect {
 public:
  // Neither override calls its base, so the effect draws nothing and leaves just its letter and
  // the context.
  void Render_Background(TFRoomViewInfo*) override { seen.push_back('B'), Note(); }
  void Render_Foreground(TFRoomViewInfo*) override { seen.push_back('F'), Note(); }
  // The context has to be read during the call, because the dome puts the level's own one back
  // before Render_Background returns. One entry is added to both seen and contexts per call, and
  // without a current level the entry is null.
  void Note() {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    contexts.push_back(level ? level->lightingContext : nullptr);
  }
  std::string seen;
  std::vector<CFLightingContext*> contexts;
};

/// The BP register writes (register << 24 | value) of a command stream, other commands stepped over.
std::vector<unsigned int> BPWrites(const unsigned char* d, unsigned int size) {
  // Commands have no common length, so the walk must know the size of each opcode it meets to find
  // the next one. One wrong size would make data bytes be read as opcodes.
  std::vector<unsigned int> out;
  unsigned int at = 0;
  while (at < size) {
    const unsigned char op = d[at];
    if (op == 0x00 || op == 0x48) {
      at += 1;
    } else if (op == 0x08) {
      at += 6;
    } else if (op == 0x10) {
      // The 16-bit field after the opcode holds the number of words less one. A field of 0
      // therefore means one word: 5 bytes of header plus 4 of data, 9 in all.
      at += 5 + 4 * ((((unsigned int)d[at + 1] << 8) | d[at + 2]) + 1);
    } else if (op == 0x61) {
      // Register number and 24-bit value are sent high byte first in one word, so the packed form
      // keeps the stream's order: bytes 61 40 00 00 17 give 0x40000017.
      out.push_back((unsigned int)d[at + 1] << 24 | (unsigned int)d[at + 2] << 16 | (unsigned int)d[at + 3] << 8 | d[at + 4]);
      at += 5;
    } else if (op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) {
      at += 5;
    } else if (op == 0x40) {
      at += 9;
    } else {
      // An opcode without a known size ends the walk, since the start of the next command can't be
      // found. The test fails, but the writes gathered so far are still returned.
      ADD_FAILURE() << "unexpected command 0x" << std::hex << (int)op;
      break;
    }
  }
  return out;
}

/// The last value written to the register, or -1.
long Last(const std::vector<unsigned int>& writes, unsigned int reg) {
  // Values are masked to 24 bits, so -1 can't be mistaken for a written value. Later writes
  // replace earlier ones, which leaves what the hardware would hold at the end of the stream.
  long v = -1;
  for (unsigned int w : writes)
    if (w >> 24 == reg) v = (long)(w & 0xFFFFFF);
  return v;
}

// Fixture that owns the camera and the class data of the domes. The dome nodes themselves are
// registered through AddBare and are not deleted here.
class SkyDome : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    savedCamera = fCurrentCamera;
    // The dome's update follows the current camera's turn, so the tests need a camera whose
    // orientation they can set. The former one is kept for TearDown.
    camera = new ("File", 0, 0x1001) CFCamera("CFCamera", 0);
    fCurrentCamera = camera;
  }
  void TearDown() override {
    fCurrentCamera = savedCamera;
    delete camera;
    // The class data is deleted here, before the base TearDown, so the domes are detached first
    // and none is left pointing at freed memory.
    for (CFWorldNode* n : domes) n->entityClass = nullptr;
    for (CECSkyDome* c : classes) delete c;
    PlatformTest::TearDown();
  }
  /// A dome whose layers of the numbers (1 to 5) have meshes, with the ambient colour given, fixed up.
  CPropSkyDome* NewDome(std::initializer_list<int> layers, unsigned char ambient, CLightningSkyEffect* lightning = nullptr) {
    CPropSkyDome* dome = AddBare(new ("File", 0, 0x1001) CPropSkyDome(), "dome");
    CIECSkyDome* info = new ("File", 0, 0x1001) CIECSkyDome();
    for (int n : layers) {
      // Layer numbers start at 1 and the array at 0: layer 3 goes to layers[2] with mesh 0x5003.
      // Layers not listed keep the mesh reference they were constructed with, which the fix-up
      // takes as no mesh.
      info->layers[n - 1].mesh.resourceCrc = 0x5000u + (unsigned int)n;
      info->layers[n - 1].xRotation = 90.0f;
      info->layers[n - 1].zRotation = -45.0f;
    }
    info->ambientColour.r = info->ambientColour.g = info->ambientColour.b = ambient;
    // Both the name's CRC and the pointer are filled in, so the reference already points at the
    // effect when the fix-up starts.
    if (lightning) info->lightningSkyEffect.nodeCrc = lightning->crc, info->lightningSkyEffect.nodePtr = lightning;
    dome->entityClass = info;
    domes.push_back(dome);
    classes.push_back(info);
    // Meshes, angles, ambient colour and lightning must be in place before this call, because the
    // sky boxes are made from them here. Fields read while drawing or updating can be changed
    // later through Info.
    FixUp(dome);
    return dome;
  }
  static CECSkyDome* Info(CPropSkyDome* dome) { return dome->SkyInfo(); }
  CFCamera* camera = nullptr;
  CFCamera* savedCamera = nullptr;
  std::vector<CFWorldNode*> domes;
  std::vector<CECSkyDome*> classes;
};

TEST_F(SkyDome, TheBatchLocksDepthWritesOffAndPushesFogOffAroundIt) {
  // Depth writes and fog are both switched on first, so that the batch has something to turn off
  // and the fog something to come back to.
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  dtest::Capture start;
  CPropSkyDome::RenderCallback_StartBatch(level, nullptr);
  start.End();
  const std::vector<unsigned int> on = BPWrites(start.data, start.size);
  ASSERT_NE(Last(on, GX_BP_ZMODE), -1) << "the depth mode is sent";
  // Bit 4 of the depth mode register enables depth updates. The compare bits beside it are left
  // unchecked.
  EXPECT_EQ(Last(on, GX_BP_ZMODE) & 0x10, 0) << "no depth writes";
  EXPECT_EQ(Last(on, GX_BP_FOG_TYPE), 0) << "no fog";
  // Asking for the state again while the batch is open must be refused by the lock, not merely
  // overwritten. The same call succeeds once the end callback has run.
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED) << "the layers cannot write depth";
  dtest::Capture end;
  CPropSkyDome::RenderCallback_EndBatch(level, nullptr);
  end.End();
  const std::vector<unsigned int> off = BPWrites(end.data, end.size);
  EXPECT_NE(Last(off, GX_BP_FOG_TYPE), 0) << "the fog comes back";
  // Checks the state layer as well as the register, as the two could differ if fog were restored
  // in the stream alone.
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_DISTANCEFOG, nullptr), 1u);
  EXPECT_EQ(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_OK) << "unlocked after the batch";
}

TEST_F(SkyDome, LayersWithoutAMeshAreSkippedWithTheirSlots) {
  RecordingLightning* lightning = AddBare(new ("File", 0, 0x1001) RecordingLightning(), "lightning");
  // The background flag is raised beforehand to show that the fix-up clears it. The dome calls the
  // effect's background part itself, at the slot its class data names.
  lightning->pollFlags.renderBackground = lightning->pollFlags.renderForeground = 1;
  CPropSkyDome* dome = NewDome({1, 3}, 127, lightning);
  EXPECT_EQ(dome->backgroundPriority, -96);
  EXPECT_EQ(dome->pollFlags.renderBackground, 1u);
  EXPECT_EQ(dome->pollFlags.testVisibility, 0u);
  EXPECT_EQ(dome->pollFlags.renderForeground, 0u);
  EXPECT_EQ(lightning->pollFlags.renderMidground, 1u);
  EXPECT_EQ(lightning->pollFlags.renderBackground, 0u) << "the dome draws it";
  ASSERT_NE(dome->m_pxSkyBox[0], nullptr);
  EXPECT_EQ(dome->m_pxSkyBox[1], nullptr);
  ASSERT_NE(dome->m_pxSkyBox[2], nullptr);
  EXPECT_EQ(dome->m_pxSkyBox[3], nullptr);
  // The class data holds degrees and the sky box radians: 90 becomes 1.5707963 and -45 becomes
  // -0.7853982.
  EXPECT_NEAR(dome->m_pxSkyBox[0]->m_vRotation[0], 1.5707963f, 1e-5f);
  EXPECT_NEAR(dome->m_pxSkyBox[0]->m_vRotation[2], -0.7853982f, 1e-5f);
  // With meshes on layers 1 and 3, a slot tied to layer 2 is passed over together with that layer.
  // In the second row the background is due before layer 2 and never comes, while the foreground
  // after layer 3 still does. Number 0 matches no layer.
  const struct {
    const char* name;
    unsigned char background, foreground;
    const char* seen;
  } rows[] = {
      {"both around layer 3", 3, 3, "BF"},
      {"before the meshless layer 2: never", 2, 3, "F"},
      {"after the meshless layer 2: never", 1, 2, "B"},
      {"never", 0, 0, ""},
  };
  for (const auto& r : rows) {
    Info(dome)->drawLightningBkgBeforeLayer = r.background;
    Info(dome)->drawLightningFgAfterLayer = r.foreground;
    // One dome serves all rows, as the slots are read at each draw, so the letters of the previous
    // row must be cleared.
    lightning->seen.clear();
    dome->Render_Background(nullptr);
    EXPECT_EQ(lightning->seen, r.seen) << r.name;
  }
}

TEST_F(SkyDome, ItsOwnLightingIsUsedBelowFullWhiteOrWhileAFlashDarkensAnAmbientLayer) {
  RecordingLightning* lightning = AddBare(new ("File", 0, 0x1001) RecordingLightning(), "lightning");
  CFLightingContext levelLights("CFLightingContext");
  level->SetLightingContext(&levelLights);
  // A row expects the dome's own context either because its ambient is below 127, or because a
  // strong enough flash meets a layer that takes ambient light. At full white, strength 4 changes
  // nothing while 50 does.
  const struct {
    const char* name;
    unsigned char ambient;
    char useAmbientLight;
    float flash;
    bool own;
  } rows[] = {
      {"full white", 127, 1, 0.0f, false},
      {"full white, a flash on a layer without ambient light", 127, 0, 50.0f, false},
      {"full white, a flash too faint to darken", 127, 1, 4.0f, false},
      {"full white, a flash darkening an ambient-lit layer", 127, 1, 50.0f, true},
      {"dimmer than white", 100, 0, 0.0f, true},
  };
  for (const auto& r : rows) {
    // Each row needs a new dome because the ambient colour is given before the fix-up. The flag
    // for ambient light and the flash strength are set afterwards, being read at the draw.
    CPropSkyDome* dome = NewDome({1}, r.ambient, lightning);
    Info(dome)->layers[0].useAmbientLight = r.useAmbientLight;
    // Placing the foreground lightning after layer 1 gives exactly one call during the draw, and
    // that call samples the context the layers are lit with.
    Info(dome)->drawLightningFgAfterLayer = 1;
    lightning->m_frontFlashTotalStrength = r.flash;
    lightning->contexts.clear();
    dome->Render_Background(nullptr);
    ASSERT_EQ(lightning->contexts.size(), 1u) << r.name;
    EXPECT_EQ(lightning->contexts[0], r.own ? dome->m_pxLightingContext : &levelLights) << r.name;
    // The swap must not outlast the draw, or whatever the level draws next would take the dome's
    // lighting.
    EXPECT_EQ(level->lightingContext, &levelLights) << r.name << ": the level's context afterwards";
  }
  // levelLights is a local object, so the level must let go of it, and it must be deactivated if
  // it is still current, before it goes out of scope.
  level->SetLightingContext(nullptr);
  if (fCurrentLightingContext == &levelLights) levelLights.fDeactivate();
}

TEST_F(SkyDome, TheCameraTurnIsTakenTheShortWayAndTheLayersSpinAndScroll) {
  // A fixed frame time makes the expected scroll and turn exact numbers.
  CFSystem::deltaTSeconds = 0.02f;
  CPropSkyDome* dome = NewDome({1}, 127);
  _TFESkyDomeLayerPSD& layer = Info(dome)->layers[0];
  layer.cameraRotationModifier = 1.0f;
  layer.textureUScroll = 30.0f;  // 0.6 a frame of 0.02 seconds
  layer.textureVScroll = -45.0f;
  CSkyBoxResource* box = dome->m_pxSkyBox[0];
  box->m_vRotation[1] = 1.0f;
  bmVanillaQuatYRotation(camera->transform->orientation, 3.0f);
  dome->Update();
  // The first update has no earlier camera angle to compare with, so it just remembers 3.0 and
  // leaves the layer where it was.
  EXPECT_FLOAT_EQ(box->m_vRotation[1], 1.0f) << "no turn on the first frame";
  bmVanillaQuatYRotation(camera->transform->orientation, -3.0f);  // 0.283 further round, not 6 back
  dome->Update();
  // The turn is scaled by the frame time before it reaches the layer, about 0.283 * 0.02 = 0.0057
  // radians here. Dividing by the frame time recovers the angle, and fabsf leaves the direction
  // open.
  const float turn = fabsf(box->m_vRotation[1] - 1.0f) / CFSystem::deltaTSeconds;
  EXPECT_NEAR(turn, 6.2831853f - 6.0f, 1e-3f);
  // Two updates have run: 2 * 0.6 = 1.2, which wraps to 0.2. The V scroll keeps its sign, 2 * -0.9
  // = -1.8 wrapping to -0.8.
  EXPECT_NEAR(box->m_fTextureUScroll, 0.2f, 1e-4f) << "1.2 wrapped below 1";
  EXPECT_NEAR(box->m_fTextureVScroll, -0.8f, 1e-4f) << "-1.8 wrapped above -1";
  // Results stay above 0 and up to a full turn. 6.0 + 0.5 passes the top and comes back as about
  // 0.217, a sum of exactly 0 becomes 6.283 rather than staying 0, and -0.3 becomes about 5.983.
  const struct {
    float from, by, want;
  } spins[] = {{6.0f, 0.5f, 6.5f - 6.2831853f}, {0.2f, -0.2f, 6.2831853f}, {0.2f, -0.5f, 6.2831853f - 0.3f}};
  for (const auto& s : spins) {
    box->m_vRotation[1] = s.from;
    box->IncRotation(s.by);
    EXPECT_NEAR(box->m_vRotation[1], s.want, 1e-5f) << s.from << " + " << s.by;
  }
}

TEST_F(SkyDome, TheColourActionEasesTheDomesOwnLighting) {
  CPropSkyDome* dome = NewDome({1}, 127);
  CFSkyDomeSetAmbientColour block;
  // The pointer is set directly, so the action finds its dome without the block being fixed up.
  block.skyDome.nodePtr = dome;
  block.colour.r = 50, block.colour.g = 60, block.colour.b = 70, block.colour.a = 255;
  block.fadeTime = 2.0f;
  SkyDomeSetAmbientColour(&block);
  CFLightingContext* lights = dome->m_pxLightingContext;
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->ambientChangeType, EFCHANGETYPE_EASEINOUT);
  // The fade time is given in seconds and kept in frames at 60 a second: 2.0 becomes 120.
  EXPECT_FLOAT_EQ(lights->ambientChangeTime, 120.0f);
  EXPECT_FLOAT_EQ(lights->ambientDesired[0], 50.0f);
  EXPECT_FLOAT_EQ(lights->ambientDesired[2], 70.0f);
  // 200 updates are well past the 120 of the fade, so the ambient colour must have settled on its
  // target.
  for (int i = 0; i < 200; ++i) dome->Update();
  EXPECT_NEAR(lights->ambient[1], 60.0f, 0.01f) << "the dome's update advances it";
}

TEST_F(SkyDome, AScenicPropMovesOnlyWithAForceOnAMovableBody) {
  CPropScenic* rock = AddBare(new ("File", 0, 0x1001) CPropScenic(), "rock");
  _TBBody& b = NewBody(0.0f, 0.0f, 0.0f);
  // The body and its kind must both be set for the prop to count as having a simulated body.
  rock->simObjectType = EFSIMOBJECT_BODY;
  rock->body = &b;
  owners.push_back(rock);
  float force[4] = {3.0f, 4.0f, 0.0f, 1.0f};
  const struct {
    const char* name;
    bool movable, withForce;
    float vx;
  } rows[] = {{"pushed", true, true, 13.0f}, {"no force", true, false, 10.0f}, {"not movable", false, true, 10.0f}};
  for (const auto& r : rows) {
    b.flags = r.movable ? BBODYFLAG_MOVABLE : 0u;
    // The velocity is reset for every row, since the first one changes it. The force is added as
    // it stands: 10 + 3 = 13 along x. Without a force, or on a body not flagged movable, x stays
    // at 10.
    b.velocity[0] = 10.0f, b.velocity[1] = 0.0f, b.velocity[2] = 0.0f;
    EXPECT_EQ(rock->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, r.withForce ? force : nullptr, nullptr, 1.0f), 0) << r.name;
    EXPECT_FLOAT_EQ(b.velocity[0], r.vx) << r.name;
  }
  EXPECT_EQ(rock->GetType(), EPROPBASE_SCENIC);
}

TEST_F(SkyDome, ALandscapeKeepsAForegroundPriorityOtherThanTheDefault) {
  // A plain landscape ends at -19 and a second pass at -18, one higher. The last row also asks for
  // a second pass, but the zipatone level has already given -54, which is kept.
  const struct {
    const char* name;
    EPSEZipatoneLevel zipatone;  // a zipatone level sets a priority of its own
    char secondPass;
    EPSELandscapeType type;
    signed char after;
    int groups;
  } rows[] = {
      {"default", EPSEZIPATONE_LEVEL_NONE, 0, EPSELANDSCAPE_TYPE_DEFAULT_LANDSCAPE_COLLISION, -19, 0x00010000},
      {"second pass", EPSEZIPATONE_LEVEL_NONE, 1, EPSELANDSCAPE_TYPE_PLAYER_ONLY_LANDSCAPE_COLLISION, -18, 0x00800000},
      {"set otherwise", EPSEZIPATONE_LEVEL_1ST_LEVEL, 1, EPSELANDSCAPE_TYPE_DEFAULT_LANDSCAPE_COLLISION, -54, 0x00010000},
  };
  for (const auto& r : rows) {
    CPropLandscape* ground = Platform<CPropLandscape, CIECLandscape>("ground");
    Class<CECLandscape>(ground)->landscapeType = r.type;
    Class<CECLandscape>(ground)->renderPass2 = r.secondPass;
    Class<CECLandscape>(ground)->zipatoneLevel = r.zipatone;
    // Cleared so that the groups compared below come from the fix-up alone. The landscape type
    // picks them, with a bit of its own for player-only collision.
    ground->collisionGroups = 0;
    FixUp(ground);
    EXPECT_EQ(ground->foregroundPriority, r.after) << r.name;
    EXPECT_EQ(ground->collisionGroups, r.groups) << r.name;
  }
}

}  // namespace
