// The simulation object's life after its record: resource registration and loading (mesh bodies,
// systems), joining and leaving simulation nodes, pausing, the push of node moves before the step and
// the pull of the simulation's pose after it, cloning and the joint nodes that hang on it.
#include <string.h>

#include "bCollision/collision.h"
#include "bCollision/joint.h"
#include "bCollision/simulationContact.h"
#include "bCollision/simulationSystem.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_SimBody.h"
#include "frRuntime/CFWorldNodeSimulation.h"

namespace {

/// Room for any primitive a body's geometry holds.
struct SimPrimitiveCopy {
  // Sixteen floats make 64 bytes, and fReplicateNodeData limits its copy to that size.
  float data[16];
};

/// The nearest SIMULATION node among node and its ancestors.
CFWorldNodeSimulation* NearestSimulation(CFWorldNode* node) {
  // The search starts with the node itself, so a simulation node passed as the new parent is found
  // at once.
  for (; node; node = node->parent)
    if (node->type == EFWORLDNODETYPE_SIMULATION) return dynamic_cast<CFWorldNodeSimulation*>(node);
  return nullptr;
}

/// The first simulation node of the world's world sector.
CFWorldNodeSimulation* WorldSectorSimulation(CFWorldSector* sector) {
  // Each link may be missing, for instance when a sector is not in a world yet, and the result is
  // then null, which callers treat as having no simulation.
  CFMode_World* world = sector ? sector->world : nullptr;
  CFWorldSector* ws = world ? world->worldSector : nullptr;
  if (!ws) return nullptr;
  CFWorldNode* first = ws->firstNodeOfType[EFWORLDNODETYPE_SIMULATION];
  return first ? dynamic_cast<CFWorldNodeSimulation*>(first) : nullptr;
}

// The comparison is exact, without tolerance, so the smallest change to a node's transform counts
// as a move in PostUpdate.
bool Same4(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

}  // namespace

// --- Resource clients -------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                          unsigned int localCRC) {
  CFWorldNodeProp::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    if (simulationDataResource)
      fRegisterResourceClientEx(simulationDataResource, worldPtr, globalCRC, localCRC, simDeployLocation, 0);
    SetClientCRC(crc);
    fRegisterResourceClientEx(this, worldPtr, globalCRC, localCRC, simDeployLocation, 0);
    fOwnClientRegistered = 1;
  } else if (simObjectType == EFSIMOBJECT_BODY && collisionResource) {
    SetClientCRC(crc);
    fRegisterResourceClientEx(this, worldPtr, globalCRC, localCRC, (EFDeployLocation)collisionDeployLocation, 0);
    fOwnClientRegistered = 1;
  }
}

void CFWorldNodeSimulationObject::UnregisterResourceClients() {
  CFWorldNode::UnregisterResourceClients();
  if (simObjectType == EFSIMOBJECT_SYSTEM && simulationDataResource && feResourceHandler &&
      simulationDataResource->clientFlags.registered)
    feResourceHandler->UnregisterClient(simulationDataResource);
  // Two flags must agree: this object registered itself, and the client is still registered. That
  // makes a second call harmless.
  if (fOwnClientRegistered && feResourceHandler && clientFlags.registered) feResourceHandler->UnregisterClient(this);
  fOwnClientRegistered = 0;
}

// A body that does not exist yet is created and given its mesh here. A body that exists with an
// empty geometry, such as the placeholder left by Unload, gets the mesh put back.
int CFWorldNodeSimulationObject::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (simObjectType == EFSIMOBJECT_BODY) {
    if (!body) {
      CreateBody();
      if (body) {
        LoadBody(pakIndexIn);
        FixupBody();
      }
      return 1;
    }
    if (body->collision && body->collision->type == EBBODY_NONE) return LoadBody(pakIndexIn);
    return 1;
  }
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    const int result = LoadSystem(pakIndexIn);
    // The joint nodes are handled after the system has been built, because their joints attach to
    // its bodies.
    if (system) UpdateJointNodes(1);
    return result;
  }
  return 0;
}

