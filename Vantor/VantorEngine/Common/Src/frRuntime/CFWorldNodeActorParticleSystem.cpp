// The actor particle system: its actor and the copies drawn per particle.
#include "frRuntime/CFWorldNodeActorParticleSystem.h"

#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/Runtime.h"

// Draws an actor particle system by reusing one actor: resource registration creates it, and the
// foreground pass moves it to each live particle in turn and draws it there. That actor resource
// is the state the methods share, so rendering overwrites its transform, alpha and pass flags for
// each particle, and the destructor drops the reference. Nothing is drawn until registration has
// run and the actor has a transform.
CFWorldNodeActorParticleSystem::~CFWorldNodeActorParticleSystem() {
  if (actorResource) actorResource->Release();
  actorResource = nullptr;
}

void CFWorldNodeActorParticleSystem::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                             unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  const CECDefaultActorParticleSystem* t = ActorTuning();
  // A second registration keeps the actor already made, so its reference is not lost.
  if (!t || actorResource) return;
  actorResource = new ("File", 0, 0x1001) CFActorResource(
      0, t->actor.resourceCrc, 0,
      (int)(FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPONCE | FACTORFLAG_CREATETRANSFORM | FACTORFLAG_ANIMATETEXTURES |
            FACTORFLAG_FASTOFFSCREENUPDATE));
  if (actorResource)
    fRegisterResourceClientEx(actorResource, worldPtr, globalPackageCRC, localPackageCRC, t->actor.deployLocation, 0);
}

void CFWorldNodeActorParticleSystem::Render_Foreground(TFRoomViewInfo*) {
  const CECDefaultParticleSystem* t = Tuning();
  if (!t || !particles || !actorResource || !actorResource->transform) return;
  if (renderStates)
    frSetRenderStateBlock(renderStates);
  else if (!nodeFlags.dontSetRenderStates)
    bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  CFTransform* at = actorResource->transform;
  for (int i = 0; i < noofParticles; ++i) {
    const _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    for (int c = 0; c < 3; ++c) at->position[c] = p->position[c];
    at->position[3] = 1.0f;
    bmVanillaEulerToQuatZYX(at->orientation, p->angle, p->angle, 0.0f);
    // Particle size is in hundredths of actor scale: a size of 50 gives a scale of 0.5 on all
    // three axes.
    for (int c = 0; c < 3; ++c) at->scale[c] = p->size * 0.01f;
    at->flags.dirtyTransform = 1;
    at->flags.scale = 1;
    int visible = 1;
    if (_TBActorInstance* inst = actorResource->actorInstance) {
      // The one actor was already prepared for the previous particle, so the done mark is cleared
      // before it is prepared again for this position; the box test then uses the instance's
      // matrix.
      actorResource->actorFlags.prepAlways = 1;
      actorResource->actorFlags.hasDonePositionPrep = 0;
      actorResource->PreparePosition();
      visible = bdTestBBVisibility(inst->objectToWorld, inst->boundsMin, inst->boundsMax);
      inst->bbVisible = (unsigned short)visible;
    }
    if (!visible) continue;
    // Fade-out is tested first and wins when the two fades overlap. With a fade-out of 10, life 4
    // gives alpha 0.4; with a start life of 60 and a fade-in of 20, life 50 gives (60 - 50) / 20 =
    // 0.5.
    float alpha = 1.0f;
    if (p->life < t->particleFadeOut)
      alpha = p->life / t->particleFadeOut;
    else if (p->life + t->particleFadeIn > p->startLife)
      alpha = (p->startLife - p->life) / t->particleFadeIn;
    actorResource->fActorAlpha = alpha;
    actorResource->RefreshRenderPassFlags();
    if (actorResource->actorFlags.hidden) continue;
    if (actorResource->actorFlags.doSolidPass) actorResource->fRenderSolid();
    if (actorResource->actorFlags.doCKeyPass) actorResource->fRenderCKey();
    if (actorResource->actorFlags.doAlphaPass) actorResource->fRenderAlpha();
  }
}
