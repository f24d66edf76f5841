// The golden frame of three game objects in a small world: one outlined, one environment-mapped, one
// half faded, each with its blob shadow on the ground below, their actors and the environment map
// loaded from a package built by the writers and drawn through the world's passes; and what a prop's
// draw sends to the graphics processor (the scroll's texture matrix, the outline's thickness, the
// environment pass's matrix and the tint it is lit by; the main character's silhouette). Set
// QF_REGEN_GOLDEN=1 to write the image afresh (then look at it).
#include <math.h>
#include <string.h>

#include "../WorldVisibility/visibility_support.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/GameSectorNodes.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CFadePropMesh.h"
#include "Props/CPropGameObject.h"
#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "packageWriter.h"
#include "../WorldVisibility/actor_package_support.h"
#include "qfdrawstream.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "sdk/gxhost.h"
#include "textureWriter.h"

using namespace vistest;

namespace {

/// A box of 4 x 4 x 4 units, each face its own quad facing out.
qftools::ActorDesc Box() {
  qftools::ActorDesc d;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -2;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 2;
  d.maxRadius = 3.5f;
  d.flags = 0x2000;  // its solid geometry may be drawn translucent
  qftools::ActorNodeDesc n;
  n.name = "box";
  n.type = BACTORNODETYPE_MESH;
  qftools::ActorMeshDesc& m = n.mesh;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      const uint16_t first = (uint16_t)m.vertices.size();
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int k = 0; k < 4; ++k) {
        qftools::ActorVertex vert;
        vert.pos[axis] = 2.0f * (float)side;
        vert.pos[u] = (k >> 1) ? 2.0f : -2.0f;
        vert.pos[v] = ((k & 1) ^ (side > 0)) ? 2.0f : -2.0f;
        vert.normal[0] = vert.normal[1] = vert.normal[2] = 0;
        vert.normal[axis] = (float)side;
        vert.uv[0] = (k >> 1) ? 1.0f : 0.0f;
        vert.uv[1] = (k & 1) ? 1.0f : 0.0f;
        m.vertices.push_back(vert);
      }
      AddStripQuad(m, first);
    }
  d.nodes.push_back(n);
  AddPoseSegment(d);
  return d;
}

/// A 16 x 16 environment map: warm at the top, cool at the bottom, with a bright band.
qftools::TextureDesc EnvMap() {
  qftools::TextureDesc t;
  qftools::RgbaImage image = qftools::MakeImage(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t r = (uint32_t)(255 - y * 12), g = (uint32_t)(y == 7 || y == 8 ? 255 : 90), b = (uint32_t)(60 + y * 12);
      image.Set(x, y, (r << 24) | (g << 16) | (b << 8) | 0xFF);
    }
  t.frames = {image};
  return t;
}

class PropGolden : public VisibilityTest {
 protected:
  void SetUp() override {
    VisibilityTest::SetUp();
    qftools::PackageFile box;
    box.name = "box";
    box.data = qftools::BuildActor(Box());
    box.tags = {qftools::Tag("ACTR")};
    qftools::PackageFile env;
    env.name = "envmap";
    env.data = qftools::BuildTexture(EnvMap());
    env.tags = {qftools::Tag("TEXR")};
    package_ = OpenMemoryPackage({box, env});
    ASSERT_NE(package_, nullptr);
    texture_ = new ("File", 0, 0x1001) CFTextureResource(0, "envmap");
    ASSERT_EQ(texture_->Load(package_), 1);
    decals_ = Add(new ("File", 0, 0x1001) CDecalSystemBase(), "shadows", main, nullptr, 0, 0, 0);
    _TDecalSystemNodeParams p = {64, 16, 2, 4, 8, 2};
    decals_->InitialiseFromStructure(&p);
    decals_->nodeFlags.isStatic = 0;
  }
  void TearDown() override {
    for (CPropGameObject* p : props_) p->actorResource->Unload();
    texture_->Unload();
    texture_->Release();
    CloseMemoryPackage(package_);
    VisibilityTest::TearDown();
    world = nullptr;
  }
  /// A game object with the box for its actor, its class as set by `set`, fixed up and with its
  /// shadow on the ground 3 units below.
  template <class F>
  CPropGameObject* Object(const char* name, float x, float z, F set) {
    CPropGameObject* object = Add(new ("File", 0, 0x1001) CPropGameObject(), name, main, nullptr, x, 0, z);
    CIECGameObject* info = new ("File", 0, 0x1001) CIECGameObject();
    info->shadow = EPSESHADOW_TYPE_SIMPLE_TEMPORARY;
    info->useOwnDecalSystem = 1;
    info->decalSystem.nodeCrc = bkStringLwrCRC("shadows", 0);  // resolved by the class's fix-up
    info->autoAdjustOutlineThickness = 0;
    set(info);
    object->entityClass = info;
    object->actorResource = new ("File", 0, 0x1001) CFActorResource(0, "box", 0, 0);
    EXPECT_EQ(object->actorResource->Load(package_), 1);
    object->actorResource->SetTransform(object->transform);
    object->CalculateBounds();
    object->BuildRenderPasses(world);
    object->PostLoadFixup(world, 0);
    object->PostLoadFixup(world, 1);
    object->SetPollingFlags(object->pollFlags.allFlags, 0xFFFFFFFFu);
    float ground[4] = {x, -3.0f, z, 1.0f}, up[4] = {0, 1, 0, 1};
    object->HeightCalculated(3.0f, 0.0f, ground, up);
    // This world has no simulation to probe: the shadow stays where it was put.
    object->m_uGameObjectFlags.boCalculateHeight = 0;
    props_.push_back(object);
    return object;
  }
  _TBPackageIndex* package_ = nullptr;
  CFTextureResource* texture_ = nullptr;
  CDecalSystemBase* decals_ = nullptr;
  std::vector<CPropGameObject*> props_;
};

}  // namespace

