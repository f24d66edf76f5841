// The character animation system on a loaded tree actor: the move animations' weights by stage, the
// overlay table (animation, repeat count, bones), restarts, chains, speeds, stops, blend-outs, the
// nodes the tree frees, and ids or names that make no overlay.
#include "Props/CPropCharacterAnimSystem.h"
#include "actorres_fixture.h"
#include "bActor/actorInstance.h"
#include "bActor/animTree.h"

namespace {

// Every character made by Anims shares the one tree actor loaded in SetUp, so two systems alive in
// one test put their nodes into the same tree instance. A test that builds a second system must
// first take the first one's nodes out.
class CharacterAnims : public ActorRes {
 protected:
  void SetUp() override {
    ActorRes::SetUp();
    savedSeconds = CFSystem::deltaTSeconds;
    // The step is a static of CFSystem, so the old value is kept and put back in TearDown;
    // otherwise the tests that run later in the process would inherit this one. A fixed 0.05 s
    // makes the result of each Update repeatable.
    CFSystem::deltaTSeconds = 0.05f;
    actor = Reg(new ("File", 0, 0x100D) CFAnimTreeActorResource(pak(), "hero", 8, (int)kAnimFlags));
    LoadHeroes(CharacterActorDesc());
  }
  void TearDown() override {
    // The pointer is cleared before the delete so that no character still refers to the shared
    // actor while its destructor runs. The characters go before the base TearDown, which ends the
    // set-up their actor was made in.
    for (CPropCharacter* c : characters) c->actorResource = nullptr, delete c;
    CFSystem::deltaTSeconds = savedSeconds;
    ActorRes::TearDown();
  }
  /// A main character (three move animations) or another character (breathing only), ready.
  CPropCharacterAnimSystem* Anims(bool main) {
    CPropCharacter* c;
    if (main) {
      CPropMainCharacter* m = new ("File", 0, 0x1001) CPropMainCharacter();
      m->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
      c = m;
    } else {
      c = new ("File", 0, 0x1001) CPropCharacter();
    }
    // The actor has to be in place before the animation system is constructed and updated, as the
    // system is given nothing but the character to find it through.
    c->actorResource = actor;
    characters.push_back(c);
    c->m_pxCharacterAnimSystem = new ("File", 0, 0x1001) CPropCharacterAnimSystem(c);
    c->m_pxCharacterAnimSystem->Update();
    // EXPECT rather than ASSERT, because the fatal macros can be used only in functions that
    // return void.
    EXPECT_TRUE(c->m_pxCharacterAnimSystem->m_boSystemReady);
    return c->m_pxCharacterAnimSystem;
  }
  // The result is used unchecked by Weight, so a bone named in a table below must exist in the
  // character actor. The first test checks the names in use.
  _TBActorNodeInstance* Bone(const char* name) { return actor->FindNode(Crc(name)); }
  /// The node's per-bone weight byte.
  static int Weight(_TBAnimTreeNode* node, _TBActorNodeInstance* bone) { return node->nodeBlends[bone->nodeIndex]; }
  /// Drops an overlay's node from the tree at once (the state node holds few children).
  void Drop(CPropCharacterAnimSystem* anims, int id) {
    // Removing the node directly skips the fade and its call-back, so the system's own record is
    // cleared by hand. If the pointer or the active flag stayed behind, the next start of the same
    // id would find an entry for a node that is gone.
    baAnimTreeRemoveNode(actor->actorInstance, anims->m_paxOverlayAnimTreeNode[id]);
    anims->m_paxOverlayAnimTreeNode[id] = nullptr, anims->m_boaOverlayActive[id] = 0;
  }
  CFAnimTreeActorResource* actor = nullptr;
  std::vector<CPropCharacter*> characters;
  float savedSeconds = 0.0f;
};

TEST_F(CharacterAnims, TheCharacterActorHasTheOverlayBonesTheJawTheOriginAndFaceTargets) {
  for (const char* bone : {"neck", "spine", "spine2", "rshoulder", "lshoulder", "jaw", "origin"})
    EXPECT_NE(Bone(bone), nullptr) << bone;
  EXPECT_EQ(actor->actorFlags.hasMorphTargets, 1u);
  EXPECT_EQ(baCountMorphTargets(actor->actorInstance, nullptr), 15);
}

TEST_F(CharacterAnims, TheMoveAnimationsWeighByStage) {
  // One stage breathes at full weight whatever the character does.
  CPropCharacterAnimSystem* one = Anims(false);
  ASSERT_EQ(one->m_nMoveAnimStages, 1);
  for (int i = 0; i < 5; ++i) one->Update();
  ASSERT_NE(one->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_BREATHE], nullptr);
  EXPECT_EQ(one->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_BREATHE]->segment->crc, Crc("breathe"));
  EXPECT_FLOAT_EQ(one->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_BREATHE]->blend, 1.0f);
  // The next system builds its nodes in the same tree, so those of this one are removed first, the
  // child before the state node above it. The first system is not used again after this.
  Drop(one, EPSEOVERLAY_ANIM_ID_BREATHE);
  baAnimTreeRemoveNode(actor->actorInstance, one->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT]);
  // Three stages a quarter of the way: breathe and walk share, run rests (a move state with no target
  // of its own keeps the blend where it is).
  CPropCharacterAnimSystem* three = Anims(true);
  ASSERT_EQ(three->m_nMoveAnimStages, 3);
  three->m_fBlendMove.Init(0.25f, 0.25f, 0.0f);
  // The cast holds because Anims(true) has just appended a main character to the list.
  static_cast<CPropMainCharacter*>(characters.back())->m_eMoveState = EPROPCHARACTERMOVESTATE_SPRINTING;
  three->Update();
  // Three stages have two gaps between them, so a blend of 0.25 lies at 0.25 * 2 = 0.5 of a gap
  // past the first stage. That is halfway from breathe to walk: 0.5 each, and nothing for run.
  const float weights[3] = {0.5f, 0.5f, 0.0f};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(three->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_MOVEANIMS + k]->blend, weights[k], 1e-5f) << k;
}

