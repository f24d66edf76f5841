// A world with one sector for the effect tests: the display open (so draws can be read back from the
// command stream), the effects' tuning classes in the class tables, a shared 3D vertex buffer of the
// world's own, a current camera at the origin looking down +z, and readers of effect records written
// by the world-script writer.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Display/display_support.h"
#include "../WorldRuntime/world_support.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "qftest.h"
#include "sdk/gx.h"
#include "worldScriptWriterEffects.h"

namespace effecttest {

/// One primitive read back from the command stream.
struct Prim {
  unsigned char op;
  std::vector<_TBPrimVertex> vertices;
  std::vector<unsigned int> bp;  // the BP register writes (register << 24 | value) since the previous draw
};

/// The draws of a capture of single-textured vertices; other commands are stepped over.
inline std::vector<Prim> Draws(const dtest::Capture& c) {
  std::vector<Prim> prims;
  std::vector<unsigned int> bp;
  unsigned int at = 0;
  const unsigned char* d = c.data;
  const unsigned int vertexBytes = 36;
  while (at < c.size) {
    const unsigned char op = d[at];
    if (op == 0x00 || op == 0x48) {
      at += 1;
    } else if (op == 0x08) {
      at += 6;
    } else if (op == 0x10) {
      const unsigned int count = ((unsigned int)dtest::Big16(d + at + 1)) + 1;
      at += 5 + 4 * count;
    } else if (op == 0x61) {
      if (at + 5 <= c.size) bp.push_back((unsigned int)d[at + 1] << 24 | (unsigned int)d[at + 2] << 16 | (unsigned int)d[at + 3] << 8 | d[at + 4]);
      at += 5;
    } else if (op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) {
      at += 5;
    } else if (op == 0x40) {
      at += 9;
    } else if (op & 0x80) {
      Prim p{(unsigned char)(op & 0xF8), {}, bp};
      bp.clear();
      const unsigned int count = dtest::Big16(d + at + 1);
      at += 3;
      for (unsigned int i = 0; i < count && at + vertexBytes <= c.size; ++i, at += vertexBytes) {
        _TBPrimVertex v = {};
        v.x = dtest::BigFloat(d + at), v.y = dtest::BigFloat(d + at + 4), v.z = dtest::BigFloat(d + at + 8);
        v.xn = dtest::BigFloat(d + at + 12), v.yn = dtest::BigFloat(d + at + 16), v.zn = dtest::BigFloat(d + at + 20);
        for (int k = 0; k < 4; ++k) v.rgba[k] = d[at + 24 + k];
        v.u = dtest::BigFloat(d + at + 28), v.v = dtest::BigFloat(d + at + 32);
        p.vertices.push_back(v);
      }
      prims.push_back(p);
    } else {
      ADD_FAILURE() << "unexpected command 0x" << std::hex << (int)op << " at " << std::dec << at;
      break;
    }
  }
  return prims;
}

/// The plain particle tuning the particle, trail and golden tests were written against (no gravity,
/// damping, spin, growth, spread or fades; unit speed and size; a fall-off from 1000 to 2000), set over
/// the class's own defaults.
inline void PlainParticles(CECDefaultParticleSystem* t) {
  t->textureFPS = 0.0f;
  t->noofParticles = 16;
  t->particleLife = 1.0f, t->particleLifeVariation = 0.0f;
  t->particleFadeIn = t->particleFadeOut = 0.0f;
  t->spawnFalloffStart = 1000.0f, t->spawnFalloffEnd = 2000.0f;
  t->speed = 1.0f, t->speedVariation = 0.0f;
  t->damping = 0.0f;
  t->applyGravity = 0;
  t->gravity[1] = -9.8f;
  t->initialSize = 1.0f, t->initialSizeVariation = 0.0f, t->sizeDelta = 0.0f;
  t->rotationSpeedVariation = 0.0f;
  t->floorCoefficient = 0.5f;
}
inline void PlainParticles(CECDefaultTrailParticleSystem* t) {
  PlainParticles(static_cast<CECDefaultParticleSystem*>(t));
  t->trailLerp = 0.5f;
  t->trailWidth = 0.1f;
}

/// Records what an effect tells its owner.
struct CallbackLog {
  std::vector<EFEffectCallbackReason> reasons;
  static void Hook(CFWorldNodeEffect*, void* context, EFEffectCallbackReason reason) {
    static_cast<CallbackLog*>(context)->reasons.push_back(reason);
  }
  int Count(EFEffectCallbackReason r) const {
    int n = 0;
    for (EFEffectCallbackReason x : reasons) n += x == r;
    return n;
  }
};

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("effects");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    frClearEntityClassDescriptors();
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTPARTICLESYSTEM, "DefaultParticleSystem",
                               EntityClassFactory_DefaultParticleSystem);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT, "DefaultSingleElectricityEffect",
                               EntityClassFactory_DefaultSingleElectricityEffect);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSPARKEFFECT, "DefaultSparkEffect", EntityClassFactory_DefaultSparkEffect);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM, "DefaultTrailParticleSystem",
                               EntityClassFactory_DefaultTrailParticleSystem);
    frAddEntityClassDescriptor(EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT, "DefaultSingleTrailEffect",
                               EntityClassFactory_DefaultSingleTrailEffect);
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 480;
    savedDelta_ = CFSystem::deltaTSeconds;
    savedDelta60_ = CFSystem::deltaT60ths;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->noofSharedVerts3D = 4096;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    camera = new ("File", 0, 0x1001) CFCamera("CFCamera", 0);
    fCurrentCamera = camera;
    bmVanillaSRand(1);
  }
  void TearDown() override {
    fCurrentCamera = nullptr;
    delete camera;
    CFSystem::deltaTSeconds = savedDelta_;
    CFSystem::deltaT60ths = savedDelta60_;
    delete sector;
    delete world;
    delete feSystem;
    feSystem = nullptr;
    frShutdownEntityClassTables();
    frClearEntityClassDescriptors();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
  /// Replaces the camera by one at (0, 2, 0) looking down +z, with its field of view and clip planes
  /// (1 to 2000), whose view is set up and current.
  void LookThroughCamera() {
    delete camera;
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(t);
    t->Release(EFREFTYPE_HARD);
    camera->SetClipPlanes(1.0f, 2000.0f);
    camera->transform->position[1] = 2.0f;
    camera->SetupView(nullptr);
    fCurrentCamera = camera;
  }
  /// Names the node, places it at pos (a moving transform unless it is static), links it at the top
  /// of the sector (or under parent) and puts it in the tree.
  template <class T>
  T* Add(T* node, const char* name, const float* pos = nullptr, CFWorldNode* parent = nullptr) {
    node->crc = bkStringLwrCRC(name, 0);
    node->InitNode();
    if (pos)
      for (int i = 0; i < 3; ++i) node->transform->position[i] = pos[i];
    if (parent)
      sector->AttachChildNode(node, parent);
    else
      sector->AttachSiblingNode(node, nullptr);
    if (!world->bsTreeRoot)
      world->bsTreeRoot = node;
    else
      world->bsTreeRoot->fAddBSTreeNode(node);
    node->nodeFlags.enabled = 1;
    node->nodeFlags.visible = 1;
    return node;
  }
  /// Gives the effect its own tuning instance as its entity class and only parameter block.
  template <class C>
  C* Tune(CFWorldNodeEffect* effect) {
    C* tuning = new ("File", 0, 0x1001) C();
    tuning->InitEntityClass();  // a class made by hand starts from its defaults, as a factory-made one
    if (effect->entityClass) effect->entityClass->Release();
    effect->entityClass = tuning;
    if (effect->parmBlock.parameters) effect->parmBlock.parameters->Release();
    tuning->AddRef();
    effect->parmBlock.parameters = tuning;
    effect->noofParmBlocks = 1;
    return tuning;
  }
  /// Parses the node, advanced and effect records, then the kind's own data, into node.
  void ParseEffect(CFWorldNode* node, const qftools::EffectRecordDesc& effect, const qftools::WorldScript& own,
                   bool binary, const qftools::NodeRecordDesc& record = {}) {
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, record);
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    qftools::WriteEffectRecord(s, effect);
    s.Append(own);
    s.Word("next");
    script_ = worldtest::Form(s, binary);
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    if (world->parseStatus == EFPARSESTATUS_FAILED) return;
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
  }
  /// The draws one Render_Foreground of the node sends (the shared buffer made free first).
  std::vector<Prim> Rendered(CFWorldNodeAdvanced* node) {
    world->sharedVerts3D.Flip();
    dtest::Capture c(1 << 20);
    node->Render_Foreground(nullptr);
    c.End();
    return Draws(c);
  }
  /// A cleared frame seen through the camera, its vertex colours drawn untextured without a depth
  /// test, and the shared buffer free: the start of a scene drawn by hand and kept as a golden.
  void BeginUntexturedScene() {
    bdFlip(10, 14, 24, 127, 0);
    camera->SetupView(nullptr);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    world->sharedVerts3D.Flip();
  }
  /// Runs frames of the node's update at the given frame time.
  void Step(CFWorldNode* node, int frames, float dt = 1.0f / 60.0f) {
    CFSystem::deltaTSeconds = dt;
    for (int i = 0; i < frames; ++i) node->Update();
  }

  std::string dir_;
  float savedDelta_ = 0.0f, savedDelta60_ = 0.0f;
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  CFCamera* camera = nullptr;
  std::vector<unsigned char> script_;
};

}  // namespace effecttest