TEST_F(PropGolden, OutlinedEnvironmentMappedAndHalfFadedWithTheirShadows) {
  CPropGameObject* outlined = Object("Outlined", -8, 24, [](CECGameObject* c) { c->outlineThickness = 0.4f; });
  CPropGameObject* shiny = Object("Shiny", 0, 24, [&](CECGameObject* c) {
    c->envMapAlpha = 160;
    c->envMapStyle = EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT;
    c->envMapTexture.clientPtr = texture_;
  });
  CPropGameObject* ghost = Object("Ghost", 8, 24, [](CECGameObject* c) { c->actorAlpha = 0.5f; });
  EXPECT_EQ(outlined->m_boOutlineOn, 1);
  EXPECT_EQ(shiny->m_pxEnvMapTextureResource, texture_);
  EXPECT_FLOAT_EQ(ghost->actorResource->fActorAlpha, 0.5f);
  for (CPropGameObject* p : props_) EXPECT_NE(p->m_pxShadowDecal, nullptr);

  for (CFWorldNode* n : {(CFWorldNode*)outlined, (CFWorldNode*)shiny, (CFWorldNode*)ghost}) {
    n->Update();
    static_cast<CFWorldNodeProp*>(n)->actorResource->actorFlags.prepOnce = 1;
  }
  bdFlip(16, 16, 24, 127, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 1, 0);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  camera->SetClipPlanes(1.0f, 1000.0f);
  // The camera above, looking down on the three at 20 degrees.
  bmVanillaEulerToQuatXYZ(camera->transform->orientation, -0.35f, 0.0f, 0.0f);
  Look(0, 8, 0);
  world->TestVisibility();
  world->PrepForRender();
  world->RenderNodes();
  for (CPropGameObject* p : props_) EXPECT_NE(p->visibilityResult, 0);
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("Props", "three_props", dir());
}

namespace {

/// The box as an actor that notes the drawing state its solid pass meets.
class StateActor : public CFActorResource {
 public:
  StateActor() : CFActorResource(0, "box", 0, 0) {}
  void fRenderSolid() override {
    frameWrite = bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr);
    depthWrite = bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr);
    scrolling = bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP] > 0;  // the scroll holds the wrap
    envTurned = memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)) != 0;
    ++draws;
  }
  unsigned int frameWrite = 0, depthWrite = 0;
  int scrolling = 0, draws = 0;
  bool envTurned = false;
};

}  // namespace