// A dynamically allocated body is deleted outright. Another mesh body stays in place and gives up
// just its geometry, so pointers to the body remain valid across the unload.
void CFWorldNodeSimulationObject::Unload() {
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    if (simObjectFlags.dynamicAllocation) {
      // Joints leave the simulation before the body they hold is deleted.
      UpdateJointNodes(0);
      DeleteBody();
    } else if (collisionResource && !(body->state & BBODYSTATE_DELETED) && body->collision &&
               body->collision->type != EBBODY_NONE && (bodyEntityClassEnum == EFENTITYCLASSID_SIMBODYMESH ||
                                                         bodyEntityClassEnum == EFENTITYCLASSID_SIMBODYANIMMESH)) {
      // The mesh goes with its package: a placeholder of the same mass keeps the body's place.
      const float mass = body->collision->mass;
      float at[4];
      bcBodyGetPosition(body, at, EBBODYPOSREF_ORIGIN);
      _TBCollisionGeometry* old = nullptr;
      bBodyRemoveCollisionGeometry(body, &old);
      if (old) bcCollisionGeometryDelete(old, 1);
      // The member is overwritten with the new geometry, or with null if none could be made, so it
      // does not keep pointing at the one just deleted.
      collisionGeometry = bcCollisionGeometryCreate(nullptr, EBBODY_NONE, nullptr, mass, nullptr, 5);
      if (collisionGeometry) bBodyAddCollisionGeometry(body, collisionGeometry, at);
    }
  } else if (simObjectType == EFSIMOBJECT_SYSTEM && system) {
    UpdateJointNodes(0);
    fDeleteSystem();
  }
  CFResourceClient::Unload();
}

// Only dynamically allocated bodies come and go with the sector. The body is rebuilt first, then
// its mesh, then the character's hold on it, and the joints come last because they need the
// finished body.
void CFWorldNodeSimulationObject::SectorLoaded() {
  if (simObjectType != EFSIMOBJECT_BODY || !simObjectFlags.dynamicAllocation) return;
  if (!body) {
    CreateBody();
    if (!body) return;
  }
  if (body->collision && body->collision->type == EBBODY_NONE && collisionResource) LoadBody(nullptr);
  FixupBody();
  if (character) {
    // The character block outlives the unloaded body, so the ground it remembers belongs to the
    // time before and is dropped. The new body also needs the contact callback installed again.
    fCharacterDropGround();
    body->contactCallback = Character_ContactCallback;
  }
  UpdateJointNodes(1);
}

void CFWorldNodeSimulationObject::SectorUnloaded() {
  if (simObjectType == EFSIMOBJECT_BODY && simObjectFlags.dynamicAllocation && body) {
    UpdateJointNodes(0);
    // The character lets go while the body still exists, since fCharacterDetach writes the earlier
    // contact callback back into it.
    if (character) fCharacterDetach();
    DeleteBody();
  }
}

void CFWorldNodeSimulationObject::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == 0 && simObjectType == EFSIMOBJECT_BODY && body) FixupBody();
}

// The body's geometry is replaced by the resource's collision mesh, while mass and origin stay the
// same. The result is 0 when the body or the mesh is absent. The package index is not used, so
// SectorLoaded can pass null.
int CFWorldNodeSimulationObject::LoadBody(_TBPackageIndex*) {
  if (!body || !collisionResource || !collisionResource->collisionMeshPtr) return 0;
  const float mass = body->collision ? body->collision->mass : 0.0f;
  float at[4];
  bcBodyGetPosition(body, at, EBBODYPOSREF_ORIGIN);
  _TBCollisionGeometry* old = nullptr;
  bBodyRemoveCollisionGeometry(body, &old);
  if (old) bcCollisionGeometryDelete(old, 1);
  collisionGeometry = bcCollisionGeometryCreate(nullptr, EBBODY_MESH, collisionResource->collisionMeshPtr, mass,
                                                nullptr, 0x25);
  if (!collisionGeometry) {
    bkPrintf("CFWorldNodeSimulationObject::LoadBody: *** ERROR no room for the mesh geometry\n");
    return 0;
  }
  bBodyAddCollisionGeometry(body, collisionGeometry, at);
  // The collision node is moved under its parent only when both already belong to a space.
  // Otherwise the parent is handed over when fSwitchSimulation adds the body.
  if (parentCollisionNode && parentCollisionNode->space && body->cNode && body->cNode->space)
    bcCollisionNodeMove(body->cNode, parentCollisionNode);
  if (transform) transform->flags.dirtyTransform = 1;
  return 1;
}

