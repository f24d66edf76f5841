// The prop base: its fix-up (render priorities, actor alpha, stencil shadows, the mesh loader and
// its package), its collision groups, and its update and queries (texture scroll, bounds, kinds,
// animation frames, teleports and rooms).
#include <math.h>
#include <string.h>

#include "Player/MainCharacterMeshLoaders.h"
#include "bKernel/heap.h"
#include "Props/PropBodyContext.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "prop_support.h"

namespace {

using namespace proptest;

// The fixture adds nothing of its own to PropTest. Its set-up fixes the frame time at 0.02 s and
// its tear-down puts the saved value back, so a test here may change CFSystem::deltaTSeconds
// without restoring it.
class PropBase : public PropTest {};

// Each row builds a new prop, sets its class data, runs both fix-up passes and compares the
// result. The first two rows tie the priorities to the zipatone level: level 0 gives -54 in both
// layers and level 1 gives -52. Without a level the layers part, -20 and 16.
TEST_F(PropBase, FixupSetsPrioritiesAlphaAndTheFaderFromTheClass) {
  const struct Row {
    const char* what;
    bool hasClass;
    // -1 stands for no zipatone. The row without a class never writes this value, so its 0 must
    // not lead to the level 0 priorities.
    int zipatone;
    float actorAlpha;
    int midground, foreground;
    bool drawnInMidground;
    float alpha;
  } rows[] = {
      {"zipatone 1st level", true, 0, 1.0f, -54, -54, true, 1.0f},
      {"zipatone 2nd level", true, 1, 1.0f, -52, -52, true, 1.0f},
      {"no zipatone", true, -1, 1.0f, -20, 16, true, 1.0f},
      {"no entity class", false, 0, 1.0f, -20, 16, true, 1.0f},
      {"an alpha of exactly 1 keeps the midground", true, -1, 1.0f, -20, 16, true, 1.0f},
      {"half alpha draws in the foreground only", true, -1, 0.5f, -20, 16, false, 0.5f},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    // The counter gives every prop in the level its own name, prop0 to prop5.
    snprintf(name, sizeof name, "prop%d", n++);
    CPropBase* prop = Prop<CPropBase>(name);
    if (!r.hasClass) {
      // The pointer is cleared along with the release, so that neither the fix-up nor the prop's
      // destruction reaches the released class.
      prop->entityClass->Release();
      prop->entityClass = nullptr;
    } else {
      Info(prop)->zipatoneLevel = (EPSEZipatoneLevel)r.zipatone;
      Info(prop)->actorAlpha = r.actorAlpha;
    }
    prop->actorResource = new ("File", 0, 0x1001) StillActor();
    // Raised beforehand, so that the 0 expected below can come only from the fix-up.
    prop->propFlags.castStencilShadow = 1;
    prop->SetPollingFlags(FFLAGBIT(4), FFLAGBIT(4));
    prop->PostLoadFixup(level, 0);
    prop->PostLoadFixup(level, 1);
    EXPECT_EQ(prop->midgroundPriority, r.midground);
    EXPECT_EQ(prop->foregroundPriority, r.foreground);
    EXPECT_EQ(prop->extraRenderPriority, -16) << "always";
    EXPECT_EQ(prop->propFlags.castStencilShadow, 0u) << "props never cast stencil shadows";
    EXPECT_EQ(prop->pollFlags.renderMidground != 0, r.drawnInMidground);
    EXPECT_FLOAT_EQ(prop->actorResource->fActorAlpha, r.alpha);
    // The fade manager exists even for the prop without a class, which is why it is read
    // unconditionally. Only its initialised flag tells the two cases apart.
    EXPECT_EQ(prop->m_pxFadeManager->m_boInitialised, r.hasClass ? 1 : 0) << "a fader needs a class and an actor";
    if (r.hasClass) {
      EXPECT_FLOAT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.fCurrentAlpha, r.alpha);
    }
    EXPECT_EQ(prop->m_pxWorld, level);
  }
}