TEST_F(PropGolden, TheMidgroundDrawRunsInsideThePropsStatesAndLeavesThemAsItFoundThem) {
  const struct Row {
    const char* what;
    char alphaOnly;
    float scroll;
    unsigned char envMapAlpha;
    unsigned int frameWrite, depthWrite;
    int scrolling;
    bool envTurned;
  } rows[] = {
      {"plain", 0, 0.0f, 0, 1, 1, 0, false},
      {"alpha channel only: colour writes alpha only, depth writes locked off", 1, 0.0f, 0, 16, 0, 0, false},
      {"a texture scroll while drawing", 0, 0.3f, 0, 1, 1, 1, false},
      {"a reflection turns the environment matrix", 0, 0.0f, 100, 1, 1, 0, true},
      {"a scroll leaves the environment matrix alone", 0, 0.3f, 100, 1, 1, 1, false},
  };
  baInitEnvTextureMatrix();
  bmVanillaEulerToQuatXYZ(camera->transform->orientation, -0.35f, 0.0f, 0.0f);  // a view that turns the reflection
  Look(0, 8, 0);
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    snprintf(name, sizeof name, "state%d", n++);
    CPropGameObject* prop = Add(new ("File", 0, 0x1001) CPropGameObject(), name, main, nullptr, 0, 0, 24);
    CIECGameObject* info = new ("File", 0, 0x1001) CIECGameObject();
    info->alphaChannelOnly = r.alphaOnly;
    info->envMapAlpha = r.envMapAlpha;
    info->envMapStyle = EPSEENV_MAP_STYLE_REFLECTION;
    info->envMapTexture.clientPtr = texture_;
    prop->entityClass = info;
    StateActor* actor = new ("File", 0, 0x1001) StateActor();
    prop->actorResource = actor;
    ASSERT_EQ(actor->Load(package_), 1);
    actor->SetTransform(prop->transform);
    prop->visibilityResult = 1;
    prop->m_fTextureUScroll = r.scroll;
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    prop->Render_Midground(nullptr);
    EXPECT_EQ(actor->draws, 1);
    EXPECT_EQ(actor->frameWrite, r.frameWrite);
    EXPECT_EQ(actor->depthWrite, r.depthWrite);
    EXPECT_EQ(actor->scrolling, r.scrolling);
    EXPECT_EQ(actor->envTurned, r.envTurned);
    // Afterwards: colour and alpha written, nothing locked, no scroll, the neutral matrix.
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 1u);
    EXPECT_NE(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED);
    EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP], 0);
    EXPECT_EQ(memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)), 0);
    actor->Unload();
  }
}