// --- Joining simulations ----------------------------------------------------------------------------

int CFWorldNodeSimulationObject::fSwitchSimulation(CFWorldNode* newParent, CFWorldSector* newSectorIn) {
  if (!object) return 0;
  _TBSimulation* current = object->simulation;
  // The current node is read from the object's own simulation rather than from the cached member,
  // so a cached value that has fallen behind is corrected before the comparison below.
  simulationNode = current ? static_cast<CFWorldNodeSimulation*>(current->feSimulationNode) : nullptr;
  CFWorldNodeSimulation* target = nullptr;
  // An object paused by removal must stay out when it is given a new parent, so no target is
  // searched for while that pause lasts.
  const bool removed = simObjectFlags.paused && pauseType == EFSIMOBJECTPAUSE_REMOVEFROMSIM;
  if (!simObjectFlags.excludeFromSimulation && !removed) {
    target = NearestSimulation(newParent);
    if (!target) {
      // Without a simulation above the new parent, the world's simulation is used. The sector that
      // leads to the world is the parent's, else the one passed in, else the object's present one.
      CFWorldSector* s = newParent && newParent->sector ? newParent->sector : newSectorIn ? newSectorIn : sector;
      target = WorldSectorSimulation(s);
    }
    // A node without its world yet cannot take bodies.
    if (target && !target->HasSimulation()) target = nullptr;
  }
  // Nothing is removed or added when the simulation stays the same, so a change of parent inside
  // it leaves the object where it is.
  if (target == simulationNode) {
    fSetNoVelocity(target ? 1 : 0);
    return target ? 1 : 0;
  }
  if (current) {
    if (simObjectType == EFSIMOBJECT_SYSTEM) {
      bcSimulationRemoveSystem(current, system);
    } else {
      // The locking joint is taken out before its body and added again after it, so the joint is
      // not in a simulation without the body it holds.
      if (lockingJoint && lockingJoint->simulation) bcSimulationRemoveJoint(current, lockingJoint);
      bcSimulationRemoveBody(current, body);
    }
  }
  if (!target) {
    simulationNode = nullptr;
    fSetNoVelocity(0);
    return 0;
  }
  simulationNode = target;
  fSetNoVelocity(1);
  _TBSimulation* sim = target;
  // A parent collision node from another simulation's space cannot be used in this one, so it is
  // forgotten and the object is added without a parent.
  if (parentCollisionNode && parentCollisionNode->space != sim->space) parentCollisionNode = nullptr;
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    bcSimulationAddSystem(sim, system, nullptr, parentCollisionNode);
    return 1;
  }
  bcSimulationAddBody(sim, body, nullptr, parentCollisionNode);
  if (lockingJoint) bcSimulationAddJoint(sim, lockingJoint, 0);
  // The character's removal callback has to follow the body, or it would not hear of ground bodies
  // removed from the new simulation.
  if (character) fCharacterRegisterRemoval(sim);
  return 1;
}

void CFWorldNodeSimulationObject::ExcludeFromSimulation(int exclude) {
  simObjectFlags.excludeFromSimulation = exclude ? 1 : 0;
  fSwitchSimulation(parent, nullptr);
  // The node may have moved while it was out, so position and orientation are both pushed again.
  // The distance of -1 passes the limit in UpdatePositionInSimulation, so this push does not count
  // as a long jump for the character.
  if (!exclude) UpdatePositionInSimulation(1, 1, -1.0f);
}

// --- Pausing ----------------------------------------------------------------------------------------