TEST_F(PropBase, AMeshLoaderNeedsItsPackageForTheLevelAndNamesTheActorAndAWrongOneChangesNothing) {
  // The handler is a global. The test puts a fresh one in its place and must hand the saved one
  // back at the end, after shutting its own down.
  CFPackageHandler* saved = fePackageHandler;
  fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
  fePackageHandler->fInitialise();
  g_globalData.m_pxCurrentLevel = level;
  // Entry 1 here and the meshLoader value 1 set below have to name the same costume, or the
  // comparisons of asset and package would mean nothing.
  const CMainCharacterLoaderInfo* costume = GetMeshLoaderInfo(&g_pxMainCharacterLoaderInfo[1]);
  ASSERT_NE(costume, nullptr);
  CPropBase* prop = Prop<CPropBase>("quillfin");
  Info(prop)->meshLoader = (EPSECharacterMeshLoader)1;
  // The name passed in loses to the loader: the actor must carry the costume's asset name and not
  // "crate".
  CFActorResource* actor = prop->CreateActorResource(0, (char*)"crate");
  // A second actor built from the expected name supplies the CRC, so the test need not repeat how
  // names are hashed.
  CFActorResource named(0, costume->szAsset, 0, 0);
  EXPECT_EQ(actor->nameCRC, named.nameCRC) << "the loader's actor";
  EXPECT_EQ(actor->actorFlags.simulationSystemActor, 1u);
  prop->actorResource = actor;
  prop->PostLoadFixup(level, 1);
  CFPackage* package = fePackageHandler->GetPackageHandle(costume->szPak);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->fGetHighestPriority(), EFPACKAGEPRIORITY_NEEDED);
  EXPECT_EQ(package->flags.temporary, 1u);
  // Pass 1 is run before pass 0 on purpose. Were pass 0 first, the priority would already be
  // lowered and pass 1 could not be shown to leave it alone.
  prop->PreShutdown(1);
  EXPECT_EQ(package->fGetHighestPriority(), EFPACKAGEPRIORITY_NEEDED) << "only the first shutdown pass lowers it";
  prop->PreShutdown(0);
  EXPECT_EQ(package->fGetHighestPriority(), EFPACKAGEPRIORITY_NOTNEEDED);
  EXPECT_EQ(prop->m_pxWorld, nullptr);

  // A loader out of the table's range is logged and leaves the actor alone.
  for (int wrong : {19, -3, 1000}) {
    SCOPED_TRACE(wrong);
    // The bytes are copied because casting such a number to the enumeration could be undefined.
    // This relies on the enumeration being as wide as an int.
    memcpy(&Info(prop)->meshLoader, &wrong, sizeof wrong);  // a value the script gave, outside the enumeration
    EXPECT_EQ(PropMeshLoaderIndex(Info(prop)), -1);
    CFActorResource* plain = prop->CreateActorResource(0, (char*)"crate");
    CFActorResource crate(0, "crate", 0, 0);
    EXPECT_EQ(plain->nameCRC, crate.nameCRC);
    // This actor was never given to the prop, so the test releases it itself.
    plain->Release();
    prop->PostLoadFixup(level, 1);  // no package asked for
  }
  fePackageHandler->fShutdown();
  delete fePackageHandler;
  fePackageHandler = saved;
}

TEST_F(PropBase, ABodyGetsTheBackPointerAndTheGroupsOnlyASimulationObjectHas) {
  CPropBase* prop = Prop<CPropBase>("bare");
  // A value other than 0, so that the 0 after the parse shows the groups were really reset.
  prop->collisionGroups = 7;
  prop->simObjectType = EFSIMOBJECT_NONE;
  // Without a body or system the groups are 0 (the parse's step after the base record).
  prop->ParseNode(level);
  EXPECT_EQ(prop->collisionGroups, 0);
  _TBBody body;
  // The context starts as NULL, so a pointer found there afterwards was put there by
  // InitialiseBody.
  memset(&body, 0, sizeof body);
  prop->InitialiseBody(&body);
  const TPropBodyContext* context = (const TPropBodyContext*)body.context;
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->pxProp, prop);
  EXPECT_EQ(context->nFlag, 0);
  EXPECT_EQ(body.deleteCallback, &ShutdownBody);
  // The body itself is on the stack. The callback has to free just the context and clear the
  // pointer to it.
  ShutdownBody(nullptr, &body);
  EXPECT_EQ(body.context, nullptr) << "freed with the body";
  // A NULL body must be accepted. There is nothing to compare, the call simply has to return.
  prop->InitialiseBody(nullptr);  // nothing
}