namespace {

/// One primitive of a recorded draw with the transform unit's state it was drawn under: the texture
/// coordinate generators, their matrices and post matrices, and the ambient colour of channel 0.
struct DrawnPrim {
  std::vector<qftest::StreamVertex> verts;
  u32 texGens = 0;
  u32 texGen[8] = {};
  float texMtx[8][12] = {};
  float postMtx[8][12] = {};
  u32 ambient0 = 0;
  float posMtx[12] = {};     // the position matrix (object to view)
  float projection[6] = {};  // the projection's six parameters
  /// The generator reading the vertex normal (an environment map), -1 without one.
  int NormalGenerator() const {
    for (u32 n = 0; n < texGens && n < 8; ++n)
      if (((texGen[n] >> 4) & 31) == GX_TG_NRM) return (int)n;
    return -1;
  }
  /// The largest |coordinate| of the vertices along the axis.
  float Extent(int axis) const {
    float e = 0.0f;
    for (const qftest::StreamVertex& v : verts) e = fmaxf(e, fabsf(axis == 0 ? v.x : axis == 1 ? v.y : v.z));
    return e;
  }
};

/// The commands sent inside it, recorded as a display list (nothing drawn); Prims() replays the
/// transform unit's register and matrix loads and returns each primitive with the state it met.
class StateStream {
 public:
  StateStream() : raw_((1 << 18) + 64, 0) {
    data_ = (u8*)(((uintptr_t)raw_.data() + 31) & ~(uintptr_t)31);
    bLastVtxFormat = -1;  // the next draw sends its vertex descriptor into the list
    GXBeginDisplayList(data_, 1 << 18);
  }
  std::vector<DrawnPrim> Prims() {
    const u32 size = GXEndDisplayList();
    // (0 for an empty list or one that overflowed: the callers count the primitives they expect.)
    std::vector<DrawnPrim> out;
    std::vector<u32> mem(0x600, 0), reg(0x100, 0);
    u32 vcd = 0, vcdHi = 0;  // the vertex descriptor
    u32 arrayBase[5] = {}, arrayStride[5] = {};
    auto word = [&](u32 at) { return (u32)data_[at] << 24 | (u32)data_[at + 1] << 16 | (u32)data_[at + 2] << 8 | data_[at + 3]; };
    auto asFloat = [](u32 w) {
      float f;
      memcpy(&f, &w, 4);
      return f;
    };
    u32 at = 0;
    while (at < size) {
      const u8 op = data_[at];
      if (op == 0x00 || op == 0x48) {
        ++at;
      } else if (op == 0x08) {
        const u8 r = data_[at + 1];
        if (r == 0x50) vcd = word(at + 2);
        if (r == 0x60) vcdHi = word(at + 2);
        if (r >= 0xA0 && r < 0xA5) arrayBase[r - 0xA0] = word(at + 2);
        if (r >= 0xB0 && r < 0xB5) arrayStride[r - 0xB0] = word(at + 2);
        at += 6;
      } else if (op == 0x10) {
        const u32 count = ((u32)data_[at + 1] << 8 | data_[at + 2]) + 1;
        const u32 addr = (u32)data_[at + 3] << 8 | data_[at + 4];
        for (u32 i = 0; i < count; ++i) {
          const u32 a = addr + i, w = word(at + 5 + 4 * i);
          if (a < mem.size()) mem[a] = w;
          else if (a >= 0x1000 && a < 0x1100) reg[a - 0x1000] = w;
        }
        at += 5 + 4 * count;
      } else if (op == 0x61 || op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) {
        at += 5;
      } else if (op & 0x80) {
        DrawnPrim p;
        p.texGens = reg[0x3F];
        p.ambient0 = reg[0x0A];
        const u32 pos = reg[0x18] & 63;
        for (int k = 0; k < 12; ++k) p.posMtx[k] = asFloat(mem[pos * 4 + k]);
        for (int k = 0; k < 6; ++k) p.projection[k] = asFloat(reg[0x20 + k]);
        for (int n = 0; n < 8; ++n) {
          p.texGen[n] = reg[0x40 + n];
          const u32 index = n < 4 ? (reg[0x18] >> (6 + 6 * n)) & 63 : (reg[0x19] >> (6 * (n - 4))) & 63;
          const u32 post = reg[0x50 + n] & 63;
          for (int k = 0; k < 12; ++k) {
            // Index 60 (and post index 61) is the identity.
            p.texMtx[n][k] = index == GX_IDENTITY ? (k % 5 == 0 ? 1.0f : 0.0f) : asFloat(mem[index * 4 + k]);
            p.postMtx[n][k] = post == 61 ? (k % 5 == 0 ? 1.0f : 0.0f) : asFloat(mem[0x500 + post * 4 + k]);
          }
        }
        const int n = data_[at + 1] << 8 | data_[at + 2];
        at += 3;
        for (int i = 0; i < n && at < size; ++i) {
          qftest::StreamVertex v{};
          at += (vcd & 1) + __builtin_popcount((vcd >> 1) & 0xFF);  // matrix indices
          // Position, normal, colour 0, colour 1, coordinate pair 0: direct, or an index into the
          // array the command processor was given (the vertex buffer's records, host floats).
          const u32 types[5] = {(vcd >> 9) & 3, (vcd >> 11) & 3, (vcd >> 13) & 3, (vcd >> 15) & 3, vcdHi & 3};
          const u32 direct[5] = {12, 12, 4, 4, 8};
          for (int a = 0; a < 5; ++a) {
            const u8* src = nullptr;
            bool host = false;
            if (types[a] == 1) {
              src = data_ + at;
              at += direct[a];
            } else if (types[a] >= 2) {
              const u32 index = types[a] == 2 ? data_[at] : (u32)data_[at] << 8 | data_[at + 1];
              at += types[a] == 2 ? 1 : 2;
              if (u8* base = PLGXResolveAddress32(arrayBase[a])) src = base + (size_t)index * arrayStride[a], host = true;
            }
            if (!src) continue;
            auto f = [&](int k) {
              if (!host) return qftest::StreamFloat(src + 4 * k);
              float x;
              memcpy(&x, src + 4 * k, 4);
              return x;
            };
            if (a == 0) v.x = f(0), v.y = f(1), v.z = f(2);
            if (a == 2) memcpy(v.rgba, src, 4);
            if (a == 4) v.u = f(0), v.v = f(1);
          }
          p.verts.push_back(v);
        }
        out.push_back(p);
      } else {
        ADD_FAILURE() << "unexpected command 0x" << std::hex << (int)op << " at " << std::dec << at;
        break;
      }
    }
    return out;
  }

