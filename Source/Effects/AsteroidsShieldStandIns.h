// STAND-IN until the generated effect descriptors land: the shield's tuning class (the particle tuning
// plus the shield mesh and the pulse effect). Replaced by the descriptor.
#pragma once
#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/fAttributeTypes.h"

// Extends the default particle tuning with a mesh and a reference to a pulse effect node. Each
// override handles these two members and leaves the inherited tuning to its base class, and the
// pulse reference is resolved after the load.
#define EFENTITYCLASSID_ASTEROIDS_SHIELD_EFFECT 231

class CECAsteroidsShieldEffect : public CECDefaultParticleSystem {
 public:
  CECAsteroidsShieldEffect() {
    classEnum = (EFEntityClassId)EFENTITYCLASSID_ASTEROIDS_SHIELD_EFFECT;
    // The base constructor cannot reach this override, so the defaults of the two added members
    // are set from here.
    CECAsteroidsShieldEffect::InitEntityClass();
  }
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CECAsteroidsShieldEffect(); }
  void InitEntityClass() override {
    // The inherited defaults go in first, and this class's own values are laid over them.
    CECDefaultParticleSystem::InitEntityClass();
    mesh = TFAssetRef{};
    mesh.deployLocation = (EFDeployLocation)4;
    pulseEffect = TFWorldNodeRef{};
    pulseEffect.nodeCrc = 0x4B41A9B4u;
  }
  void CopyEntityClass(CFEntityClass* src) override {
    CECDefaultParticleSystem::CopyEntityClass(src);
    if (const CECAsteroidsShieldEffect* s = dynamic_cast<const CECAsteroidsShieldEffect*>(src); s && s != this) {
      mesh = s->mesh;
      pulseEffect = s->pulseEffect;
    }
  }
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CFEntityClass::PostLoadFixup(world, passNumber);
    // Resolved once, on the first pass, and only when there is a world to search.
    if (passNumber == 0 && world) fFixupNodeRef(world, pulseEffect);
  }
  // Answers for its own id and then asks the base, so the ids of its ancestors match too.
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == (EFEntityClassId)EFENTITYCLASSID_ASTEROIDS_SHIELD_EFFECT ||
           CECDefaultParticleSystem::HasParentClass(classId);
  }

  TFAssetRef mesh;
  TFWorldNodeRef pulseEffect;
};
