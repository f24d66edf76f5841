// The simulation object's character controller: input, base and extra velocities lerped into the
// body, jumps, and the ground it stands on (followed when it moves, kept for a few frames after the
// last contact).
#include <math.h>
#include <string.h>

#include "bCollision/simulationContact.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

// The contact response of the simulation's step, used to settle the contact that ends a jump.
void bSimulationSimpleContactResponse(_TBSimulation* sim, _TBSimulationContact* contact, float factor);

namespace {

/// Frames a ground contact outlives the last touch.
const unsigned char kGroundContactDelay = 20;
// Share of the gap to the target velocity that is closed per unit of deltaT60ths. SetCharacter
// copies it into the character block as the starting value, and Character_LerpToTargetVelocity
// scales it to the frame length.
const float kVelocityLerpFactor60th = 0.3f;
// Share of the base and extra velocities lost per unit of deltaT60ths. At 0.01, 60 units leave
// 0.99^60, about 0.55 of the velocity.
const float kVelocityFadePer60th = 0.01f;
/// A contact normal with more up than this is ground.
const float kGroundNormalY = 0.5f;
/// A velocity up faster than this is a jump.
const float kJumpVelocityY = 1.0f;

void Set4(float* v, float x, float y, float z, float w) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }
void Copy4(float* d, const float* s) { memcpy(d, s, sizeof(TBVector)); }
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The products go into locals before d is written, so d may be the same array as a or b. The
// fourth component is set to 1 like the other vectors here.
void Cross3(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  Set4(d, x, y, z, 1.0f);
}

/// The simulation object whose body (or whose body's system) this is.
CFWorldNodeSimulationObject* NodeOf(_TBBody* body) {
  if (!body) return nullptr;
  // A body inside a system is looked up through the system, and its own node pointer is then not
  // read.
  void* node = body->system ? body->system->feSimulationObjectNode : body->feSimulationObjectNode;
  return static_cast<CFWorldNodeSimulationObject*>(node);
}

/// The position of the body in the ground's frame: (p - ground position) through the ground's inverse
/// orientation.
void IntoGroundFrame(float* out, const float* p, const _TBBody* ground) {
  const float d[4] = {p[0] - ground->position[0], p[1] - ground->position[1], p[2] - ground->position[2], 1.0f};
  // Negating x, y and z of a unit quaternion gives its inverse, so no division is needed as long
  // as the ground's orientation is normalised.
  float inv[4] = {-ground->orientation[0], -ground->orientation[1], -ground->orientation[2], ground->orientation[3]};
  bmVanillaQuatRotateVector2(out, inv, d);
  out[3] = 1.0f;
}

}  // namespace

// --- Switching the controller on and off ------------------------------------------------------------

void CFWorldNodeSimulationObject::SetCharacter(int isCharacter, int preventBouncing, int adjustForMovingPlatforms,
                                               int ignoreVerticalInput) {
  if (!isCharacter) {
    if (!character) return;
    // The body's contact callback and the world's removal callback point into the block: they are
    // taken back before it goes.
    fCharacterDetach();
    bkHeapFree(character);
    character = nullptr;
    simObjectFlags.character = 0;
    return;
  }
  // A second call to switch the controller on keeps the existing block, so its three option
  // arguments have no effect until the controller has been switched off.
  if (character) return;
  character = static_cast<TFCharacterProperties*>(bkHeapAlloc(sizeof(TFCharacterProperties), "File", 0, 0x2001));
  if (!character) {
    bkPrintf("CFWorldNodeSimulationObject::SetCharacter: *** ERROR no room for the character\n");
    return;
  }
  // The zeroed block gives null ground pointers, no contact life, no jump and no lock. Below, just
  // the fields that start from something else are written.
  memset(character, 0, sizeof *character);
  simObjectFlags.character = 1;
  character->groundContactDelay = kGroundContactDelay;
  character->characterFlags.preventBouncing = preventBouncing ? 1 : 0;
  character->characterFlags.adjustForMovingPlatforms = adjustForMovingPlatforms ? 1 : 0;
  character->characterFlags.ignoreVerticalInput = ignoreVerticalInput ? 1 : 0;
  for (float* v : {character->groundContactNormal, character->groundContactPosition, character->inputVelocity,
                   character->originalInputVelocity, character->baseVelocity, character->extraVelocity})
    Set4(v, 0, 0, 0, 1);
  Set4(character->orientationFromGround, 0, 0, 0, 1);
  character->velocityLerpFactor60th = kVelocityLerpFactor60th;
  character->baseVelocityFadePer60th = kVelocityFadePer60th;
  character->extraVelocityFadePer60th = kVelocityFadePer60th;
  character->bodyRemovalCallback.callback = Character_BodyRemovalCallback;
  character->bodyRemovalCallback.context = this;
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!b) return;
  // The callback that was on the body is kept and called first by Character_ContactCallback. If
  // the body already carries Character_ContactCallback, null is stored instead, or the callback
  // would call itself without end.
  character->contactCallback = b->contactCallback == Character_ContactCallback ? nullptr : b->contactCallback;
  b->contactCallback = Character_ContactCallback;
  // A body that is not in a simulation yet is registered later, when fSwitchSimulation adds it to
  // one.
  if (b->simulation) fCharacterRegisterRemoval(b->simulation);
}