 private:
  std::vector<u8> raw_;
  u8* data_;
};

class PropStream : public PropGolden {
 protected:
  /// A prop with the box for its actor at (0, 0, z) before the camera, its class as set by `set`,
  /// its passes built.
  template <class F>
  CPropGameObject* Drawable(const char* name, float z, F set) {
    CPropGameObject* prop = Add(new ("File", 0, 0x1001) CPropGameObject(), name, main, nullptr, 0, 0, z);
    CIECGameObject* info = new ("File", 0, 0x1001) CIECGameObject();
    set(info);
    prop->entityClass = info;
    prop->actorResource = new ("File", 0, 0x1001) CFActorResource(0, "box", 0, 0);
    EXPECT_EQ(prop->actorResource->Load(package_), 1);
    prop->actorResource->SetTransform(prop->transform);
    prop->CalculateBounds();
    prop->BuildRenderPasses(world);
    prop->visibilityResult = 1;
    props_.push_back(prop);
    return prop;
  }
  static std::vector<DrawnPrim> Draw(CPropBase* prop, bool foreground = false) {
    for (int stage = 0; stage < 2; ++stage) bRenderState.textureEnable[stage] = 1;  // as a frame starts
    StateStream s;
    if (foreground)
      prop->Render_Foreground(nullptr);
    else
      prop->Render_Midground(nullptr);
    return s.Prims();
  }
};

}  // namespace

TEST_F(PropStream, TheTextureScrollMovesTheDrawnTextureCoordinates) {
  CPropGameObject* prop = Drawable("scrolled", 24, [](CECGameObject* c) {
    c->textureUScroll = 0.6f;
    c->textureVScroll = -0.25f;  // -0.5 after 2 s: inside [-1, 1], not brought back
  });
  CFSystem::deltaTSeconds = 0.02f;
  std::vector<DrawnPrim> still = Draw(prop);
  ASSERT_EQ(still.size(), 6u) << "the six faces";
  for (const DrawnPrim& p : still) EXPECT_EQ(p.texMtx[0][3], 0.0f) << "no scroll before the first update";
  for (int i = 0; i < 100; ++i) prop->Update();  // 2 s
  EXPECT_NEAR(prop->m_fTextureUScroll, 0.2f, 1e-4f);
  EXPECT_NEAR(prop->m_fTextureVScroll, -0.5f, 1e-4f);
  std::vector<DrawnPrim> moved = Draw(prop);
  ASSERT_EQ(moved.size(), 6u);
  for (const DrawnPrim& p : moved) {
    EXPECT_EQ((p.texGen[0] >> 4) & 31, (u32)GX_TG_TEX0) << "the mesh's own coordinates";
    EXPECT_NEAR(p.texMtx[0][3], 0.2f, 1e-4f) << "u moved on";
    EXPECT_NEAR(p.texMtx[0][7], -0.5f, 1e-4f) << "v moved on";
    EXPECT_EQ(p.texMtx[0][0], 1.0f);
    EXPECT_EQ(p.texMtx[0][5], 1.0f);
  }
  // The scroll ends with the draw: a plain prop drawn next is not moved.
  CPropGameObject* plain = Drawable("plain", 24, [](CECGameObject*) {});
  for (const DrawnPrim& p : Draw(plain)) EXPECT_EQ(p.texMtx[0][3], 0.0f);
}