TEST_F(CharacterAnims, EveryOverlayPlaysItsAnimationWithItsRepeatOnItsBones) {
  CPropCharacterAnimSystem* anims = Anims(true);
  _TBAnimTreeNode* state = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT];
  _TBActorNodeInstance* root = actor->actorInstance->rootNodeInstance;
  // The weight byte of a full-body overlay's root, for comparison.
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HIT, 0.1f, 0.2f, 0), 1);
  const int full = Weight(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_HIT], root);
  // Were this byte 0, a masked root and a full one would look the same and the weight checks in
  // the loop would prove nothing.
  ASSERT_GT(full, 0);
  Drop(anims, EPSEOVERLAY_ANIM_ID_HIT);
  // The repeat count is compared exactly, so 0 and -1 are different expectations. For a row with
  // bones the root must weigh 0 and each listed bone the full byte: ATTACK_RETURN expects 0 at the
  // root and full weight at both shoulders. Bones that are not listed are not looked at, so a mask
  // that reaches too far shows only at the root.
  struct Row {
    int id;
    const char* animation;
    int repeat;
    std::vector<const char*> bones;  // none: the whole body
  } rows[] = {
      {EPSEOVERLAY_ANIM_ID_JOG, "jog", 0, {}},
      {EPSEOVERLAY_ANIM_ID_ATTACK, "spinattack", 1, {"neck"}},
      {EPSEOVERLAY_ANIM_ID_ATTACK2, "spinattack", 1, {"neck"}},
      {EPSEOVERLAY_ANIM_ID_ATTACK_REVERSE, "spinattackunwind", 1, {"neck"}},
      {EPSEOVERLAY_ANIM_ID_ATTACK_RETURN, "spinattackend", 1, {"rshoulder", "lshoulder"}},
      {EPSEOVERLAY_ANIM_ID_SPRINT_RUN, "sprint", 0, {}},
      {EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START, "jump", 1, {}},
      {EPSEOVERLAY_ANIM_ID_HITPOSE, "hitpose", 0, {}},
      {EPSEOVERLAY_ANIM_ID_RUN_GROWL, "rungrowl", 1, {"spine"}},
      {EPSEOVERLAY_ANIM_ID_PUNCH, "runbash", 1, {"spine"}},
      {EPSEOVERLAY_ANIM_ID_NOARMS, "noarms", 0, {"neck"}},
      {EPSEOVERLAY_ANIM_ID_PUFFSTART, "puffstart", 1, {"spine2"}},
      {EPSEOVERLAY_ANIM_ID_PUFF, "puff", 0, {"spine2"}},
      {EPSEOVERLAY_ANIM_ID_PUFFEND, "puffend", 1, {"spine2"}},
      {EPSEOVERLAY_ANIM_ID_MOVELAZER, "runlaser", 1, {"spine"}},
      {EPSEOVERLAY_ANIM_ID_IDLELAZER, "lasersweepright", 1, {"spine"}},
      {EPSEOVERLAY_ANIM_ID_TOBBO_SPINATTACK2, "spinattack", 1, {}},
      {EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND, "ledgegrabhang", -1, {}},
      {EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYRIGHT, "ledgeshimmyright", -1, {}},
      {EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUP, "ledgegrabflipup", 1, {}},
      {EPSEOVERLAY_ANIM_ID_TRIP, "quicktrip", 1, {}},
      {EPSEOVERLAY_ANIM_ID_WAKEY_LASER_FAIL, "wakeylaserfail", 1, {}},
      {EPSEOVERLAY_ANIM_ID_NIMBREL_ICERAY_SHOOT, "fire", 1, {}},
      {EPSEOVERLAY_ANIM_ID_LEVER_PLATFORM, "leverplatform", 1, {}},
      {EPSEOVERLAY_ANIM_ID_HURT, "hurt", 1, {"spine"}},
      {EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_JUMP, "jump_up", 1, {}},
      {EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKC, "runattackc", 1, {}},
      {EPSEOVERLAY_ANIM_ID_JUNK_QUILL_RIGHTHOLD, "righthold", 0, {}},
      {EPSEOVERLAY_ANIM_ID_TRAIN_PUSH_LOOSE, "trainwalklosing", 0, {}},
      {EPSEOVERLAY_ANIM_ID_PULL_TAB, "pullloop", 1, {}},
      {EPSEOVERLAY_ANIM_ID_IDLE3, "idle3", 1, {}},
  };
  for (const Row& r : rows) {
    // A failed start ends the whole test, since the checks that follow read the node. The id
    // streamed into each message tells which row it was.
    ASSERT_EQ(anims->OverlaySingleAnim(r.id, 0.1f, 0.2f, 0), 1) << r.id;
    _TBAnimTreeNode* node = anims->m_paxOverlayAnimTreeNode[r.id];
    ASSERT_NE(node, nullptr) << r.id;
    EXPECT_EQ(anims->m_boaOverlayActive[r.id], 1) << r.id;
    EXPECT_EQ(node->parent, state) << r.id;
    EXPECT_EQ(node->segment->crc, Crc(r.animation)) << r.id;
    EXPECT_EQ(node->repeatCount, r.repeat) << r.id;
    // The flags are masked before the comparison because the node may carry other bits as well;
    // the call-back reasons are compared whole.
    EXPECT_EQ(node->flags & CHARACTER_OVERLAY_NODE_FLAGS, CHARACTER_OVERLAY_NODE_FLAGS) << r.id;
    EXPECT_EQ(node->callbackFlags, CHARACTER_OVERLAY_CALLBACK_REASONS) << r.id;
    EXPECT_EQ(Weight(node, root), r.bones.empty() ? full : 0) << r.id;
    for (const char* bone : r.bones) EXPECT_EQ(Weight(node, Bone(bone)), full) << r.id << " " << bone;
    // Dropping the node after each row keeps an earlier overlay from affecting the next one, and
    // lets two rows with the same animation, such as ATTACK and ATTACK2, be checked apart.
    Drop(anims, r.id);
  }
  // The move ids and the custom overlay without an animation have no case.
  for (int id : {(int)EPSEOVERLAY_ANIM_ID_DEFAULT, (int)EPSEOVERLAY_ANIM_ID_RUN, (int)EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY})
    if (!anims->m_paxOverlayAnimTreeNode[id]) {
      EXPECT_EQ(anims->OverlaySingleAnim(id, 0.1f, 0.2f, 0), 0) << id;
    }
}