// The block holds a single callback record, so it is taken out of the simulation it was registered
// with before it is added to the new one. removalCallbackSimulation remembers where it hangs, for
// fCharacterDetach.
void CFWorldNodeSimulationObject::fCharacterRegisterRemoval(_TBSimulation* sim) {
  if (!character || !sim) return;
  if (removalCallbackSimulation) bcSimulationRemoveBodyRemovalCallback(removalCallbackSimulation, &character->bodyRemovalCallback);
  bcSimulationAddBodyRemovalCallback(sim, &character->bodyRemovalCallback);
  removalCallbackSimulation = sim;
}

void CFWorldNodeSimulationObject::fCharacterUnregisteredBy(_TBSimulation* sim) {
  if (character) bcSimulationRemoveBodyRemovalCallback(sim, &character->bodyRemovalCallback);
  // The remembered simulation is cleared just when it is the one being left, so a registration
  // already made with another simulation stays known.
  if (removalCallbackSimulation == sim) removalCallbackSimulation = nullptr;
}

void CFWorldNodeSimulationObject::fCharacterDetach() {
  if (!character) return;
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  // The earlier callback is put back only while Character_ContactCallback is still installed. A
  // callback that something else has set since then is left alone.
  if (b && b->contactCallback == Character_ContactCallback) b->contactCallback = character->contactCallback;
  if (removalCallbackSimulation)
    bcSimulationRemoveBodyRemovalCallback(removalCallbackSimulation, &character->bodyRemovalCallback);
  removalCallbackSimulation = nullptr;
}

// The lock is cleared together with the ground pointers, because a locked character is placed in
// fCharacterPreStep from the position and orientation of lastGroundContactBody.
void CFWorldNodeSimulationObject::fCharacterDropGround() {
  if (!character) return;
  character->groundContactBody = nullptr;
  character->lastGroundContactBody = nullptr;
  character->currentGroundContactLife = 0;
  character->characterFlags.lockedToGround = 0;
}

// --- Velocities -------------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::Character_SetInputVelocity(const float* v, int instantBoost) {
  if (!character) return;
  // The requested velocity is kept apart from the one in use, so that it can be projected again
  // from the original before each step as the ground normal changes.
  Copy4(character->originalInputVelocity, v);
  Character_CalculateInputVelocity();
  if (instantBoost) Character_LerpToTargetVelocity(1);
}

void CFWorldNodeSimulationObject::Character_SetBaseVelocity(const float* v, int instantBoost, float fadePer60th) {
  if (!character) return;
  Copy4(character->baseVelocity, v);
  // A fade of 0 holds the base velocity until it is replaced, since fCharacterPreStep skips the
  // fade for that value.
  character->baseVelocityFadePer60th = fadePer60th;
  if (instantBoost) Character_LerpToTargetVelocity(1);
}

void CFWorldNodeSimulationObject::Character_SetExtraVelocity(const float* v, int instantBoost, float fadePer60th) {
  if (!character) return;
  Copy4(character->extraVelocity, v);
  character->extraVelocityFadePer60th = fadePer60th;
  if (instantBoost) Character_LerpToTargetVelocity(1);
}

