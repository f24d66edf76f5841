// A character's animation-tree actor for tests that run a character without a package: the actor
// writer's character (its bones, "origin" node and every overlay and move animation) fixed up in an
// engine-heap block of its own, an actor resource with its instance and an animation set that counts
// as loaded, so that the character's animation system attaches real tree nodes; and the step that
// plays the tree on, so that overlays end, chain and blend out as in a level.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "Props/CPropCharacter.h"
#include "Props/CPropCharacterAnimSystem.h"
#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bActor/animTree.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"

namespace qftest {

class CharacterActor {
 public:
  CharacterActor() = default;
  CharacterActor(const CharacterActor&) = delete;
  CharacterActor& operator=(const CharacterActor&) = delete;
  ~CharacterActor() { Release(); }

  /// Gives the character the actor (made on first use, with segments for the further animations
  /// named) and a new animation system on it, set up at once; the system, or NULL when the actor
  /// could not be made.
  CPropCharacterAnimSystem* Give(CPropCharacter* character, const std::vector<std::string>& moreAnimations = {},
                                 int treeNodes = 24) {
    if (!Make(moreAnimations, treeNodes)) return nullptr;
    character_ = character;
    character->actorResource = resource;
    delete character->m_pxCharacterAnimSystem;
    character->m_pxCharacterAnimSystem = new ("File", 0, 0x1001) CPropCharacterAnimSystem(character);
    character->m_pxCharacterAnimSystem->Update();
    EXPECT_TRUE(character->m_pxCharacterAnimSystem->m_boSystemReady) << "the move animations attach";
    return character->m_pxCharacterAnimSystem;
  }

  /// Plays the tree on by the seconds (its callbacks run: overlays complete, chain and fade out).
  void Play(float seconds) {
    if (resource && resource->actorInstance) bUpdateAnimTree(resource->actorInstance, seconds * 60.0f);  // in sixtieths
  }
  /// Plays the tree on frame by frame, sixtieths of a second.
  void PlayFrames(int frames) {
    for (int i = 0; i < frames; ++i) Play(1.0f / 60.0f);
  }
  /// The given character's overlay as OverlayState shows it.
  std::string Overlay(int id) const;
  /// Whether any overlay (not a move animation) is active.
  bool AnyOverlay() const;
  /// Whether the overlay is blending out.
  bool Stopping(int id) const { return Overlay(id).rfind("stop", 0) == 0; }
  /// The actor's node of that name, or NULL.
  _TBActorNodeInstance* Node(const char* name) const {
    return resource ? resource->FindNode(bkStringCRC(name, 0)) : nullptr;
  }

  /// Takes the actor away from the character (its animation system goes with it) and frees it all.
  void Release() {
    if (character_) {
      delete character_->m_pxCharacterAnimSystem;
      character_->m_pxCharacterAnimSystem = nullptr;
      character_->actorResource = nullptr;
      character_ = nullptr;
    }
    if (resource) resource->animationResource = nullptr;
    delete resource;
    delete animations;
    resource = nullptr, animations = nullptr, actor = nullptr;
    if (block_) bkHeapFree(block_);
    block_ = nullptr;
  }

  CFAnimTreeActorResource* resource = nullptr;
  CFAnimationResource* animations = nullptr;
  _TBActor* actor = nullptr;

 private:
  bool Make(const std::vector<std::string>& moreAnimations, int treeNodes) {
    if (resource) return true;
    const std::vector<uint8_t> image = qftools::BuildActor(qftools::CharacterActorDesc(moreAnimations));
    block_ = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block_, image.data(), image.size());
    actor = bFixupActorImage(block_, (int)image.size(), bkPackageID(0), "character");
    EXPECT_NE(actor, nullptr) << "the character actor is refused";
    if (!actor) return false;
    resource = new ("File", 0, 0x1001) CFAnimTreeActorResource(0u, "character", treeNodes, 0);
    resource->actorPtrs[0] = actor;
    resource->actorInstance = baInitActorInstance(nullptr, actor, treeNodes, BACTORINSTFLAG_ANIMTREE);
    EXPECT_NE(resource->actorInstance, nullptr);
    if (resource->actorInstance) resource->actorInstance->feActorResourcePtr = resource;
    animations = new ("File", 0, 0x1001) CFAnimationResource(0u, "character");
    animations->actorPtr = actor;
    animations->clientFlags.inMemory = 1;
    resource->animationResource = animations;
    return resource->actorInstance != nullptr;
  }

  CPropCharacter* character_ = nullptr;
  void* block_ = nullptr;
};

/// An overlay as the tree shows it: "none" (inactive or without a node); "in I out O" while it fades
/// in or is held (I the seconds of fade-in left, 0 when at full weight; O its blend-out time); "stop S"
/// while it blends out (S the seconds left).
inline std::string OverlayState(const CPropCharacterAnimSystem* anims, int id) {
  if (!anims || id < 0 || id >= EPSEOVERLAY_ANIM_ID_LAST_ENTRY || !anims->m_boaOverlayActive[id] ||
      !anims->m_paxOverlayAnimTreeNode[id])
    return "none";
  const _TBAnimTreeNode* n = anims->m_paxOverlayAnimTreeNode[id];
  char text[64];
  if (n->blendTarget > 0.0f)
    snprintf(text, sizeof text, "in %.3g out %.3g", n->blendDelta > 0.0f ? (n->blendTarget - n->blend) / (n->blendDelta * 60.0f) : 0.0f,
             n->blendOutTime);
  else
    snprintf(text, sizeof text, "stop %.3g", n->blendDelta < 0.0f ? -n->blend / (n->blendDelta * 60.0f) : 0.0f);
  return text;
}

inline std::string CharacterActor::Overlay(int id) const {
  return OverlayState(character_ ? character_->m_pxCharacterAnimSystem : nullptr, id);
}

inline bool CharacterActor::AnyOverlay() const {
  const CPropCharacterAnimSystem* anims = character_ ? character_->m_pxCharacterAnimSystem : nullptr;
  for (int id = EPSEOVERLAY_ANIM_ID_FIRST_OVERLAY; anims && id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; ++id)
    if (anims->m_boaOverlayActive[id]) return true;
  return false;
}

}  // namespace qftest