TEST_F(CharacterAnims, ARestartFadesInFromNothingAndABlendOutOfNoTimeTakesAHundredth) {
  CPropCharacterAnimSystem* anims = Anims(true);
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, 0.25f, 0.0f, 0), 1);
  _TBAnimTreeNode* node = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_HITPOSE];
  EXPECT_FLOAT_EQ(node->blendOutTime, 0.01f);
  // Writing the weight and the position by hand puts the overlay in the state of one that has
  // faded in and played for a while, without running the tree.
  node->blend = 1.0f, node->t = 0.7f;
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, 0.25f, 0.3f, 0), 1);
  EXPECT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_HITPOSE], node) << "the node is reused";
  EXPECT_FLOAT_EQ(node->blend, 0.0f) << "fades in again";
  EXPECT_FLOAT_EQ(node->blendTarget, 1.0f);
  EXPECT_FLOAT_EQ(node->t, 0.0f) << "rewound";
  EXPECT_FLOAT_EQ(node->blendOutTime, 0.3f);
  // A half-faded overlay carries on from where it is.
  node->blend = 0.5f;
  // This is the same call as the restart above, and only the weight it finds differs: 1.0 was set
  // back to 0.0, while 0.5 is kept. Setting it to 0.0 here too would make an interrupted overlay
  // jump.
  anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, 0.25f, 0.3f, 0);
  EXPECT_FLOAT_EQ(node->blend, 0.5f);
  // A stop of no time also takes a hundredth: from half weight the blend falls by 50 a second.
  anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, 0.0f);
  EXPECT_FLOAT_EQ(node->blendTarget, 0.0f);
  // Falling 0.5 in 0.01 s is 50 a second, and 50 / 60 is about 0.833 a sixtieth. That is more than
  // the 0.5 left, so the overlay is gone within one sixtieth.
  EXPECT_NEAR(node->blendDelta, -50.0f / 60.0f, 1e-4f) << "per sixtieth";
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_HITPOSE], 1) << "until the tree reports it faded";
  // Faded to nothing: the entry is cleared and the tree told to remove the node.
  node->blend = 0.0f;
  // The report is delivered by hand in place of a tree update. The context argument is the
  // character, not its animation system.
  CPropCharacterAnimSystem::AnimTreeCharacterCallBack(BANIMTREEREASON_BLENDTARGETREACHED, actor->actorInstance, node,
                                                      characters.back());
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_HITPOSE], 0);
  EXPECT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_HITPOSE], nullptr);
  // The node can still be read here because the call-back only marks it; the tree removes it in a
  // later update.
  EXPECT_TRUE(node->flags & BANIMTREEFLAG_AUTOREMOVE);
}