void CFWorldNodeSimulationObject::Character_CalculateInputVelocity() {
  if (!character) return;
  TFCharacterProperties* c = character;
  const float* n = c->groundContactNormal;
  // Projection needs a live ground contact and a normal with more than 0.5 up, which for a unit
  // normal means a slope of less than 60 degrees. Otherwise the input is used as it was given.
  if (c->groundContactBody && c->characterFlags.inputParallelToGround && c->currentGroundContactLife && n[1] > 0.5f) {
    // The input in the ground's frame: x along X = N x (0, 0, 1), y along N, z along Z = X x N.
    const float zAxis[4] = {0, 0, 1, 1};
    float X[4], Z[4];
    // On flat ground, N = (0, 1, 0) gives X = (1, 0, 0) and Z = (0, 0, 1), so the input is
    // unchanged. On a slope with N = (0.6, 0.8, 0), X is (0.8, -0.6, 0), and input (1, 0, 0) runs
    // down the slope at the same speed.
    Cross3(X, n, zAxis);
    const float len = sqrtf(Dot3(X, X));
    if (len > 0.0f) X[0] /= len, X[1] /= len, X[2] /= len;
    // X is already unit length and at right angles to N, so Z comes out with unit length too when
    // N is a unit vector.
    Cross3(Z, X, n);
    const float* in = c->originalInputVelocity;
    for (int k = 0; k < 3; ++k) c->inputVelocity[k] = in[0] * X[k] + in[1] * n[k] + in[2] * Z[k];
    c->inputVelocity[3] = 1.0f;
    return;
  }
  Copy4(c->inputVelocity, c->originalInputVelocity);
}

// Base, extra and input velocity are summed into one target, then either applied at once or
// approached by a share that depends on the frame time. The velocity setters use the instant path
// and fCharacterPreStep the gradual one.
void CFWorldNodeSimulationObject::Character_LerpToTargetVelocity(int instant) {
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!character || !b) return;
  TFCharacterProperties* c = character;
  float target[4];
  for (int k = 0; k < 3; ++k) target[k] = c->baseVelocity[k] + c->extraVelocity[k] + c->inputVelocity[k];
  target[3] = 1.0f;
  int keepVertical = 0;
  if (c->characterFlags.ignoreVerticalInput) {
    if (c->characterFlags.inputParallelToGround && c->currentGroundContactLife && c->groundContactBody) {
      // Along the ground normal the body keeps its own velocity.
      const float* n = c->groundContactNormal;
      // Subtracting this difference along N leaves the target with the body's own speed in that
      // direction. With N = (0, 1, 0), target y 0 and body y -3, along is 3 and target y becomes
      // -3.
      const float along = Dot3(target, n) - Dot3(b->velocity, n);
      for (int k = 0; k < 3; ++k) target[k] -= along * n[k];
    } else {
      // Without ground to project on, the world's vertical axis is the one left alone, so steering
      // does not cancel a fall or a rise.
      keepVertical = 1;
    }
  }
  if (!instant) {
    // The remaining gap shrinks by a power of the frame time, so the result does not depend on how
    // the time is split. With a factor of 0.3, one unit closes 0.3 of the gap and two close 1 -
    // 0.7 * 0.7 = 0.51.
    const float fraction = 1.0f - powf(1.0f - c->velocityLerpFactor60th, CFSystem::deltaT60ths);
    bcBodyLerpToVelocity(b, target, fraction, keepVertical);
    return;
  }
  // The instant path hands over a complete velocity, so the body's vertical speed has to be copied
  // into the target first.
  if (keepVertical) target[1] = b->velocity[1];
  bcBodySetVelocity(b, target, EBBODYSPACEREF_WORLD);
}

void CFWorldNodeSimulationObject::Character_SetVelocity(const float* v, int relativeToBaseVelocity,
                                                       int setAsNewBaseVelocity) {
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!character || !b) return;
  float velocity[4] = {v[0], v[1], v[2], 1.0f};
  if (relativeToBaseVelocity)
    for (int k = 0; k < 3; ++k) velocity[k] += character->baseVelocity[k] + character->extraVelocity[k];
  bcBodySetVelocity(b, velocity, EBBODYSPACEREF_WORLD);
  if (setAsNewBaseVelocity) Copy4(character->baseVelocity, velocity);
  // The test looks at the velocity as passed in, before the base and extra velocities are added. A
  // character carried upwards by its base velocity is therefore not taken to be jumping.
  if (v[1] > kJumpVelocityY) {
    // While this flag is set, fCharacterPreStep leaves upward velocity alone.
    // Character_ContactCallback clears it at the next contact that counts as ground.
    character->characterFlags.jumping = 1;
    if (b->simulation) bcSimulationRemoveBodyContacts(b->simulation, b);
  }
}

// --- Around the step --------------------------------------------------------------------------------