namespace {

/// Sets or clears a state bit (set) or a flag bit on each body of a system and on its bounding body.
void SystemBodies(_TBSimulationSystem* system, unsigned int bit, bool state, bool on) {
  auto apply = [&](_TBBody* b) {
    // Empty body slots and a system without a bounding body are passed over here.
    if (!b) return;
    unsigned int& word = state ? b->state : b->flags;
    word = on ? (word | bit) : (word & ~bit);
  };
  for (int i = 0; i < system->noofBodies; ++i) apply(system->body[i]);
  apply(system->boundingBody);
}

}  // namespace

// Each kind of pause is undone by the matching case further down. Resuming uses the kind stored
// when the pause began, so pauseTypeIn has no effect then.
void CFWorldNodeSimulationObject::Pause(int pause, EFSimObjectPauseType pauseTypeIn) {
  if (!object) return;
  // A repeated call is ignored. A second pause would otherwise record the paused body as having
  // been asleep before, and resuming would not wake it.
  if ((int)simObjectFlags.paused == (pause ? 1 : 0)) return;
  simObjectFlags.paused = pause ? 1 : 0;
  _TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr;
  _TBSimulationSystem* s = simObjectType == EFSIMOBJECT_SYSTEM ? system : nullptr;
  if (!b && !s) return;
  auto disable = [&](int noEnable) {
    if (b)
      bcBodyDisable(b, 0, noEnable, 1);
    else
      bcSystemDisable(s, noEnable, 1);
  };
  auto enable = [&](int force) {
    if (b)
      bcBodyEnable(b, force);
    else
      bcSystemEnable(s, force);
  };
  auto mark = [&](unsigned int bit, bool state, bool on) {
    if (b) {
      unsigned int& word = state ? b->state : b->flags;
      word = on ? (word | bit) : (word & ~bit);
    } else {
      SystemBodies(s, bit, state, on);
    }
  };
  if (pause) {
    pauseType = pauseTypeIn;
    const _TBBody* main = mainBodyPtr ? *mainBodyPtr : nullptr;
    // Whether the body already slept is noted before anything is changed, so that resuming does
    // not wake a body that was at rest.
    simObjectFlags.disabledBeforePause = main && (main->state & BBODYSTATE_DISABLED) ? 1 : 0;
    const bool asleep = simObjectFlags.disabledBeforePause;
    switch (pauseType) {
      case EFSIMOBJECTPAUSE_TEMPDISABLE:
        if (!asleep) disable(0);
        break;
      case EFSIMOBJECTPAUSE_PERMDISABLE:
        // A sleeping body needs just the held mark, while an awake one is put to sleep with the
        // no-enable argument. Resuming makes the same choice, clearing the mark or enabling with
        // force.
        if (asleep)
          mark(BBODYSTATE_HELDDISABLED, true, true);
        else
          disable(1);
        break;
      case EFSIMOBJECTPAUSE_NOCOLLISION:
        // Switching collision off also disables the body, asleep or not. On resuming, the flag is
        // cleared in both cases, but only a body that was awake is enabled.
        mark(BBODYFLAG_NOCOLLISION, false, true);
        disable(0);
        break;
      case EFSIMOBJECTPAUSE_REMOVEFROMSIM:
        // This records whether the pause itself took the object out. An object that was already
        // excluded stays excluded after resuming.
        if (!simObjectFlags.excludeFromSimulation) {
          simObjectFlags.inSimBeforePause = 1;
          ExcludeFromSimulation(1);
        } else {
          simObjectFlags.inSimBeforePause = 0;
        }
        break;
      default: break;
    }
    return;
  }
  const bool asleep = simObjectFlags.disabledBeforePause;
  switch (pauseType) {
    case EFSIMOBJECTPAUSE_TEMPDISABLE:
      if (!asleep) enable(0);
      break;
    case EFSIMOBJECTPAUSE_PERMDISABLE:
      if (asleep)
        mark(BBODYSTATE_HELDDISABLED, true, false);
      else
        enable(1);
      break;
    case EFSIMOBJECTPAUSE_NOCOLLISION:
      mark(BBODYFLAG_NOCOLLISION, false, false);
      if (!asleep) enable(0);
      break;
    case EFSIMOBJECTPAUSE_REMOVEFROMSIM:
      // The paused flag was cleared at the top of the function, so fSwitchSimulation no longer
      // treats the object as removed and can find it a simulation again.
      if (simObjectFlags.excludeFromSimulation && simObjectFlags.inSimBeforePause) ExcludeFromSimulation(0);
      break;
    default: break;
  }
}