TEST_F(CharacterAnims, ChainsStartTheNextOverlayAtTheSourcesEnd) {
  CPropCharacterAnimSystem* anims = Anims(true);
  void* context = characters.back();
  // Arming on an inactive source does nothing.
  anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONFINISH, EPSEOVERLAY_ANIM_ID_JUMP_FALL, EPSEOVERLAY_ANIM_ID_JUMP_START,
                                0.2f, 0.3f);
  EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_NONE);
  // Each mode answers to one reason only. A chain that fires on completion ignores its blend-in of
  // 0.2 and begins at full weight; one that fires on the source's blend-out begins at 0 and fades
  // in.
  struct Row {
    int mode, reason;
    float blendAfterStart;  // the chained overlay's weight at once
  } rows[] = {
      {EOVERLAYANIMCHAIN_ONFINISH, BANIMTREEREASON_COMPLETE, 1.0f},       // no blend-in
      {EOVERLAYANIMCHAIN_ONBLENDOUT, BANIMTREEREASON_TYPECHANGED, 0.0f},  // the chain's blend-in
  };
  for (const Row& r : rows) {
    ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_JUMP_START, 0.1f, 0.2f, 0), 1);
    _TBAnimTreeNode* source = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_JUMP_START];
    anims->OverlayChainSingleAnim(r.mode, EPSEOVERLAY_ANIM_ID_JUMP_FALL, EPSEOVERLAY_ANIM_ID_JUMP_START, 0.2f, 0.3f);
    ASSERT_EQ(anims->m_eChainMode, r.mode);
    // The other reason leaves the chain armed.
    const int other = r.reason == BANIMTREEREASON_COMPLETE ? BANIMTREEREASON_TYPECHANGED : BANIMTREEREASON_COMPLETE;
    CPropCharacterAnimSystem::AnimTreeCharacterCallBack(other, actor->actorInstance, source, context);
    EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_JUMP_FALL], 0) << r.mode;
    CPropCharacterAnimSystem::AnimTreeCharacterCallBack(r.reason, actor->actorInstance, source, context);
    ASSERT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_JUMP_FALL], 1) << r.mode;
    _TBAnimTreeNode* chained = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_JUMP_FALL];
    EXPECT_FLOAT_EQ(chained->blend, r.blendAfterStart) << r.mode;
    EXPECT_FLOAT_EQ(chained->blendOutTime, 0.3f) << r.mode;
    // A chain fires once. If the mode stayed armed, the next report from the source would start
    // the overlay again.
    EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_NONE);
    // Both overlays are dropped so that the next row arms its chain on a freshly started source
    // and finds the chained overlay inactive.
    Drop(anims, EPSEOVERLAY_ANIM_ID_JUMP_FALL);
    Drop(anims, EPSEOVERLAY_ANIM_ID_JUMP_START);
  }
  // Any stop clears an armed chain.
  anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_JUMP_START, 0.1f, 0.2f, 0);
  // No report is delivered after arming, so only the stop can have cleared the mode.
  anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONFINISH, EPSEOVERLAY_ANIM_ID_JUMP_FALL, EPSEOVERLAY_ANIM_ID_JUMP_START,
                                0.2f, 0.3f);
  anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_JUMP_START, 0.2f);
  EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_NONE);
}

