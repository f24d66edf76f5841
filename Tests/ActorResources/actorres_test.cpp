// The upper layer's actor resources: render parameters (stages, handles, the environment-map merge,
// the texture copy), actor resources (levels of detail, frame skipping, passes and alpha, node
// handles, mesh swapping), animated actors (deferred requests, ignore rules, blends by level, the
// default animation, trees, reloads) and animation events carrying action lists.
#include "actorres_fixture.h"

namespace {

// --- Render parameters ---

TEST_F(ActorRes, RenderParmsStagesCountsAndHandles) {
  _TBActorInstance in = {};
  CFRenderParms* p = new ("File", 0, 0x100D) CFRenderParms();
  p->PrepareRenderModes(&in);
  EXPECT_EQ(in.renderMode[0], BACTRENDERMODE_NORMAL);
  EXPECT_EQ(in.renderMode[1], BACTRENDERMODE_NONE);
  EXPECT_EQ(in.renderMode[2], BACTRENDERMODE_NONE);
  // The active count is the highest used stage plus one, not the number of used stages: setting
  // stage 2 gives 3 although stage 1 stays NONE.
  p->SetRenderMode_Shell(2, 1.5f, 1, 2, 3, 4);
  EXPECT_EQ(p->noofActiveStages, 3);
  p->PrepareRenderModes(&in);
  EXPECT_EQ(in.renderMode[1], BACTRENDERMODE_NONE);
  EXPECT_EQ(in.renderMode[2], BACTRENDERMODE_SHELL);
  EXPECT_EQ(p->renderParms[2].shell.b, 3);
  // Clearing stage 2 takes the count from 3 to 1, not 2, because stage 1 was never set; clearing
  // stage 0 then leaves 0.
  p->SetRenderMode_None(2);
  EXPECT_EQ(p->noofActiveStages, 1);
  p->SetRenderMode_None(0);
  EXPECT_EQ(p->noofActiveStages, 0);
  // The instance only holds the modes of the last PrepareRenderModes, so it is prepared again
  // before its stages are checked.
  p->PrepareRenderModes(&in);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(in.renderMode[s], BACTRENDERMODE_NONE);
  // Every setter takes a fresh handle.
  const float user[4] = {1, 2, 3, 4};
  // The first setter clears a stage that is already NONE, so a new handle is expected even when
  // the mode does not change.
  std::vector<std::function<void()>> setters = {
      [&] { p->SetRenderMode_None(1); },
      [&] { p->SetRenderMode_Normal(0); },
      [&] { p->SetRenderMode_ZOnly(1); },
      [&] { p->SetRenderMode_Outlined(1, 1.0f, 1, 2, 3, 4, 5); },
      [&] { p->SetRenderMode_Shell(0, 1.0f, 1, 2, 3, 4); },
      [&] { p->SetRenderMode_AlphaEdge(2, 1, 2, 3, user); },
      [&] { p->SetRenderMode_EnvironmentMap(2, nullptr, 0, 64, 1, 32); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    // Read anew for each setter, so that one setter's new handle cannot hide another that leaves
    // the handle alone.
    const unsigned int before = p->valid.handle;
    setters[i]();
    EXPECT_NE(p->valid.handle, before) << "setter " << i;
  }
  // Release returns the references left; the one from new was the only one.
  EXPECT_EQ(p->Release(), 0);
}

TEST_F(ActorRes, RenderParmsEnvironmentMapMergeAsATable) {
  // The map is set on stage 1 in each row. With blend 0 and flags 0 it is folded into stage 0, so
  // one stage is active and the texture sits in slot 0; the other rows keep it on stage 1, and
  // blend 2 with flags 1 or 2 also changes the mode of stage 0. envStage and envFlags are the
  // values stored with the map, and textureOn is the slot that holds the texture.
  struct Case {
    const char* name;
    int blend, flags;
    EBActRenderMode stage0, stage1;
    int active, envStage, envFlags, textureOn;
  } cases[] = {
      {"merges into one stage", 0, 0, BACTRENDERMODE_ENVIRONMENT, BACTRENDERMODE_NONE, 1, 1, 4, 0},
      {"flag 32 keeps two", 0, 32, BACTRENDERMODE_NORMAL, BACTRENDERMODE_ENVIRONMENT, 2, 3, 32, 1},
      {"blend 2, flags 1", 2, 1, BACTRENDERMODE_SOLIDTEXTUREANDVERTEX, BACTRENDERMODE_ENVIRONMENT, 2, 1, 1, 1},
      {"blend 2, flags 2", 2, 2, BACTRENDERMODE_SOLIDTEXTURE, BACTRENDERMODE_ENVIRONMENT, 2, 1, 2, 1},
      {"blend 2, flags 0", 2, 0, BACTRENDERMODE_NORMAL, BACTRENDERMODE_ENVIRONMENT, 2, 3, 0, 1},
  };
  CFTextureResource* tex = new ("File", 0, 0x100D) CFTextureResource(0u, "env");
  for (const Case& c : cases) {
    CFRenderParms* p = new ("File", 0, 0x100D) CFRenderParms();
    p->SetRenderMode_EnvironmentMap(1, tex, c.blend, 64, 3, c.flags);
    EXPECT_EQ(p->renderModes[0], c.stage0) << c.name;
    EXPECT_EQ(p->renderModes[1], c.stage1) << c.name;
    EXPECT_EQ(p->noofActiveStages, c.active) << c.name;
    // One active stage means that the map was merged, so its parameters are in slot 0 instead of
    // slot 1.
    const TFActorRenderParms& e = p->renderParms[c.active == 1 ? 0 : 1];
    EXPECT_EQ(e.environmentMap.stage, c.envStage) << c.name;
    EXPECT_EQ(e.environmentMap.flags, c.envFlags) << c.name;
    EXPECT_EQ(p->renderTexture[c.textureOn], tex) << c.name;
    EXPECT_EQ(p->renderTexture[1 - c.textureOn], nullptr) << c.name;
    EXPECT_EQ(p->stagesWithTextures, 1) << c.name;
    // One reference is the test's own from new, the other is the one the render parameters took.
    EXPECT_EQ(tex->refCount, 2) << c.name << ": held once";
    // The texture pointer is copied once per displayed frame.
    _TBTexture* a = (_TBTexture*)0x1000;
    // The address is made up and only compared, so no real texture is needed.
    tex->texturePtr = a;
    // Setting the last update one flip back makes the next UpdateTexturePtrs copy the pointer;
    // with lastFrameUpdated equal to bFlipCount it would leave it alone.
    p->lastFrameUpdated = bFlipCount - 1;
    p->UpdateTexturePtrs();
    EXPECT_EQ(p->renderParms[c.textureOn].environmentMap.mapTexture, a) << c.name;
    tex->texturePtr = nullptr;
    p->UpdateTexturePtrs();
    EXPECT_EQ(p->renderParms[c.textureOn].environmentMap.mapTexture, a) << c.name << ": same frame";
    // Advancing the flip count stands for the next displayed frame, and only then does the null
    // pointer reach the parameters.
    ++bFlipCount;
    p->UpdateTexturePtrs();
    EXPECT_EQ(p->renderParms[c.textureOn].environmentMap.mapTexture, nullptr) << c.name;
    // Replacing the stage releases the client.
    p->SetRenderMode_Normal(c.textureOn);
    EXPECT_EQ(p->stagesWithTextures, 0) << c.name;
    EXPECT_EQ(tex->refCount, 1) << c.name;
    // The texture is taken again so that the final Release has a reference to give back: the count
    // goes 1, 2 and then 1.
    p->SetRenderMode_EnvironmentMap(2, tex, 0, 64, 3, 32);
    EXPECT_EQ(tex->refCount, 2);
    p->Release();  // the last reference releases the texture still held
    EXPECT_EQ(tex->refCount, 1) << c.name;
  }
  tex->Release();
}

// --- Actor resources ---

TEST_F(ActorRes, LevelsOfDetailByDistanceAndProjectedSize) {
  // This resource is not registered with the handler, so no package is loaded for it and the test
  // deletes it itself.
  CFActorResource* r = new ("File", 0, 0x100D) CFActorResource(pak(), "hero", 0, 0);
  EXPECT_EQ(r->AddLevelOfDetail("near", 10.0f), Lwr("near"));
  r->AddLevelOfDetail("far", 40.0f);
  // Switch distances are stored squared, and GetLevelOfDetailByDist takes a squared distance as
  // well: 2000 is past 1600 and gives level 1, while 500 lies between 100 and 1600 and gives level
  // 0.
  EXPECT_EQ(r->squaredDistances[0], 100.0f);
  EXPECT_EQ(r->squaredDistances[1], 1600.0f);
  EXPECT_EQ(r->GetLevelOfDetailByDist(2000.0f), 1);
  r->currentDetailLevel = 1;
  // 1990 is also past 1600, so the returned level alone would not show that the choice was
  // skipped; the unchanged lastDistance does.
  EXPECT_EQ(r->GetLevelOfDetailByDist(1990.0f), 1);
  EXPECT_EQ(r->lastDistance, 2000.0f) << "within 50: no new choice";
  EXPECT_EQ(r->GetLevelOfDetailByDist(500.0f), 0);
  // A projected-size switch: radius 2 over (xFovSin 0.5 x distance) below 0.25 past 16 units.
  _TBActor fake = {};
  // The projected size needs the actor's radius, so a bare actor with only maxRadius filled in
  // takes the place of a loaded one.
  fake.maxRadius = 2.0f;
  r->actorPtrs[0] = &fake;
  r->squaredDistances[1] = 0.25f;
  const float savedSin = bViewInfo.xFovSin;
  bViewInfo.xFovSin = 0.5f;
  // A squared distance of 300 is 17.3 units, and 2 / (0.5 x 17.3) = 0.23 is below 0.25, so level
  // 1. For 200 it is 14.1 units and 0.28, so level 0.
  EXPECT_EQ(r->GetLevelOfDetailByDist(300.0f), 1);
  EXPECT_EQ(r->GetLevelOfDetailByDist(200.0f), 0);
  // bViewInfo is global, so the old value goes back for the tests that follow.
  bViewInfo.xFovSin = savedSin;
  // The fake actor is a local of this test, so the resource must not still point at it when it is
  // deleted.
  r->actorPtrs[0] = nullptr;
  // A sixth level is refused.
  for (int i = 2; i < FACTOR_MAX_LODS; ++i) EXPECT_NE(r->AddLevelOfDetail("more", 50.0f + (float)i), 0u);
  testing::internal::CaptureStderr();
  // A refused level returns 0 where an accepted one returns a CRC, and the level count stays as it
  // was.
  EXPECT_EQ(r->AddLevelOfDetail("sixth", 100.0f), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("at most 5"), std::string::npos);
  EXPECT_EQ(r->noofDetailLevels, FACTOR_MAX_LODS);
  delete r;
}

TEST_F(ActorRes, LoadingHandlesFrameSkippingAndMeshSwapping) {
  CFActorResource* r =
      Reg(new ("File", 0, 0x100D) CFActorResource(pak(), "hero", 0, (int)FACTORFLAG_CREATETRANSFORM));
  // A node handle can be asked for before the actor is loaded. It stays empty until the load fills
  // it, is emptied again by the unload, and a second request for the same CRC returns the same
  // handle, so callers can keep the pointer throughout.
  _TFNodeInstancePtr* hand = r->GetNewNodeInstancePtr(Crc("hand"));
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->nodeInstance, nullptr);
  EXPECT_EQ(r->GetNewNodeInstancePtr(Crc("hand")), hand);
  LoadHeroes();
  ASSERT_NE(r->actorInstance, nullptr);
  EXPECT_EQ(r->actorInstance->feActorResourcePtr, r);
  ASSERT_NE(hand->nodeInstance, nullptr);
  EXPECT_EQ(hand->nodeInstance->crc, Crc("hand"));
  EXPECT_TRUE(r->actorFlags.doSolidPass && r->actorFlags.doCKeyPass && r->actorFlags.doAlphaPass);
  // At level 2 the nodes update every third frame, the skipped time accumulated.
  EXPECT_EQ(r->Update(1.0f), 1);  // the first update
  r->currentDetailLevel = 2;
  std::vector<int> results;
  std::vector<float> accum;
  for (int f = 0; f < 6; ++f) {
    results.push_back(r->Update(1.0f));
    accum.push_back(r->updateAccum);
  }
  // Calls 0 and 3 update and empty the accumulator. The two calls after each of them return 0 and
  // add their 1.0, which gives 0, 1, 2.
  EXPECT_EQ(results, (std::vector<int>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(accum, (std::vector<float>{0, 1, 2, 0, 1, 2}));
  r->currentDetailLevel = 0;
  // Another mesh of another node count on the current level reloads.
  r->SetMesh(Lwr("bigger"), 0, 0);
  ASSERT_NE(r->actorInstance, nullptr);
  // "bigger" is "hero" with one node added: root, hand and more. It has a "hand" too, so the old
  // handle is still filled after the swap.
  EXPECT_EQ(r->actorInstance->actor->noofNodes, 3);
  EXPECT_NE(hand->nodeInstance, nullptr);
  UnloadHeroes();
  EXPECT_EQ(r->actorInstance, nullptr);
  EXPECT_EQ(hand->nodeInstance, nullptr);
}

TEST_F(ActorRes, TranslucentActorsDrawEverythingInTheAlphaPassOnly) {
  CFActorResource* r = Reg(new ("File", 0, 0x100D) CFActorResource(pak(), "hero", 0, 0));
  LoadHeroes();
  ASSERT_NE(r->actorInstance, nullptr);
  // bbVisible is set on both sides of baPrepActorInstance, so the draws below do not depend on
  // what that call leaves in it.
  r->actorInstance->bbVisible = 1;
  baPrepActorInstance(r->actorInstance, 1);
  r->actorInstance->bbVisible = 1;
  // Opaque: each pass draws its own quad.
  r->fRenderSolid();
  r->fRenderCKey();
  r->fRenderAlpha();
  EXPECT_EQ(gDrawn.size(), 3u);
  gDrawn.clear();
  r->fActorAlpha = 0.5f;
  // fActorAlpha is written directly here, so the pass flags have to be refreshed before the passes
  // follow the new alpha.
  r->RefreshRenderPassFlags();
  EXPECT_FALSE(r->actorFlags.doSolidPass);
  r->fRenderSolid();
  r->fRenderCKey();
  EXPECT_TRUE(gDrawn.empty());
  r->fRenderAlpha();
  ASSERT_EQ(gDrawn.size(), 3u);
  // The scale runs up to 127, so an alpha of 0.5 gives 63.5, cut to 63. RecordDraw reads the
  // global during the draw; afterwards it must be back at 127, or later actors would be drawn
  // faded too.
  for (const Drawn& d : gDrawn) EXPECT_EQ(d.alphaScale, 63);
  EXPECT_EQ(bGlobalActorAlphaScale, 127);
  // Render parameters are applied again when their handle changes.
  CFRenderParms* p = new ("File", 0, 0x100D) CFRenderParms();
  r->SetRenderParms(p);
  // The resource holds its own reference from SetRenderParms, so p can still be used after the
  // test gives up its own.
  p->Release();
  p->SetRenderMode_ZOnly(1);
  r->fRenderAlpha();
  EXPECT_EQ(r->actorInstance->renderMode[1], BACTRENDERMODE_ZONLY);
  // Light-map stage set-up: two basic stages while set, one after.
  r->SetupForLightmapRendering();
  EXPECT_EQ(bRenderState.basicStages, 2);
  // basicStages is global render state, so each set-up needs this call after it; otherwise the
  // second stage would stay on for later drawing.
  r->RestoreFromLightmapRendering();
  EXPECT_EQ(bRenderState.basicStages, 1);
}

// --- Animated actors ---

TEST_F(ActorRes, DeferredRequestsPlayInOrderOnceTheSetLoads) {
  // Both resources are asked to play before LoadHeroes, when there is no actor to play on. Without
  // FACTORFLAG_ALLOWDEFERREDANIMATION the request is dropped and PlayAnim returns 0; with it the
  // request is kept and PlayAnim returns 1.
  CFAnimatingActorResource* plain = Reg(new ("File", 0, 0x100D) CFAnimatingActorResource(pak(), "hero", 4, (int)kAnimFlags));
  EXPECT_EQ(plain->PlayAnim(Crc("walk"), EFANIMLOOPSTYLE_NONE, 0, 0, 1, 0, nullptr), 0) << "no deferral allowed";
  // The queue size of 2 limits the waiting requests as well, so walk and run fit and idle is
  // refused.
  CFAnimatingActorResource* r = Reg(new ("File", 0, 0x100D) CFAnimatingActorResource(
      pak(), "hero", 2, (int)(kAnimFlags | FACTORFLAG_ALLOWDEFERREDANIMATION)));
  EXPECT_EQ(r->PlayAnim(Crc("walk"), EFANIMLOOPSTYLE_NONE, 0, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(r->PlayAnim(Crc("run"), EFANIMLOOPSTYLE_NONE, FANIMPLAYBACK_APPEND, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(r->PlayAnim(Crc("idle"), EFANIMLOOPSTYLE_NONE, FANIMPLAYBACK_APPEND, 0, 1, 0, nullptr), 0) << "queue full";
  EXPECT_EQ(r->currQueueLength, 2);
  LoadHeroes();
  ASSERT_NE(r->actorInstance, nullptr);
  EXPECT_EQ(r->currQueueLength, 0);
  _TBActorInstance* in = r->actorInstance;
  EXPECT_EQ(in->animQueue[in->currentQueue].animSeg1->crc, Crc("walk"));
  // The queue is a ring, so the next slot is taken modulo queueSize: with two slots, the one after
  // slot 1 is slot 0.
  EXPECT_EQ(in->animQueue[(in->currentQueue + 1) % in->queueSize].animSeg1->crc, Crc("run"));
  EXPECT_TRUE(r->IsAnimPlaying(Crc("walk")));
}

TEST_F(ActorRes, IgnoreRulesBlendsByLevelAndTheDefault) {
  CFAnimatingActorResource* r = Reg(new ("File", 0, 0x100D) CFAnimatingActorResource(pak(), "hero", 4, (int)kAnimFlags));
  LoadHeroes();
  ASSERT_NE(r->actorInstance, nullptr);
  _TBActorInstance* in = r->actorInstance;
  r->Update(1.0f);  // past the first update
  ASSERT_EQ(r->PlayAnimOfType(Crc("move"), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, 0, 0, 1, 0, nullptr), 1);
  // Playing three frames on moves frame1 away from the start, so a restart by the next request
  // would show.
  baUpdateNodes(in, 3.0f, nullptr, nullptr);
  const int frame = in->animQueue[in->currentQueue].frame1;
  // With EFANIMIGNORE_TYPE a request for the type already playing changes nothing but still
  // returns 1, so the result does not tell whether an animation was started.
  EXPECT_EQ(r->PlayAnimOfType(Crc("move"), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_TYPE, 0, 1, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(in->animQueue[in->currentQueue].frame1, frame) << "not restarted";
  EXPECT_EQ(in->animQueue[in->currentQueue].animSeg1->crc, Crc("walk"));
  // Blends scale with the level: 0.4 at level 2 is 1.2, which means no blend; 0.2 blends (0.6).
  r->currentDetailLevel = 2;
  r->PlayAnim(Crc("run"), EFANIMLOOPSTYLE_NONE, 0, 0.4f, 1, 0, nullptr);
  EXPECT_EQ(in->animQueue[in->currentQueue].type, BANIMTYPE_NORMAL);
  r->PlayAnim(Crc("run"), EFANIMLOOPSTYLE_NONE, 0, 0.2f, 1, 0, nullptr);
  EXPECT_EQ(in->animQueue[in->currentQueue].type, BANIMTYPE_BLENDSTATE);
  // The factor at level 2 is 3, in step with nodes that update only every third frame: 0.2 x 3 =
  // 0.6.
  EXPECT_NEAR(in->animQueue[in->currentQueue].deltaT, 0.6f, 1e-6f);
  // At level 0 blends are not scaled, so the default's 0.12 can be checked as it is.
  r->currentDetailLevel = 0;
  // The default returns with a blend of 0.12 when the queue runs dry.
  r->SetDefaultAnim(Crc("idle"), 0, 0);
  r->PlayAnim(Crc("hop"), EFANIMLOOPSTYLE_NONE, 0, 0, 1, 0, nullptr);
  EXPECT_EQ(r->IsAnimPlaying(), 1);
  // "hop" spans only frames 90 to 92, so five updates of one frame run it out and leave the queue
  // to the default.
  for (int i = 0; i < 5; ++i) baUpdateNodes(in, 1.0f, nullptr, nullptr);
  _TBQueuedAnim& q = in->animQueue[in->currentQueue];
  ASSERT_TRUE(q.active);
  EXPECT_EQ(q.animSeg1->crc, Crc("idle"));
  EXPECT_EQ(q.type, BANIMTYPE_BLENDSTATE);
  EXPECT_NEAR(q.deltaT, 0.12f, 1e-6f);
  // The default does not count as playing: the call without a name returned 1 for "hop" but
  // returns 0 while "idle" is active.
  EXPECT_EQ(r->IsAnimPlaying(), 0);
}

TEST_F(ActorRes, AReloadOfTheSetResumesAtTheSameRelativePosition) {
  CFAnimatingActorResource* r = Reg(new ("File", 0, 0x100D) CFAnimatingActorResource(
      pak(), "hero", 4, (int)(kAnimFlags | FACTORFLAG_ALLOWDEFERREDANIMATION)));
  LoadHeroes();
  _TBActorInstance* in = r->actorInstance;
  ASSERT_NE(in, nullptr);
  r->Update(1.0f);
  r->PlayAnim(Crc("run"), EFANIMLOOPSTYLE_SEGMENT, 0, 0, 1, 0, nullptr);
  // "run" spans frames 30 to 50, so ten frames on is half way, a progress of 0.5.
  baUpdateNodes(in, 10.0f, nullptr, nullptr);
  const float before = r->GetAnimProgress();
  EXPECT_NEAR(before, 0.5f, 0.01f);
  // The two notifications are called directly and the package stays loaded, so the actor instance
  // in remains valid throughout. The playing animation is turned into one waiting request, which
  // AnimationResourceLoaded plays again from the saved progress with its looping kept.
  r->AnimationResourceUnloaded();
  EXPECT_EQ(r->currQueueLength, 1);
  EXPECT_FALSE(in->animQueue[in->currentQueue].active);
  r->AnimationResourceLoaded();
  EXPECT_TRUE(r->IsAnimPlaying(Crc("run")));
  EXPECT_NEAR(r->GetAnimProgress(), before, 0.01f);
  EXPECT_TRUE(in->animQueue[in->currentQueue].flags & BANIMQUEUEFLAG_LOOP);
}

TEST_F(ActorRes, TreeActorsAttachFindFlushAndCopyTrees) {
  CFAnimTreeActorResource* a = Reg(new ("File", 0, 0x100D) CFAnimTreeActorResource(pak(), "hero", 8, (int)kAnimFlags));
  CFAnimTreeActorResource* b = Reg(new ("File", 0, 0x100D) CFAnimTreeActorResource(pak(), "hero", 8, (int)kAnimFlags));
  LoadHeroes();
  ASSERT_NE(a->actorInstance, nullptr);
  EXPECT_TRUE(a->actorInstance->flags & BACTORINSTFLAG_ANIMTREE);
  EXPECT_EQ(a->AttachAnimationNode(nullptr, Crc("nothing"), 1, 0, 0, -1), nullptr);
  // A null parent attaches at the root. The state's CRC is an arbitrary mark, checked again on the
  // parent of the copied node.
  _TBAnimTreeNode* state = a->AttachStateNode(nullptr, 0x55, 0);
  _TBAnimTreeNode* walk = a->AttachAnimationNode(state, Crc("walk"), 1, 0, 0, -1);
  ASSERT_NE(walk, nullptr);
  // A position of 0.25 shows that CopyStateFrom copies how far a node has played, and not just
  // which segment it plays.
  walk->t = 0.25f;
  EXPECT_EQ(a->IsAnimPlaying(), 1);
  EXPECT_EQ(a->IsAnimPlaying(Crc("walk")), 1);
  EXPECT_NE(a->AttachAnimationNodeOfType(nullptr, Crc("move"), 1, 0, 0, -1), nullptr);
  b->CopyStateFrom(a, 0);
  _TBAnimTreeNode* copied = baAnimTreeFindNode(b->actorInstance, Crc("walk"), nullptr);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->t, 0.25f);
  EXPECT_EQ(copied->parent->stateCRC, 0x55u);
  // The default attaches at the root; flushing clears the tree.
  EXPECT_EQ(a->SetDefaultAnim(Crc("idle"), 1, 0), 1);
  EXPECT_EQ(a->IsAnimPlaying(Crc("idle")), 1);
  // Only a's tree is cleared. The copy in b has its own nodes, which the steps below go on using.
  a->FlushAnims();
  EXPECT_EQ(a->IsAnimPlaying(), 0);
  EXPECT_EQ(a->actorInstance->animTreeRoot->children, nullptr);
  // While the set is away the playing nodes wait with their segment's name, then resume.
  b->AnimationResourceUnloaded();
  // A waiting node cannot be found by its segment's CRC, though it has not been lost, as the
  // search after the reload shows.
  EXPECT_EQ(baAnimTreeFindNode(b->actorInstance, Crc("walk"), nullptr), nullptr);
  // The actor is updated once while the set is away, because waiting nodes have to survive an
  // update without a segment.
  baUpdateNodes(b->actorInstance, 1.0f, nullptr, nullptr);
  b->AnimationResourceLoaded();
  EXPECT_NE(baAnimTreeFindNode(b->actorInstance, Crc("walk"), nullptr), nullptr);
}

// The blend value runs from 0 for standing over 0.5 for walking towards running, and each update
// moves it by a limited step. The weights of breathe, walk and run follow from that value alone.
TEST_F(ActorRes, TheCharactersMoveAnimationsCrossFadeByItsMoveState) {
  CFAnimTreeActorResource* actor = Reg(new ("File", 0, 0x100D) CFAnimTreeActorResource(pak(), "hero", 8, (int)kAnimFlags));
  CPropMainCharacter* c = new ("File", 0, 0x1001) CPropMainCharacter();
  c->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
  c->actorResource = actor;
  CPropCharacterAnimSystem anims(c);
  const float savedSeconds = CFSystem::deltaTSeconds;
  // At 0.05 seconds an update, 4 a second moves the blend by 0.2 and 2 a second by 0.1.
  CFSystem::deltaTSeconds = 0.05f;
  anims.Update();
  EXPECT_FALSE(anims.m_boSystemReady) << "waits for the actor";
  ActorDesc hero = Hero();
  // The usual hero has no "breathe" segment, so this one gets the three segments that the move
  // stages play.
  hero.segments = {Seg("breathe", "", 0, 20), Seg("walk", "", 30, 50), Seg("run", "", 60, 80)};
  LoadHeroes(hero);
  // Each row: the move state for one more update, then the blend and the three weights.
  struct Row {
    int moveState;
    // Breathe falls from 1 at blend 0 to 0 at 0.5, where walk peaks and run begins. At 0.2 walk is
    // 0.2 x 2 = 0.4 and breathe is 0.6; at 0.6 walk is (1 - 0.6) x 2 = 0.8 and run is 0.2.
    float blend, breathe, walk, run;
  } rows[] = {
      {EPROPCHARACTERMOVESTATE_STANDING, 0.0f, 1.0f, 0.0f, 0.0f},  // attached: breathing
      {EPROPCHARACTERMOVESTATE_WALKING, 0.2f, 0.6f, 0.4f, 0.0f},   // 4 a second
      {EPROPCHARACTERMOVESTATE_WALKING, 0.4f, 0.2f, 0.8f, 0.0f},
      {EPROPCHARACTERMOVESTATE_WALKING, 0.5f, 0.0f, 1.0f, 0.0f},   // stops on the walk
      {EPROPCHARACTERMOVESTATE_RUNNING, 0.6f, 0.0f, 0.8f, 0.2f},   // from half way 2 a second
      {EPROPCHARACTERMOVESTATE_RUNNING, 0.7f, 0.0f, 0.6f, 0.4f},
      {EPROPCHARACTERMOVESTATE_STANDING, 0.5f, 0.0f, 1.0f, 0.0f},  // back at 4 a second
  };
  // The rows depend on their order, since each starts from the blend the one before left. In the
  // fourth, 0.4 + 0.2 would be 0.6, but the step stops at the walk's 0.5.
  for (const Row& r : rows) {
    c->m_eMoveState = r.moveState;
    anims.Update();
    ASSERT_TRUE(anims.m_boSystemReady);
    EXPECT_NEAR(anims.m_fBlendMove.m_value, r.blend, 1e-5f) << r.blend;
    const float weights[3] = {r.breathe, r.walk, r.run};
    for (int k = 0; k < 3; ++k) {
      // Slot 0 holds the state node, so the three stages start at slot 1.
      ASSERT_NE(anims.m_paxOverlayAnimTreeNode[1 + k], nullptr);
      EXPECT_NEAR(anims.m_paxOverlayAnimTreeNode[1 + k]->blend, weights[k], 1e-5f) << r.blend << " stage " << k;
    }
  }
  EXPECT_EQ(anims.m_paxOverlayAnimTreeNode[1]->parent, anims.m_paxOverlayAnimTreeNode[0]) << "under the state node";
  EXPECT_EQ(anims.m_paxOverlayAnimTreeNode[0]->stateCRC, Crc("defaultState"));
  EXPECT_EQ(anims.m_nMoveAnimStages, 3);
  CFSystem::deltaTSeconds = savedSeconds;
  // The fixture's clients_ holds the reference to the actor and releases it in TearDown, so the
  // character must not still have it when it is deleted.
  c->actorResource = nullptr;
  delete c;
}

// --- Animation events ---

struct Ran {
  unsigned int node;
  _TBActorInstance* instance;
  int newFrame;
  CFWorldNode* current;
};
std::vector<Ran> gRan;
// Notes the event's global context at the moment of the call, because it is cleared once the list
// has run. The cast holds only for parameters of a "faShowNode" entry, the one kind this handler
// is put on.
void RecordAction(CFFunctionActionParms* parms) {
  gRan.push_back({static_cast<CFFaShowNode*>(parms)->nodeName.nodeCrc, fAnimEventParms.fAnimEventActorInstance,
                  fAnimEventParms.newFrame, fCurrentActionNode});
}
// This row lies outside the test because the loaded entry points at it until TearDown unloads the
// actor, after the test body has ended.
TFSimpleActionRegistryEntry gRecordRow = {RecordAction, 0, nullptr, "record"};

/// An event's text: its version, then its list of one "faShowNode" entry naming the node CRC.
std::string ShowNodeEventText(int version, unsigned int nodeCrc) {
  WorldScript ws;
  ws.Int(version).Int(1);
  // The version goes into the text and to the entry writer alike, since an entry's layout depends
  // on it. The CRC passes through a double, which holds every 32-bit value exactly.
  WriteActionEntry(ws, WsActionEntry("faShowNode").Set("nodeName", {(double)nodeCrc}).Set("visible", {1}), version);
  return ws.Text();
}

// The whole list travels as text in the event's argument and is parsed when the actor is loaded.
ActorEventDesc ListEvent(int frame, const std::string& text) {
  ActorEventDesc e;
  e.frame = frame;
  e.type = EBANIMEVENTTYPE_ACTIONLIST;
  e.name = "act";
  e.argument = text;
  return e;
}

TEST_F(ActorRes, EventsRunTheirActionListOnlyInAWorldMode) {
  CFAnimatingActorResource* r = Reg(new ("File", 0, 0x100D) CFAnimatingActorResource(pak(), "hero", 4, (int)kAnimFlags));
  CFWorldNode owner((EFWorldNodeType)3, (EFWorldNodeSubType)0);
  // The owner becomes the current action node while the list runs, which the recorded call is
  // checked for.
  r->ownerNode = &owner;
  LoadHeroes(Hero({ListEvent(5, ShowNodeEventText(121, 77))}));
  _TBActorInstance* in = r->actorInstance;
  ASSERT_NE(in, nullptr);
  // The event's list was read from its text (an old version: each entry carries the extra item); its
  // entry is pointed at a recording row in place of the action's own handler.
  _TBActorAnimEvent& event = in->actor->rootNode->actAnimEvents[0];
  ASSERT_EQ(event.noofActions, 1);
  CFActionListEntry* entry = (CFActionListEntry*)event.actions.get();
  ASSERT_NE(entry, nullptr);
  ASSERT_STREQ(entry->GetObjectName(), "faShowNode");
  entry->simpleAction = &gRecordRow;
  gRan.clear();
  struct Case {
    const char* name;
    int world, disabled;
    size_t runs;
  } cases[] = {{"a menu mode is current", 0, 0, 0}, {"events switched off", 1, 1, 0}, {"a world mode", 1, 0, 1}};
  for (const Case& c : cases) {
    gRan.clear();
    modeB->modeFlags.isWorld = (unsigned)c.world;
    fDisableAnimationEvents = c.disabled;
    // Each case starts "walk" again from frame 0, and eight frames carry it past the event at
    // frame 5. The event is thus reached in each case, and only the two switches decide whether
    // its list runs.
    r->PlayAnim(Crc("walk"), EFANIMLOOPSTYLE_NONE, 0, 0, 1, 0, nullptr);
    baUpdateNodes(in, 8.0f, nullptr, nullptr);
    ASSERT_EQ(gRan.size(), c.runs) << c.name;
  }
  // The record is from the last case, the only one in which the list runs, as gRan is emptied at
  // the start of each.
  EXPECT_EQ(gRan[0].node, 77u);
  EXPECT_EQ(gRan[0].instance, in);
  EXPECT_EQ(gRan[0].current, &owner);
  EXPECT_EQ(fAnimEventParms.fAnimEventActorInstance, nullptr) << "cleared after the list ran";
  r->ownerNode = nullptr;  // the node is this test's
}

TEST_F(ActorRes, MalformedEventTextLeavesTheEventWithoutAListAndTheActorLoads) {
  // A text is a version, a count and then the entries. These have a negative count, two entries
  // promised with a lone 7 following, a count of 300 with almost nothing behind it, no number at
  // all, and no count.
  const char* texts[] = {"124 -1", "124 2 7", "124 300 1", "nonsense", "124"};
  for (const char* text : texts) {
    CFActorResource* r = Reg(new ("File", 0, 0x100D) CFActorResource(pak(), "hero", 0, 0));
    std::string log;
    LoadHeroes(Hero({ListEvent(5, text)}), &log);
    ASSERT_NE(r->actorInstance, nullptr) << text;
    _TBActorAnimEvent& e = r->actorInstance->actor->rootNode->actAnimEvents[0];
    EXPECT_EQ(e.noofActions, 0) << text;
    EXPECT_NE(log.find("FixupAnimationEvent"), std::string::npos) << text << ": " << log;
    // The package is unloaded before the next round, which puts another one under the same name
    // with the next text.
    UnloadHeroes();
    // The resource is released here, so it leaves clients_ first; otherwise TearDown would release
    // it a second time.
    clients_.pop_back();
    r->Release();
  }
}

}  // namespace