void CFWorldNodeSimulationObject::fCharacterPreStep() {
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!character || !b) return;
  TFCharacterProperties* c = character;
  Character_CalculateInputVelocity();
  float applied[3];
  for (int k = 0; k < 3; ++k) applied[k] = c->inputVelocity[k] + c->extraVelocity[k];
  // The limit is on the squared length, so input counts from a speed of 0.1 upwards. Base velocity
  // is left out, because being carried by a platform is not steering.
  c->characterFlags.applyingInput = Dot3(applied, applied) > 0.01f ? 1 : 0;
  Character_LerpToTargetVelocity(0);
  const float t = CFSystem::deltaT60ths;
  // Base velocity fades in the air only. As long as there is a ground body it is kept, or
  // rewritten from the ground's velocity after the step.
  if (!c->groundContactBody && c->baseVelocityFadePer60th != 0.0f) {
    const float f = powf(1.0f - c->baseVelocityFadePer60th, t);
    for (int k = 0; k < 3; ++k) c->baseVelocity[k] *= f;
  }
  if (c->extraVelocityFadePer60th != 0.0f) {
    const float f = powf(1.0f - c->extraVelocityFadePer60th, t);
    for (int k = 0; k < 3; ++k) c->extraVelocity[k] *= f;
  }
  if (c->characterFlags.preventBouncing && !c->characterFlags.jumping) {
    // d is the speed away from the ground along its normal. Removing that part leaves the motion
    // along the surface. Before the first contact the normal is zero, so d is 0 and nothing
    // changes.
    const float d = Dot3(c->groundContactNormal, b->velocity);
    if (d > 0.001f) {
      float v[4];
      for (int k = 0; k < 3; ++k) v[k] = b->velocity[k] - d * c->groundContactNormal[k];
      v[3] = 1.0f;
      bcBodySetVelocity(b, v, EBBODYSPACEREF_WORLD);
    }
  }
  // The block below reads through the ground pointer, so a lock whose ground has gone must end
  // here. Character_BodyRemovalCallback clears the pointers and relies on this line for the flag.
  if (!c->lastGroundContactBody) c->characterFlags.lockedToGround = 0;
  if (c->characterFlags.lockedToGround) {
    _TBBody* g = c->lastGroundContactBody;
    float q[4];
    // This undoes the product with the ground's inverse orientation taken in fCharacterPostStep,
    // so the character turns with its ground.
    bmVanillaQuatMultiply(q, c->orientationFromGround, g->orientation);
    float offset[4];
    bmVanillaQuatRotateVector2(offset, g->orientation, c->offsetFromGround);
    // Only x and z follow the ground. The height stays the body's own, so that the simulation
    // still settles it on the surface.
    float p[4] = {g->position[0] + offset[0], b->position[1], g->position[2] + offset[2], 1.0f};
    bcBodyEnable(b, 0);
    bBodySetOrientation(b, q, EBBODYPOSREF_ORIGIN);
    // The position is written after the orientation, so turning the body about its origin cannot
    // shift where it ends up.
    bBodySetPosition(b, p, EBBODYPOSREF_CENTREOFROTATION, 0);
    if (b->simulation) bSimUpdateBodyContacts(b->simulation, b);
  }
}