// --- Before and after the step ----------------------------------------------------------------------

void CFWorldNodeSimulationObject::PostUpdate() {
  CFWorldNodeAdvanced::PostUpdate();
  if (!object || !object->simulation || !transform || !nextTransform) return;
  const bool moved = !Same4(transform->position, nextTransform->position);
  const bool turned = !Same4(transform->orientation, nextTransform->orientation);
  if (moved || turned) {
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float d = nextTransform->position[k] - transform->position[k];
      d2 += d * d;
    }
    UpdatePositionInSimulation(moved, turned, d2);
  }
  // The character's step comes after the push, so a locked character is placed with the offset
  // from its ground that the push has just measured.
  if (character) fCharacterPreStep();
}

void CFWorldNodeSimulationObject::UpdatePositionInSimulation(int position, int orientation, float distanceMovedSquared) {
  CFTransform* t = nextTransform ? nextTransform : transform;
  if (!t || !object) return;
  if (simObjectType == EFSIMOBJECT_SYSTEM && system) {
    if (position) bcSystemSetPosition(system, t->position, EBSIMSYSTEMPOSREF_ORIGIN, 1, 1);
    if (orientation) bcSystemSetOrientation(system, t->orientation, EBSIMSYSTEMPOSREF_ORIGIN, 1);
  }
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    _TBSimulation* sim = body->simulation;
    // The reference point flag holds for a single push. It is cleared below, after both position
    // and orientation have used it.
    const EBBodyPositionRefType ref =
        simObjectFlags.collisionRefPoint ? EBBODYPOSREF_CENTREOFROTATION : EBBODYPOSREF_ORIGIN;
    if (position) {
      bcBodyEnable(body, 0);
      bBodySetPosition(body, t->position, ref, 0);
      // The body was moved outside the step, so its contacts are brought up to date with the new
      // place.
      if (sim) bSimUpdateBodyContacts(sim, body);
    }
    if (orientation) bcBodySetOrientation(body, t->orientation, ref);
    simObjectFlags.collisionRefPoint = 0;
    if (sim) {
      // A body that cannot move has its collision node refreshed directly, through the parent node
      // if there is one. A movable body is enabled instead, so that the simulation takes up its
      // new pose.
      if (!(body->flags & BBODYFLAG_MOVABLE)) {
        if (body->cNode && body->cNode->space) {
          int mode = 5;
          bCollisionNodeAutoUpdate(body->cNode->space, body->cNode->spaceParent ? body->cNode->spaceParent : body->cNode,
                                   &mode);
        }
      } else {
        bcBodyEnable(body, 0);
      }
    }
  }
  if (!character) return;
  _TBBody* main = mainBodyPtr ? *mainBodyPtr : nullptr;
  TFCharacterProperties* c = character;
  if (orientation && c->lastGroundContactBody && main) {
    const _TBBody* g = c->lastGroundContactBody;
    const float inv[4] = {-g->orientation[0], -g->orientation[1], -g->orientation[2], g->orientation[3]};
    // Without a new measurement, a locked character would be turned back to its old heading by the
    // next fCharacterPreStep.
    bmVanillaQuatMultiply(c->orientationFromGround, main->orientation, inv);
  }
  if (position) {
    // The ground is kept for short moves made in contact. The limit is a squared distance, so it
    // means 10 units: a move of (6, 8, 0) gives 100 and keeps the ground, (6, 8, 1) gives 101 and
    // drops it. A teleport drops it at any distance.
    if (main && main->groundContact && c->lastGroundContactBody && !t->flags.teleported &&
        distanceMovedSquared <= 100.0f) {
      const _TBBody* g = c->lastGroundContactBody;
      const float d[4] = {main->position[0] - g->position[0], main->position[1] - g->position[1],
                          main->position[2] - g->position[2], 1.0f};
      const float inv[4] = {-g->orientation[0], -g->orientation[1], -g->orientation[2], g->orientation[3]};
      bmVanillaQuatRotateVector2(c->offsetFromGround, inv, d);
      c->offsetFromGround[3] = 1.0f;
    } else {
      fCharacterDropGround();
    }
  }
}