TEST_F(CharacterAnims, MoveAnimationsTakeASpeedAndAreNeverStoppedWithTheOverlays) {
  CPropCharacterAnimSystem* anims = Anims(true);
  _TBAnimTreeNode* walk = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_WALK];
  // The step is read first so that the check needs no number tied to the length of the clip: a
  // speed of 2 must double whatever step the walk had.
  const float before = walk->deltaT;
  anims->SetAnimationSpeed(EPSEOVERLAY_ANIM_ID_WALK, 2.0f);
  EXPECT_NEAR(walk->deltaT, 2.0f * before, 1e-6f);
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_PUFF, 0.1f, 0.2f, 0), 1);
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HIT, 0.1f, 0.2f, 0), 1);
  // The second argument names the overlay to spare. Puff heads for 0 while hit keeps its target of
  // 1.
  anims->StopAllOverlayAnims(0.5f, EPSEOVERLAY_ANIM_ID_HIT);
  EXPECT_FLOAT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_PUFF]->blendTarget, 0.0f);
  EXPECT_FLOAT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_HIT]->blendTarget, 1.0f) << "the one kept";
  // The loop relies on the move ids being consecutive. DEFAULT and BREATHE keeping 1.0 is the sign
  // that the stop passed them by; walk and run are at 0.0 here, so their targets alone would not
  // show it.
  for (int id = EPSEOVERLAY_ANIM_ID_DEFAULT; id <= EPSEOVERLAY_ANIM_ID_RUN; ++id)
    EXPECT_FLOAT_EQ(anims->m_paxOverlayAnimTreeNode[id]->blendTarget, id <= EPSEOVERLAY_ANIM_ID_BREATHE ? 1.0f : 0.0f)
        << id;
}

/// The nodes under the state node.
int Children(const _TBAnimTreeNode* state) {
  // The children form a ring, so the walk ends on coming back to the first child and not at a
  // null. The bound of 20 ends it if the ring does not close, which also caps the result at 20.
  const _TBAnimTreeNode* c = state->children;
  if (!c) return 0;
  int n = 0;
  do {
    ++n;
    c = c->next;
  } while (c != state->children && n < 20);
  return n;
}