TEST_F(PropStream, TheOutlineIsDrawnAtTheThicknessItsSizeOnScreenGives) {
  CPropGameObject* prop = Drawable("outlined", 16, [](CECGameObject* c) { c->outlineThickness = 0.25f; });
  const float full = bViewInfo.xFovSin * 16.0f;  // the screen's half-width at the prop's distance
  const struct Row {
    float size;
    float factor;  // 0: no outline drawn
  } rows[] = {{0.019f, 0.0f}, {0.02f, 4.0f}, {0.08f, 2.5f}, {0.2f, 1.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    prop->m_xLOD.m_fRadius = r.size * full;
    if (prop->m_xLOD.m_fRadius / full < r.size) prop->m_xLOD.m_fRadius = nextafterf(prop->m_xLOD.m_fRadius, 1.0f);
    prop->m_boForceLODUpdate = 1;
    prop->Update();
    std::vector<DrawnPrim> prims = Draw(prop);
    ASSERT_EQ(prims.size(), r.factor == 0.0f ? 6u : 12u) << "the faces, then their outline";
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(fmaxf(prims[i].Extent(0), prims[i].Extent(2)), 2.0f, 1e-5f);
    for (size_t i = 6; i < prims.size(); ++i) {
      // Each face pushed out along its normal by the thickness drawn.
      const float out = fmaxf(fmaxf(prims[i].Extent(0), prims[i].Extent(1)), prims[i].Extent(2));
      EXPECT_NEAR(out - 2.0f, 0.25f * r.factor, 2e-3f) << "face " << i - 6;
    }
  }
  // In a cutscene the outline keeps the authored thickness, however small the prop.
  prop->m_xLOD.m_fRadius = 0.01f * full;
  prop->PrepareForCutscene();
  prop->m_boForceLODUpdate = 1;
  prop->Update();
  std::vector<DrawnPrim> prims = Draw(prop);
  ASSERT_EQ(prims.size(), 12u);
  EXPECT_NEAR(prims[6].Extent(0) > 2.1f ? prims[6].Extent(0) : fmaxf(prims[6].Extent(1), prims[6].Extent(2)), 2.25f, 2e-3f);
  prop->ExitCutscene();
}

TEST_F(PropStream, TheEnvironmentPassDrawsThroughTheMatrixOfItsStyle) {
  bdFlip(16, 16, 24, 127, 0);  // a frame begun: the passes take their textures' current images
  baInitEnvTextureMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) bViewInfo.invRotMatrix[i][j] = (i == j) ? 1.0f : 0.0f;
  bViewInfo.invRotMatrix[0][0] = 0.5f;
  world->manageLights = EFLIGHTMANAGEMENT_FULL;
  world->globalLightingRig = nullptr;
  const struct Row {
    const char* what;
    EPSEEnvMapStyle style;
    bool turned;  // the post matrix differs from the neutral one
  } rows[] = {{"normal: the neutral matrix", EPSEENV_MAP_STYLE_NORMAL, false},
              {"specular without a directional or spot light: neutral", EPSEENV_MAP_STYLE_SPECULAR, false},
              {"reflection: turned by the view", EPSEENV_MAP_STYLE_REFLECTION, true},
              {"fake camera movement", EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT, true},
              {"ignoring the camera's angle", EPSEENV_MAP_STYLE_IGNORE_CAMERA_ANGLE, true}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    snprintf(name, sizeof name, "shiny%d", n++);
    CPropGameObject* prop = Drawable(name, 24, [&](CECGameObject* c) {
      c->envMapAlpha = 100;
      c->envMapStyle = r.style;
      c->envMapTexture.clientPtr = texture_;
    });
    prop->Update();
    // What the style makes of the matrix, worked out beside the draw.
    TBMatrix expected;
    prop->CalculateEnvMapMatrix();
    memcpy(expected, bEnvTextureMatrix, sizeof expected);
    memcpy(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix));
    std::vector<DrawnPrim> prims = Draw(prop);
    int envPrims = 0;
    for (const DrawnPrim& p : prims) {
      const int g = p.NormalGenerator();
      if (g < 0) continue;
      ++envPrims;
      bool same = true, neutral = true;
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
          // The post matrix is loaded transposed (rows of the graphics processor's form).
          same = same && fabsf(p.postMtx[g][row * 4 + col] - expected[col][row]) < 1e-5f;
          neutral = neutral && fabsf(p.postMtx[g][row * 4 + col] - bDefaultEnvTextureMatrix[col][row]) < 1e-5f;
        }
      EXPECT_TRUE(same) << "the style's matrix";
      EXPECT_EQ(!neutral, r.turned);
    }
    EXPECT_EQ(envPrims, 6) << "one environment pass over the six faces";
    EXPECT_EQ(memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)), 0) << "restored after the draw";
  }
  // Without a texture (the class's or the sector's) no environment pass is drawn.
  CPropGameObject* bare = Drawable("bare", 24, [](CECGameObject* c) { c->envMapAlpha = 100; });
  std::vector<DrawnPrim> prims = Draw(bare);
  EXPECT_EQ(prims.size(), 6u);
  for (const DrawnPrim& p : prims) EXPECT_EQ(p.NormalGenerator(), -1);
  // A class without its own texture takes the world sector's environment map.
  CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
  settings->environmentMap.clientPtr = texture_;
  main->entityClass = settings;
  CPropGameObject* sectorMapped = Drawable("sectormapped", 24, [](CECGameObject* c) { c->envMapAlpha = 100; });
  EXPECT_EQ(sectorMapped->m_pxEnvMapTextureResource, texture_);
  sectorMapped->Update();
  int envPrims = 0;
  for (const DrawnPrim& p : Draw(sectorMapped)) envPrims += p.NormalGenerator() >= 0;
  EXPECT_EQ(envPrims, 6);
  main->entityClass = nullptr;
  settings->environmentMap.clientPtr = nullptr;  // the fixture's texture, released by the fixture
  settings->Release();
}