void CFWorldNodeSimulationObject::PostSimulation() {
  // The pose is pulled once per frame count. A second pull would add the smoothing offset and run
  // the character's contact countdown again.
  if (lastPostSimulationFrame == bFlipCount) return;
  if (!object || !object->simulation || !nextTransform || !transform) return;
  // The frame is marked after the checks, so a call that came too early, before the object had a
  // simulation, does not block a later one in the same frame.
  lastPostSimulationFrame = bFlipCount;
  if (simObjectType == EFSIMOBJECT_BODY && body && !nodeFlags.isStatic) {
    float at[4];
    bcBodyGetPosition(body, at, EBBODYPOSREF_ORIGIN);
    memcpy(nextTransform->position, at, sizeof(TBVector));
    nextTransform->position[3] = 1.0f;
    memcpy(nextTransform->orientation, body->orientation, sizeof(TBQuaternion));
    if (CFMovingTransform* moving = dynamic_cast<CFMovingTransform*>(transform)) {
      // The body's velocity is per second and the transform's per 60th of a second, so 6 units per
      // second become 0.1.
      for (int k = 0; k < 3; ++k) moving->velocityPer60th[k] = body->velocity[k] / 60.0f;
      moving->velocityPer60th[3] = 1.0f;
    }
    if (simObjectFlags.smoothSimPosition) {
      // The step leaves some time not yet simulated, and the node is drawn ahead by it. At a
      // velocity of 3 with 0.01 left over, it moves 0.03 further, while the body itself stays
      // where it is.
      const float ahead = object->simulation->timeStepRemainder;
      for (int k = 0; k < 3; ++k) nextTransform->position[k] += body->velocity[k] * ahead;
    }
    // After a teleport the old pose is set equal to the new one, so that no movement remains
    // between the two transforms.
    if (transform->flags.teleported) {
      memcpy(transform->position, nextTransform->position, sizeof(TBVector));
      memcpy(transform->orientation, nextTransform->orientation, sizeof(TBQuaternion));
    }
  }
  if (simObjectType == EFSIMOBJECT_SYSTEM && system) fPullSystemPose();
  // The ground state is read after the pose has been pulled and is used by fCharacterPreStep in
  // the next update.
  if (character) fCharacterPostStep();
  transform->flags.dirtyTransform = 1;
}