TEST_F(CharacterAnims, ACustomOverlayThatIsReplacedFadesOutAndLeavesTheTree) {
  CPropCharacterAnimSystem* anims = Anims(true);
  _TBAnimTreeNode* state = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT];
  // Counting relative to the nodes already there keeps the checks independent of how many move
  // animations the character has.
  const int moves = Children(state);
  anims->OverlaySingleCustomAnim(Crc("custom"), 0.1f, 0.2f, -1);
  _TBAnimTreeNode* looping = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY];
  ASSERT_NE(looping, nullptr);
  // An unknown animation leaves the one playing alone.
  anims->OverlaySingleCustomAnim(Crc("nosuchanim"), 0.1f, 0.2f, -1);
  EXPECT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY], looping);
  EXPECT_FLOAT_EQ(looping->blendTarget, 1.0f);
  // Another one takes over: the looping one fades out over the new one's fade-in and goes.
  anims->OverlaySingleCustomAnim(Crc("idle1"), 0.1f, 0.2f, -1);
  EXPECT_NE(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY], looping);
  EXPECT_FLOAT_EQ(looping->blendTarget, 0.0f);
  // For a moment both custom overlays hang under the state node, the one fading out and its
  // successor, although the table has room for only one of them.
  EXPECT_EQ(Children(state), moves + 2);
  // The fade-out lasts the 0.1 s of the new blend-in, six sixtieths, so 30 updates leave ample
  // room. Both overlays were started with a repeat of -1, so it is the fade that removes the old
  // one and not the end of its animation.
  for (int frame = 0; frame < 30; ++frame) bUpdateAnimTree(actor->actorInstance, 1.0f);
  EXPECT_EQ(Children(state), moves + 1) << "only the new custom overlay is left";
  // The old node's report that it has faded must not clear the entry, which by then belongs to the
  // new node.
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY], 1);
}

TEST_F(CharacterAnims, UnknownAnimationsAndIdsOutsideTheTableMakeNoOverlay) {
  CPropCharacterAnimSystem* anims = Anims(true);
  // A non-zero last argument names an animation by CRC and takes the place of the table lookup.
  // When the actor lacks it, the call fails and does not fall back to the animation of the given
  // id.
  EXPECT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HIT, 0.1f, 0.2f, Crc("nosuchanim")), 0);
  EXPECT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY], nullptr);
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_HIT], 0);
  anims->OverlaySingleCustomAnim(Crc("nosuchanim"), 0.1f, 0.2f, 1);
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY], 0);
  // A named animation plays once as the custom overlay whatever id is given; the custom call takes a
  // repeat count.
  ASSERT_EQ(anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HIT, 0.1f, 0.2f, Crc("custom")), 1);
  _TBAnimTreeNode* custom = anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY];
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->repeatCount, 1);
  EXPECT_EQ(anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_HIT], 0);
  EXPECT_EQ(anims->IsOverlayAnimCRCPlaying(Crc("custom")), 1);
  EXPECT_EQ(anims->IsOverlayAnimCRCPlaying(0), 0);
  // The entry is emptied first so that the repeat count checked next comes from a new node and not
  // from the one that played once.
  Drop(anims, EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY);
  anims->OverlaySingleCustomAnim(Crc("custom"), 0.1f, 0.2f, 3);
  EXPECT_EQ(anims->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY]->repeatCount, 3);
  // Ids outside the table are refused by every entry point, with one line logged.
  testing::internal::CaptureStderr();
  // The list covers both sides of the table and its edge: EPSEOVERLAY_ANIM_ID_LAST_ENTRY is itself
  // refused, so the valid ids end before it.
  for (int id : {-2, -1, (int)EPSEOVERLAY_ANIM_ID_LAST_ENTRY, (int)EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES, 1000}) {
    EXPECT_EQ(anims->OverlaySingleAnim(id, 0.1f, 0.2f, 0), 0) << id;
    anims->StopOverlayAnim(id, 0.1f);
    anims->SetAnimationSpeed(id, 2.0f);
    anims->SetAnimationFrame(id, 0.5f, 0);
    EXPECT_FLOAT_EQ(anims->GetOverlayAnimFrame(id, 1), 0.0f) << id;
    // The source is active at this point, started above with three repeats, so the chain stays
    // unarmed because of the bad id and not because of an idle source.
    anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONFINISH, id, EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY, 0.1f, 0.1f);
    EXPECT_EQ(anims->m_eChainMode, EOVERLAYANIMCHAIN_NONE) << id;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("outside the table"), std::string::npos) << log;
  // The first and the last occurrence being the same place means there is just one, although five
  // ids went through six calls each.
  EXPECT_EQ(log.find("outside the table"), log.rfind("outside the table")) << "logged once";
}

}  // namespace