TEST_F(PropBase, UpdateScrollsTheTextureWithinOneEitherWay) {
  CPropBase* prop = Prop<CPropBase>("belt");
  Info(prop)->textureUScroll = 0.6f;
  Info(prop)->textureVScroll = -0.7f;
  CFSystem::deltaTSeconds = 0.5f;
  // Two seconds are four frames of 0.5 s. U moves 0.3 a frame: 0.3, 0.6, 0.9, then 1.2, which
  // wraps to 0.2. V moves -0.35 a frame and wraps in the third, from -1.05 to -0.05, ending at
  // -0.4.
  Run(prop, 2.0f);
  EXPECT_NEAR(prop->m_fTextureUScroll, 0.2f, 1e-5f) << "1.2 less 1";
  EXPECT_NEAR(prop->m_fTextureVScroll, -0.4f, 1e-5f) << "-1.4 plus 1";
  Run(prop, 20.0f);
  EXPECT_LE(fabsf(prop->m_fTextureUScroll), 1.0f);
  EXPECT_LE(fabsf(prop->m_fTextureVScroll), 1.0f);
}

TEST_F(PropBase, TheHorizontalRadiusComesFromTheBoxOrTheBoundingRadius) {
  CPropBase* prop = Prop<CPropBase>("box");
  StillActor* actor = new ("File", 0, 0x1001) StillActor();
  prop->actorResource = actor;
  // The box is 3 wide and 4 deep, and 9 + 16 = 25 has the root 5. The height of 1 must stay out,
  // since it would make the sum 26.
  const float min[3] = {-1.5f, 0.0f, -2.0f}, max[3] = {1.5f, 1.0f, 2.0f};
  actor->Arrive(min, max);
  EXPECT_EQ(prop->CalculateBounds(), 1);
  // One Newton step from the estimate that halves the exponent of 25.
  const float e = 5.125f, expected = (25.0f / e + e) * 0.5f;
  // The approximation itself is pinned here: (25 / 5.125 + 5.125) / 2 is about 5.0015, not 5. An
  // exact square root would fail this line and still pass the next.
  EXPECT_FLOAT_EQ(prop->m_fHorizontalBoundingRadius, expected);
  EXPECT_NEAR(prop->m_fHorizontalBoundingRadius, 5.0f, 0.01f);
  // Without an instance there is no box. The call then answers 0 and falls back on boundingRadius,
  // and a radius of 0 gives 1 rather than 0.
  actor->actorInstance = nullptr;
  prop->boundingRadius = 2.0f;
  EXPECT_EQ(prop->CalculateBounds(), 0);
  EXPECT_FLOAT_EQ(prop->m_fHorizontalBoundingRadius, 1.4142135f);
  prop->boundingRadius = 0.0f;
  prop->CalculateBounds();
  EXPECT_FLOAT_EQ(prop->m_fHorizontalBoundingRadius, 1.0f);
}

TEST_F(PropBase, OnlyTheFourEnemyKindsAreEnemies) {
  // Overriding GetType lets one object pass through every kind, which works because IsEnemy asks
  // the virtual method.
  struct TypedProp : CPropBase {
    EPropBaseType GetType() override { return type; }
    EPropBaseType type = EPROPBASE_UNDEFINED;
  } prop;
  for (int t = 0; t < EPROPBASE_NOOF; ++t) {
    prop.type = (EPropBaseType)t;
    EXPECT_EQ(prop.IsEnemy() != 0, t >= 2 && t <= 5) << t;
  }
  EXPECT_EQ(CPropBase().GetType(), EPROPBASE_UNDEFINED);
  EXPECT_EQ(prop.Hit((EPSEHitType)0, nullptr, nullptr, nullptr, 1.0f), 0) << "the base takes no hit";
}