void CFWorldNodeSimulationObject::fPullSystemPose() {
  // A system driven by animation keeps the node's own pose. For such a system just the bounds are
  // brought up to date.
  if (system->animType != EBSIMSYSTEMANIMTYPE_ANIMATION) {
    // The node takes the pose of the actor the bodies drive (the system's origin without an actor).
    _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
    if (instance) {
      memcpy(nextTransform->position, instance->position, sizeof(TBVector));
      memcpy(nextTransform->orientation, instance->orientation, sizeof(TBQuaternion));
    } else {
      bcSystemGetPosition(system, nextTransform->position, EBSIMSYSTEMPOSREF_ORIGIN);
      bcSystemGetOrientation(system, nextTransform->orientation, EBSIMSYSTEMPOSREF_ORIGIN);
    }
    nextTransform->position[3] = 1.0f;
    const _TBBody* main = system->mainBody;
    if (main) {
      if (CFMovingTransform* moving = dynamic_cast<CFMovingTransform*>(transform)) {
        for (int k = 0; k < 3; ++k) moving->velocityPer60th[k] = main->velocity[k] / 60.0f;
        moving->velocityPer60th[3] = 1.0f;
      }
      if (simObjectFlags.smoothSimPosition) {
        const float ahead = object->simulation->timeStepRemainder;
        for (int k = 0; k < 3; ++k) nextTransform->position[k] += main->velocity[k] * ahead;
      }
    }
    if (transform->flags.teleported) {
      memcpy(transform->position, nextTransform->position, sizeof(TBVector));
      memcpy(transform->orientation, nextTransform->orientation, sizeof(TBQuaternion));
    }
  }
  // The node's bounds: a cube about the system's collision node (or its bounding body), in node space.
  const bool bounding = (system->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && system->boundingBody;
  const float* at = nullptr;
  float half = 0.0f;
  // The bounding body is preferred when the system has one in use. With neither it nor a collision
  // node, at stays null and the old bounds are kept.
  if (bounding) {
    at = system->boundingBody->position;
    half = system->boundingBody->collision ? system->boundingBody->collision->boundingRadius : 0.0f;
  } else if (system->cNode) {
    at = system->cNode->position;
    half = system->cNode->radius;
  }
  if (!at) return;
  const float d[4] = {at[0] - nextTransform->position[0], at[1] - nextTransform->position[1],
                      at[2] - nextTransform->position[2], 1.0f};
  const float* q = nextTransform->orientation;
  const float inverse[4] = {-q[0], -q[1], -q[2], q[3]};
  float centre[4];
  // The centre is the offset from the node turned by the inverse of the node's orientation, which
  // places it in the node's own axes.
  bmVanillaQuatRotateVector2(centre, inverse, d);
  for (int k = 0; k < 3; ++k) {
    // The radius is in world units but the bounds are in unscaled node space, so it is divided by
    // the scale: 3 at a scale of 2 gives 1.5. A scale of 0 is skipped to avoid dividing by it.
    const float h = transform->flags.scale && transform->scale[k] != 0.0f ? half / transform->scale[k] : half;
    bounds.min[k] = centre[k] - h;
    bounds.max[k] = centre[k] + h;
  }
}

// --- Joint nodes ------------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::UpdateJointNodes(int justLoaded) {
  if (!sector) return;
  CFWorldNode* head = sector->firstNodeOfType[EFWORLDNODETYPE_JOINT];
  if (!head) return;
  CFWorldNode* node = head;
  do {
    // The next node is read before the joint is worked on. The list may be a ring, so the walk
    // ends on coming back to the head as well as on null.
    CFWorldNode* following = node->nextOfType;
    CFWorldNodeJoint* j = dynamic_cast<CFWorldNodeJoint*>(node);
    if (j && (j->object1 == this || j->object2 == this)) {
      if (justLoaded && !j->joint) {
        j->CreateJoint(sector->world);
      } else if (j->joint) {
        if (justLoaded && !j->joint->simulation) {
          // The simulation comes from the first body if it is in one, else from the second. If
          // neither is in a simulation, the joint is left out for now.
          _TBSimulation* sim = j->joint->body1 && j->joint->body1->simulation ? j->joint->body1->simulation
                               : j->joint->body2                              ? j->joint->body2->simulation
                                                                              : nullptr;
          if (sim) bcSimulationAddJoint(sim, j->joint, 0);
        } else if (!justLoaded && j->joint->simulation) {
          bcSimulationRemoveJoint(j->joint->simulation, j->joint);
        }
      }
    }
    node = following;
  } while (node && node != head);
}