namespace {

/// A main character with the box for its actor at the origin, the shadow's render target made and
/// the fixture's decal system (its texture the environment map) for its own shadow system.
class SilhouetteStream : public PropStream {
 protected:
  CPropMainCharacter* Character(EPSEMainCharacterControlType control) {
    CPropMainCharacter* c = Add(new ("File", 0, 0x1001) CPropMainCharacter(), "hero", main, nullptr, 0, 0, 0);
    CIECMainCharacter* info = new ("File", 0, 0x1001) CIECMainCharacter();
    info->shadow = EPSESHADOW_TYPE_SIMPLE_PERMANENT;
    info->controlType = control;
    info->useOwnDecalSystem = 1;
    info->decalSystem.nodePtr = decals_;
    c->entityClass = info;
    c->actorResource = new ("File", 0, 0x1001) CFActorResource(0, "box", 0, 0);
    EXPECT_EQ(c->actorResource->Load(package_), 1);
    c->actorResource->SetTransform(c->transform);
    c->actorResource->Update(0.0f);
    c->m_pxRenderTarget = bdCreateRenderTarget(64, 64, 32, 0, 1);
    decals_->texturePtr = texture_->texturePtr;
    g_globalData.m_axMainCharacters[0] = c;
    return c;
  }
  void TearDown() override {
    if (decals_ && decals_->texturePtr) bdSetTextureCallback(decals_->texturePtr, EBTEXTURECALLBACK_SET, nullptr, nullptr);
    if (decals_) decals_->texturePtr = nullptr;  // the fixture's texture
    for (CPropMainCharacter*& slot : g_globalData.m_axMainCharacters) slot = nullptr;
    PropStream::TearDown();
  }
};

}  // namespace

TEST_F(SilhouetteStream, TheSilhouetteIsDrawnFromBelowIntoTheTargetAndTheShadowTextureShowsIt) {
  const struct Row {
    EPSEMainCharacterControlType control;
    float distance, fovDegrees;
  } rows[] = {{EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL, 7000.0f, 1.0f},
              {EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL, 17000.0f, 7.0f},
              {EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL, 17000.0f, 7.0f}};
  const _TBViewInfo before = bViewInfo;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    CPropMainCharacter* c = Character(r.control);
    std::vector<DrawnPrim> prims;
    {
      StateStream s;
      c->DrawShadowSilhouette();
      prims = s.Prims();
    }
    ASSERT_EQ(prims.size(), 8u) << "the target cleared, the six faces, then the shadow texture's quad";
    // The projection of the field of view onto the target's 64 of the display's 640 pixels.
    const float cot = 1.0f / tanf(r.fovDegrees * 3.14159265f / 360.0f) * 64.0f / 640.0f;
    for (size_t i = 1; i < 7; ++i) {
      const DrawnPrim& p = prims[i];
      // The box's centre, seen straight from below: on the view axis at the distance.
      const float* m = p.posMtx;
      EXPECT_NEAR(m[3], 0.0f, 0.05f);
      EXPECT_NEAR(m[7], 0.0f, 0.05f);
      EXPECT_NEAR(m[11], -r.distance, r.distance * 1e-4f);
      EXPECT_NEAR(p.projection[0], cot, cot * 1e-3f) << "the field of view";
      for (const qftest::StreamVertex& v : p.verts) EXPECT_NEAR(fmaxf(fabsf(v.x), fmaxf(fabsf(v.y), fabsf(v.z))), 2.0f, 1e-5f);
    }
    const DrawnPrim& quad = prims[7];
    ASSERT_EQ(quad.verts.size(), 4u);
    for (const qftest::StreamVertex& v : quad.verts) {
      EXPECT_EQ(v.rgba[0], v.rgba[1]);
      EXPECT_EQ(v.rgba[1], v.rgba[2]);
      EXPECT_TRUE(v.u == 0.0f || v.u == 1.0f);
      EXPECT_TRUE(v.v == 0.0f || v.v == 1.0f);
    }
    EXPECT_EQ(usingOriginalTex, 0);
    EXPECT_EQ(memcmp(bViewInfo.position, before.position, sizeof before.position), 0) << "the view is as it was";
    EXPECT_EQ(bViewInfo.xFov, before.xFov);
    EXPECT_EQ(bViewInfo.width, before.width);
    // The shadow texture now shows the silhouette wherever the shadow is drawn.
    _TBTexture* shadow = decals_->texturePtr;
    EXPECT_EQ(c->m_boShadowCallbackSet, 1);
    EXPECT_EQ(shadow->setCallback.get(), &CPropMainCharacter::SwapShadowTextureCallback);
    EXPECT_EQ(shadow->setContext.get(), (void*)c);
    EXPECT_EQ(CPropMainCharacter::SwapShadowTextureCallback(shadow, 0, c), 0) << "the target bound instead";
    usingOriginalTex = 1;
    EXPECT_EQ(CPropMainCharacter::SwapShadowTextureCallback(shadow, 0, c), 1) << "the silhouette pass's own draw";
    usingOriginalTex = 0;
    // A character that holds no slot (deleted, or never registered) leaves the texture as it is.
    g_globalData.m_axMainCharacters[0] = nullptr;
    EXPECT_EQ(CPropMainCharacter::SwapShadowTextureCallback(shadow, 0, c), 1);
    bdSetTextureCallback(shadow, EBTEXTURECALLBACK_SET, nullptr, nullptr);
    c->actorResource->Unload();
    c->nodeFlags.visible = 0;
  }
  // Without a target, an actor or a shadow texture nothing is drawn.
  CPropMainCharacter* c = Character(EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL);
  decals_->texturePtr = nullptr;
  StateStream s;
  c->DrawShadowSilhouette();
  EXPECT_EQ(s.Prims().size(), 0u);
  EXPECT_EQ(c->m_boShadowCallbackSet, 0);
  c->actorResource->Unload();
}