TEST_F(PropBase, AnAnimationFrameIsClampedToTheSegment) {
  CPropBase* prop = Prop<CPropBase>("clock");
  StillAnimActor* actor = new ("File", 0, 0x1001) StillAnimActor(2);
  prop->actorResource = actor;
  actor->Arrive(2);
  // The prop's own animation set with one segment of frames 0 to 10 (in 1024ths).
  CFAnimationResource* set = new ("File", 0, 0x1001) CFAnimationResource(0, "clockanims");
  // The set's image lives in the engine heap, as a loaded one does (its pointers are 32-bit).
  _TBActor* data = (_TBActor*)bkHeapCalloc(sizeof(_TBActor), 1, "File", 0, 0x2001);
  // Segment, pointer table and actor record are three separate blocks, each freed by the test at
  // the end.
  _TBActorAnimSegment* seg = (_TBActorAnimSegment*)bkHeapCalloc(sizeof(_TBActorAnimSegment), 1, "File", 0, 0x2001);
  TBPtr32<_TBActorAnimSegment>* segments =
      (TBPtr32<_TBActorAnimSegment>*)bkHeapCalloc(sizeof(TBPtr32<_TBActorAnimSegment>), 1, "File", 0, 0x2001);
  _TBActorAnimSegment& segment = *seg;
  segment.crc = 0xC10C;
  segment.startFrame = 0;
  segment.endFrame = 10 * 1024;
  segment.ticksPerFrame = 1024;
  segments[0] = seg;
  data->animSegments = segments;
  data->numAnimSegments = 1;
  set->actorPtr = data;
  // No package load has filled this set, so the segment count must be set by hand together with
  // the image.
  set->noofSegments = 1;
  prop->animationResource = set;
  actor->queue[0].active = 1;
  actor->queue[0].type = BANIMTYPE_NORMAL;
  actor->queue[0].animSeg1 = &segment;
  // The position is a fraction of the segment. 1.7 is cut to 1.0, so both values land on frame 10,
  // stored as 10240.
  for (float f : {1.7f, 1.0f}) {
    EXPECT_EQ(prop->SetAnimFrame(0xC10C, f), 1);
    EXPECT_EQ(actor->queue[0].frame1, segment.endFrame) << f << ": the last frame";
  }
  EXPECT_EQ(prop->SetAnimFrame(0xC10C, -0.2f), 1);
  EXPECT_EQ(actor->queue[0].frame1, segment.startFrame) << "the first frame";
  // 77 is a marker that the search for a missing segment must not overwrite.
  actor->queue[0].frame1 = 77;
  EXPECT_EQ(prop->SetAnimFrame(0xBAD, 0.5f), 1) << "a missing segment still answers 1";
  EXPECT_EQ(actor->queue[0].frame1, 77) << "and leaves the queue";
  // The speed of the current entry, frame step only for a normal one.
  prop->SetAnimSpeed(0, 0.5f, 0.25f, 7);
  EXPECT_EQ(actor->queue[0].deltaFrame1, 0);
  EXPECT_EQ(actor->queue[0].deltaT, 0.0f) << "not a blend state";
  // The image belongs to the test, so it is detached before the set is released and freed block by
  // block afterwards.
  set->actorPtr = nullptr;
  prop->animationResource = nullptr;
  set->Release();
  bkHeapFree(segments);
  bkHeapFree(seg);
  bkHeapFree(data);
}

TEST_F(PropBase, TeleportsToNoNodeChangeNothingAndARoomTakesTheChildrenFromOtherRooms) {
  CPropBase* prop = Prop<CPropBase>("mover");
  Place(prop, 1, 2, 3);
  // Cleared first, so that a teleport which did any work would show up as a raised flag.
  prop->m_boForceLODUpdate = 0;
  prop->TeleportToNode(nullptr, true, true);
  prop->TeleportToNode(nullptr, true, true, false);
  EXPECT_EQ(prop->m_boForceLODUpdate, 0) << "not even the size update";
  EXPECT_EQ(prop->transform->position[0], 1.0f);

  CFWorldNodeRoom* hall = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  CFWorldNodeRoom* cellar = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "cellar");
  CPropBase* lamp = Prop<CPropBase>("lamp");
  // The lamp starts in a different room from the prop, otherwise its later move to the hall would
  // prove nothing.
  lamp->ReattachNode(cellar, nullptr);
  ASSERT_EQ(lamp->room, cellar);
  lamp->MakeAttachment(prop, 0, FATTACHFLAG_POSITION, nullptr);
  ASSERT_NE(prop->childAttachmentInfo, nullptr);
  prop->SetRoom(nullptr);
  EXPECT_EQ(prop->room, nullptr) << "no room: nothing";
  prop->SetRoom(hall);
  EXPECT_EQ(prop->room, hall);
  EXPECT_EQ(lamp->room, hall) << "the attached child follows into the prop's room";
  // The link between the two props is undone before the fixture tears the level down.
  lamp->BreakAttachment();
}

}  // namespace