// --- Cloning ----------------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeProp::fReplicateNodeData(destPtr);
  CFWorldNodeSimulationObject* clone = dynamic_cast<CFWorldNodeSimulationObject*>(destPtr);
  if (!clone) return;
  clone->simObjectType = simObjectType;
  clone->collisionGroups = collisionGroups;
  clone->excludedCollisionGroups = excludedCollisionGroups;
  clone->simObjectFlags.excludeFromSimulation = simObjectFlags.excludeFromSimulation;
  clone->simObjectFlags.dynamicAllocation = simObjectFlags.dynamicAllocation;
  clone->parentCollisionNode = parentCollisionNode;
  clone->bodyEntityClassEnum = bodyEntityClassEnum;
  clone->simObjectEntityClass = frReplicateEntityClass(simObjectEntityClass);
  if (simObjectType == EFSIMOBJECT_SYSTEM) {
    // The system is not shared with the source. The clone takes a replica of the data resource
    // instead.
    clone->system = nullptr;
    clone->simDeployLocation = simDeployLocation;
    if (simulationDataResource)
      clone->simulationDataResource =
          static_cast<CFResource*>(simulationDataResource->ReplicateResourceClient(nullptr, nullptr));
  } else if (simObjectType == EFSIMOBJECT_BODY && body && body->collision && clone->transform) {
    void* data = nullptr;
    EBBodyType type = EBBODY_NONE;
    _TBCollisionGeometry* g = bcBodyGetCollisionGeometry(body, &data, &type, EBBODYSPACEREF_BODY);
    SimPrimitiveCopy prim;
    memset(&prim, 0, sizeof prim);
    // Only simple shapes have a primitive that can be copied as plain data. Meshes, combined
    // shapes and empty geometry are left out of the copy.
    const bool hasData = data && type != EBBODY_NONE && type != EBBODY_MESH && type != EBBODY_COMBINED;
    if (hasData) {
      const int size = bColSizeList[bUniqueCollisionTypes[type]];
      memcpy(&prim, data, size > 0 && (size_t)size < sizeof prim ? (size_t)size : sizeof prim);
      // The geometry keeps its primitive about its centre of mass; the clone's is made from the place
      // the primitive had.
      float* p = (float*)&prim;
      // The first three floats of the primitive are its position. With a centre of mass at (0, 1,
      // 0), a primitive stored at (0, 0, 0) goes back to (0, 1, 0).
      for (int k = 0; k < 3; ++k) p[k] += g->centreOfMass[k];
    }
    const bool single = (body->flags & BBODYFLAG_SINGLEBLOCK) != 0;
    _TBBody* storage = nullptr;
    _TBCollisionGeometry* geom = nullptr;
    if (single && hasData) {
      void* area = nullptr;
      int size = 0;
      // For a single-block body, the body, geometry and primitive share one allocation, and this
      // call hands out the place for each. The primitive must be in its area before the geometry
      // is created over it.
      bcBodyGetSingleMallocArea(type, &storage, &geom, &area, &size, body->actorData ? 1 : 0);
      if (storage) {
        memcpy(area, &prim, (size_t)size < sizeof prim ? (size_t)size : sizeof prim);
        geom = bcCollisionGeometryCreate(geom, type, area, g->mass, nullptr, g->flags & ~BGEOMFLAG_CALLERSTORAGE);
      }
    } else {
      geom = bcCollisionGeometryCreate(nullptr, type, hasData ? &prim : nullptr, g->mass, nullptr, 0x25);
    }
    if (geom) {
      clone->collisionGeometry = geom;
      // storage is null unless the single-block path filled it. The caller-storage bit is masked
      // out of the copied flags because it describes how the source was allocated.
      clone->body = bcBodyCreate(storage, geom, nullptr, clone->transform->position, clone->transform->orientation,
                                 body->flags & ~(BBODYFLAG_CALLERSTORAGE), body->material, nullptr);
      if (clone->body) {
        bcBodySetMethodFlags(clone->body, 0xFFFFFFFFu, body->methodFlags);
        clone->body->feSimulationObjectNode = clone;
        // The pointer leads to the clone's own member, so the character code that reads through it
        // reaches the clone's body and not the source's.
        clone->mainBodyPtr = &clone->body;
        bcCollisionNodeSetCollisionGroups(clone->body->cNode, (int)0xFFFF0000, collisionGroups,
                                          excludedCollisionGroups | (int)0xFFFF0000, excludedCollisionGroups, 1, 1);
        // The source's simulation node is passed as the parent, so the clone joins the same
        // simulation. With none there, the lookup goes through the sector. The exclusion flag was
        // copied earlier, so a clone of an excluded object stays out.
        clone->fSwitchSimulation(simulationNode, nullptr);
      }
    }
  }
  if (clone->transform) clone->transform->flags.dirtyTransform = 1;
}