TEST_F(PropStream, TheEnvironmentPassIsLitByTheTintAsItsTransitionRuns) {
  bdFlip(16, 16, 24, 127, 0);
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  CFLightingContext* lights = new ("File", 0, 0x1001) CFLightingContext("CFLightingContext");
  level->SetLightingContext(lights);
  g_globalData.m_pxCurrentLevel = level;
  CPropGameObject* prop = Drawable("tinted", 24, [&](CECGameObject* c) {
    c->envMapAlpha = 100;
    c->envMapStyle = EPSEENV_MAP_STYLE_NORMAL;
    c->envMapTexture.clientPtr = texture_;
  });
  prop->m_xEnvMapCol = TFColour{100, 50, 0, 33};
  TFColour target = {0, 100, 120, 200};
  prop->EnvMapColourFade(&target, 0.5f);  // a rate of 2 per second
  CFSystem::deltaTSeconds = 0.1f;
  u32 lastGreen = 50 * 2;
  for (int frame = 1; frame <= 6; ++frame) {
    SCOPED_TRACE(frame);
    prop->Update();
    int envPrims = 0;
    u32 green = 0;
    for (const DrawnPrim& p : Draw(prop)) {
      if (p.NormalGenerator() < 0) continue;
      ++envPrims;
      // The environment pass is lit by the tint alone (doubled to the full byte), alpha untouched.
      const TFColour& c = prop->m_xEnvMapCol;
      EXPECT_EQ(p.ambient0, (u32)(c.r * 2) << 24 | (u32)(c.g * 2) << 16 | (u32)(c.b * 2) << 8 | 0xFFu);
      green = p.ambient0 >> 16 & 0xFF;
      if (frame < 5) {
        EXPECT_GT(green, lastGreen) << "on its way";
        EXPECT_LT(green, 200u);
      } else {
        EXPECT_EQ(p.ambient0, 0x00C8F0FFu) << "at the target from 0.5 s on";
      }
    }
    lastGreen = green;
    EXPECT_EQ(envPrims, 6);
    EXPECT_EQ(prop->m_xEnvMapCol.a, 33) << "the tint's alpha is never changed";
  }
  EXPECT_EQ(prop->m_fEnvMapColDeltaT, 0.0f) << "the transition is over";
  g_globalData.m_pxCurrentLevel = nullptr;
  level->SetLightingContext(nullptr);
  delete lights;
  delete level;
}