void CFWorldNodeSimulationObject::fCharacterPostStep() {
  _TBBody* b = mainBodyPtr ? *mainBodyPtr : nullptr;
  if (!character || !b) return;
  TFCharacterProperties* c = character;
  _TBSimulationContact* contact = b->groundContact;
  if (!contact) {
    // Steering without contact breaks the lock. An idle character keeps it through a gap in
    // contact, so it goes on following its ground.
    if (c->characterFlags.applyingInput) c->characterFlags.lockedToGround = 0;
    const int steps = (int)CFSystem::deltaT60ths;
    if (c->currentGroundContactLife) {
      // The comparison comes first because the life is an unsigned char and would wrap below zero.
      // From 20 with steps of 2, the tenth update without contact reaches 0.
      c->currentGroundContactLife = steps >= c->currentGroundContactLife ? 0 : (unsigned char)(c->currentGroundContactLife - steps);
      // lastGroundContactBody is kept when the contact runs out, since the lock and the
      // ground-relative pose work from it.
      if (!c->currentGroundContactLife) c->groundContactBody = nullptr;
    }
    return;
  }
  const bool second = contact->body2 == b;
  _TBBody* ground = second ? contact->body1 : contact->body2;
  for (int k = 0; k < 3; ++k) {
    // The sign of the normal depends on which side of the contact the character is on. It is
    // flipped when the character is body2, so the stored normal has the same sense either way.
    c->groundContactNormal[k] = second ? -contact->collision.normal[k] : contact->collision.normal[k];
    c->groundContactPosition[k] = contact->collision.impact[k];
  }
  c->groundContactNormal[3] = c->groundContactPosition[3] = 1.0f;
  c->groundContactBody = ground;
  c->groundContactMaterial = ground ? (unsigned int)ground->material : 0u;
  c->lastGroundContactBody = ground;
  c->characterFlags.groundIsMovingPlatform = (contact->flags & BSIMCONTACT_PLATFORM) ? 1 : 0;
  if (c->characterFlags.groundIsMovingPlatform && ground) {
    float r[4] = {c->groundContactPosition[0] - ground->position[0], c->groundContactPosition[1] - ground->position[1],
                  c->groundContactPosition[2] - ground->position[2], 1.0f};
    // The velocity of the contact point is the angular velocity crossed with its offset from the
    // ground body, plus the body's own velocity. A spin of (0, 1, 0) at offset (2, 0, 0) adds (0,
    // 0, -2).
    Cross3(c->groundVelocity, ground->angularVelocity, r);
    for (int k = 0; k < 3; ++k) c->groundVelocity[k] += ground->velocity[k];
  } else {
    Set4(c->groundVelocity, 0, 0, 0, 1);
  }
  // Ground that is not a platform has velocity zero here, so with this option a landing also
  // replaces a base velocity set by hand.
  if (c->characterFlags.adjustForMovingPlatforms) Copy4(c->baseVelocity, c->groundVelocity);
  // The pose relative to the ground is measured only while unlocked. During a lock the stored
  // values stay fixed, so small shifts from step to step do not add up to a drift.
  if (!c->characterFlags.lockedToGround && ground) {
    const float inv[4] = {-ground->orientation[0], -ground->orientation[1], -ground->orientation[2],
                          ground->orientation[3]};
    bmVanillaQuatMultiply(c->orientationFromGround, b->orientation, inv);
    IntoGroundFrame(c->offsetFromGround, b->position, ground);
  }
  // Only a character standing still locks to its ground: one that is steered (or may never lock) is
  // unlocked, or the lock would hold it where it stood for as long as it kept its contact.
  if (!c->characterFlags.applyingInput && !c->characterFlags.dontLockToGround) {
    int used = 0;
    for (const _TBBodyContactInfo& info : b->contact)
      if (info.body2) ++used;
    // The lock needs exactly one contact entry with a second body. A character that also touches
    // another body, such as a wall, stays free.
    c->characterFlags.lockedToGround = ground && used == 1 ? 1 : 0;
  } else {
    c->characterFlags.lockedToGround = 0;
  }
  c->currentGroundContactLife = c->groundContactDelay;
}

// --- Callbacks --------------------------------------------------------------------------------------

int Character_ContactCallback(_TBSimulation* simulation, _TBBody* body, _TBBody* body2, _TBSimulationContact* contact,
                              int contacts) {
  CFWorldNodeSimulationObject* node = NodeOf(body);
  if (!node || !node->character) return 1;
  TFCharacterProperties* c = node->character;
  if (c->contactCallback && !c->contactCallback(simulation, body, body2, contact, contacts)) return 0;
  CFWorldNodeSimulationObject* other = NodeOf(body2);
  // The other character's earlier callback is asked with the two bodies swapped, so that it sees
  // itself first. It is skipped when both characters hold the same function, which has then
  // already been asked.
  if (other && other != node && other->character && other->character->contactCallback &&
      other->character->contactCallback != c->contactCallback &&
      !other->character->contactCallback(simulation, body2, body, contact, contacts))
    return 0;
  if (c->characterFlags.jumping) {
    _TBSimulationContact* k = contact;
    // The walk stops at the end of the list or after the given number of contacts, whichever comes
    // first.
    for (int i = 0; k && i < contacts; ++i, k = k->next) {
      const float up = k->body1 == body ? k->collision.normal[1] : -k->collision.normal[1];
      if (up > kGroundNormalY) {
        c->characterFlags.jumping = 0;
        bSimulationSimpleContactResponse(simulation, k, 1.0f);
        break;
      }
    }
  }
  return 1;
}

void Character_BodyRemovalCallback(_TBSimulation* simulation, _TBBody* removed, _TBBodyRemovalCallbackInfo* info) {
  CFWorldNodeSimulationObject* node = static_cast<CFWorldNodeSimulationObject*>(info->context);
  if (!node || !node->character) return;
  TFCharacterProperties* c = node->character;
  // Both pointers can outlive the contact itself, so either match drops them before the removed
  // body can be read again.
  if (removed == c->groundContactBody || removed == c->lastGroundContactBody) {
    c->currentGroundContactLife = 0;
    c->groundContactBody = nullptr;
    c->lastGroundContactBody = nullptr;
  }
  // When the character's own body leaves, the callback record is taken back too, so the simulation
  // it left no longer points into the block.
  if (node->mainBodyPtr && removed == *node->mainBodyPtr) node->fCharacterUnregisteredBy(simulation);
}
