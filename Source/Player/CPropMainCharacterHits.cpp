// The main character's hits, health and pickups: damage by hit type and game type, death and recoil,
// invulnerability and its flashing, showing and hiding the character, the hit effects and hurt speech,
// collecting pickups, the controller's rumble, what the character does in a trigger box, and the two
// script actions that make it invulnerable or hide it.
#include <math.h>

#include <algorithm>

#include "CPropMainCharacter.h"
#include "Effects/Graphics.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CQFController.h"
#include "Game/CStringCRC.h"
#include "Game/UtilNodes.h"
#include "LevelObjects/CTriggerBoxOperator.h"
#include "Props/CPropObjectMover.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "qexp_HidePlayer.h"
#include "qexp_MakeInvulnerable.h"

// The body's collision groups: its own group, and the exclusions while collisions are taken away.
static const int kCollisionGroup = 0x80000, kCollisionMask = (int)0xFFFF0000, kCollisionRemoved = (int)0xFFFF0000;
// The hold value of the invulnerability while the level holds the player.
static const float kHoldInvulnerability = 31536000.0f;
// On-and-off flashing: one blink period, visible for its first half.
static const float kFlashPeriod = 0.1f, kFlashVisible = 0.05f;
// The red shell's alpha: the invulnerability's share scaled, less an offset, not below 0.
static const float kRedFlashAlphaScale = 175.0f;
// With the full time left the alpha is 175 - 48 = 127; once less than 28% of the time is left the
// result is 0, so the red is gone before the invulnerability is.
static const int kRedFlashAlphaOffset = 48;
// Index into the red parameters' renderParms: the one pass whose shell alpha changes during the
// flash.
static const int kRedFlashPass = 1;
// The hit sound waits this long after the last; its and the pickup sound's volume and ranges.
static const float kHitSoundInterval = 0.3f;
static const unsigned char kSoundVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// The hurt speech's priority and speech group.
static const char kHurtSpeechPriority = -100;
static const int kHurtSpeechGroup = 19;
// The highest health a pickup or AddHealth gives.
static const float kMaxHealth = 5.0f;
// The growl pickups the giant holds at most.
static const float kMaxGrowls = 3.0f;
// The fuel tank's size.
static const float kFullFuel = 100.0f;

// The cast is unchecked, so each state put into this system must be a CMainCharacterState. With no
// current state the result is null, which Hit tests for.
static CMainCharacterState* Current(CMainCharacterStateSystem& system) {
  return static_cast<CMainCharacterState*>(system.m_currentState);
}

// Either switch is enough: the character's own flag or the one in the game progress. It only
// spares the subtraction of health; the callers' other steps, such as entering xDeath from a death
// box, still run.
static int InfiniteHealth(const CPropMainCharacter* c) {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  return c->m_boInfiniteLives || (progress && progress->m_boInfiniteHealth);
}

// Null when no level is current, so the callers test the result before they play anything.
static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

// --- Hits ------------------------------------------------------------------------------------------------

int CPropMainCharacter::Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint,
                            float damage) {
  CMainCharacterState* state = Current(m_xStateSystem);
  // A dying or stalling character ignores further hits. After this the current state has its say:
  // if its own Hit returns 0, there is no damage, recoil or speech.
  if (!state || state == &m_xStates.xDeath || state == &m_xStates.xStall) return 0;
  if (!state->Hit(hitType, collidingObject, force, impactPoint, damage)) return 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // Without a level the type matches neither branch below, so the hit costs nothing, but the hurt
  // speech at the end can still start.
  const EPSEGameType type = level ? level->m_eGameType : EPSEGAMETYPE_NONE;
  int recoil = 0;
  if (type == EPSEGAMETYPE_PLATFORM || type == EPSEGAMETYPE_2_5D_PLATFORM) {
    // The second half is a range test, so it depends on the order of the enum: a hit type placed
    // between the melee and electricity values becomes damaging.
    const bool damaging =
        hitType == EPSEHIT_TYPE_PLAYER_SPRINT || (hitType >= EPSEHIT_TYPE_ENEMY_MELEE && hitType <= EPSEHIT_TYPE_HAZARD_ELECTRICITY);
    // Comparing with exactly 0 works because UpdateInvulnerable clamps the timer to 0 when it runs
    // out.
    if (damaging && m_fInvulnerable == 0.0f) {
      const float starting = m_xControlProfile.m_fStartingHealth;
      // AddHealth can lift health above the starting value, and the surplus is cut before the
      // damage counts. With health 5, a starting value of 3 and damage 1, the character is left
      // with 2, not 4.
      m_fHealth = std::min(m_fHealth, starting);
      if (!InfiniteHealth(this)) m_fHealth -= damage;
      bool fatal = false;
      if (m_fHealth <= 0.0f) {
        // God mode refills the health instead of entering xDeath. It starts no invulnerability,
        // but the hit still recoils because fatal stays false.
        if (m_bGodMode) {
          m_fHealth = starting;
        } else {
          m_xStateSystem.ChangeToState(&m_xStates.xDeath);
          fatal = true;
          m_vMovementVelocity60ths[0] = m_vMovementVelocity60ths[1] = m_vMovementVelocity60ths[2] = 0.0f;
          m_vMovementVelocity60ths[3] = 1.0f;
        }
      } else {
        // A hit that is survived opens the invulnerable spell. The fields are set directly,
        // without SetInvulernability, so collisions stay on, unlike after a flying crash.
        m_boInvulnerableFlash = 1;
        m_fInvulnerable = m_xControlProfile.m_fInvulnerableTime;
      }
      // A fatal hit must not recoil, or the change to xHit below would replace xDeath. A hit of
      // zero damage starts the invulnerability but does not recoil either.
      recoil = damage > 0.0f && !fatal;
    } else if (hitType == EPSEHIT_TYPE_ENEMY_FORCED_REBOUND) {
      // This kind throws the character back without taking health.
      recoil = 1;
    }
  } else if (type == EPSEGAMETYPE_FLYING) {
    // Stalling: the crash effect at the impact, and a short spell without collisions.
    const CECMainCharacter* info = MainCharacterInfo();
    if (!m_xStates.xStall.IsActive() && info && info->allowStalling) {
      m_xStateSystem.ChangeToState(&m_xStates.xStall);
      CFWorldNode* crash = info->vehicleImpactEffect.Node();
      // Without an impact point there is nowhere to place the effect, so the stall goes ahead
      // without it.
      if (impactPoint && crash) {
        UtilSwitchOnEffectRecursive(crash, impactPoint, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
        // The crash effect goes on at the character's speed.
        if (movingTransform) UtilSetNodeVelocityRecursive(crash, movingTransform->velocityPer60th);
      }
    }
    // This runs for each flying hit that gets here, even if stalling is not allowed. With no
    // flying profile the time is 0, and the next UpdateInvulnerable gives the collisions back.
    SetInvulernability(m_pxControlFlyingProfile ? m_pxControlFlyingProfile->m_fCrashInvulnerableTime : 0.0f, 0, 1);
  }
  if (recoil) {
    // The giant stays in its current state when hit, but it is still recoiled and stopped by the
    // lines below.
    if (ControlType() != EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL)
      m_xStateSystem.ChangeToState(&m_xStates.xHit);
    ApplyRecoil(impactPoint);
    m_boInContactWithWall = 0;
    m_vMovementVelocity60ths[0] = m_vMovementVelocity60ths[1] = m_vMovementVelocity60ths[2] = 0.0f;
    m_vMovementVelocity60ths[3] = 1.0f;
  }
  const CECMainCharacter* info = MainCharacterInfo();
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // Speech does not depend on damage: a hit absorbed by invulnerability can trigger it too. A CRC
  // of 0 means that no speech is set for this character.
  if (info && info->hurtSpeech.attributeCRC && resident && resident->m_pxConversationManager)
    resident->m_pxConversationManager->StartSimpleConversation(
        info->hurtSpeech.attributeCRC, this, info->hurtSpeechChanceOfPlaying, info->speakerType, nullptr,
        kHurtSpeechPriority, (EPSESpeechGroup)kHurtSpeechGroup, 0, 0);
  return 0;
}

// --- Invulnerability and flashing ------------------------------------------------------------------------

void CPropMainCharacter::SetCollisionRemoved(int i_boRemoved) {
  _TBBody* body = Body();
  if (!body || !body->cNode) return;
  // Only the exclusion differs between the two cases. Normally the body leaves out just its own
  // group, 0x80000; while removed it leaves out all the groups in the upper sixteen bits.
  bcCollisionNodeSetCollisionGroups(body->cNode, kCollisionMask, kCollisionGroup, kCollisionMask,
                                    i_boRemoved ? kCollisionRemoved : kCollisionGroup, 1, 1);
}

// The new time replaces what is left of the old one and is not added to it. The flash is updated
// at once, so the look fits the new values before the next UpdateInvulnerable. Passing 0 for
// i_boRemoveCollision leaves the collisions as they are; only UpdateInvulnerable puts them back.
void CPropMainCharacter::SetInvulernability(float i_fInvulnerableTime, int i_boFlash, int i_boRemoveCollision) {
  m_fInvulnerable = i_fInvulnerableTime;
  m_boInvulnerableFlash = i_boFlash;
  UpdateFlashState();
  if (i_boRemoveCollision) SetCollisionRemoved(1);
}

void CPropMainCharacter::UpdateInvulnerable() {
  if (m_fInvulnerable > 0.0f) {
    // The clamp makes the timer end on exactly 0: with 0.01 left and a frame of 0.016 it becomes
    // 0, and collisions return in the same call. The hold value does not run down, since floats of
    // that size are 2 apart and subtracting a normal frame time rounds back to the same number.
    m_fInvulnerable = std::max(0.0f, m_fInvulnerable - CFSystem::deltaTSeconds);
    if (m_fInvulnerable == 0.0f) SetCollisionRemoved(0);
  } else {
    // Repeated on each call while the timer is 0, which also undoes a removal made with a time of
    // 0.
    SetCollisionRemoved(0);
    if (m_pxPreservedRenderParms) {
      // The red flash ends: the actor's own parameters back.
      if (actorResource) actorResource->SetRenderParms(m_pxPreservedRenderParms);
      // Balances the AddRef in UpdateFlashState. The actor gets its parameters back before this
      // reference goes, so they stay alive throughout. The null pointer then marks that the red
      // set is off and lets the next flash swap again.
      m_pxPreservedRenderParms->Release();
      m_pxPreservedRenderParms = nullptr;
    }
  }
  UpdateFlashState();
}

void CPropMainCharacter::UpdateFlashState() {
  // Forced hiding comes before any flashing and lasts until the value changes. A negative value is
  // a single request to show: it is reset to 0 and the normal flashing below carries on in the
  // same call.
  if (m_nForceInvisible > 0) {
    ShowPlayer(0, 1);
    return;
  }
  if (m_nForceInvisible < 0) {
    ShowPlayer(1, 1);
    m_nForceInvisible = 0;
  }
  const CECMainCharacter* info = MainCharacterInfo();
  const EPSEMainCharacterHitReactStyle style = info ? info->hitReactStyle : EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_ON_AND_OFF;
  if (style == EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_ON_AND_OFF) {
    // The remainder of the time left gives the place in the blink: 0.23 s left gives 0.03 and the
    // character shows, 0.27 s gives 0.07 and it is hidden. A finished timer gives 0, so the
    // character always ends up visible.
    const float r = m_fInvulnerable > 0.0f ? fmodf(m_fInvulnerable, kFlashPeriod) : 0.0f;
    ShowPlayer(r < kFlashVisible || !m_boInvulnerableFlash, 0);
  } else if (style == EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED) {
    const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && !level->m_uUpdateFlags.boPlayer) return;
    // No red is shown during the level's hold. At 0 there is nothing to do here, because
    // UpdateInvulnerable takes the red set off.
    if (m_fInvulnerable == 0.0f || m_fInvulnerable == kHoldInvulnerability || !m_pxRedFlashRenderParms) return;
    // The swap happens once per flash; while the pointer is set, later calls only change the
    // alpha.
    if (!m_pxPreservedRenderParms) {
      // An actor without parameters is tried again next frame.
      if (!actorResource || !actorResource->renderParms) return;
      m_pxPreservedRenderParms = actorResource->renderParms;
      // The reference is taken before the actor is given the red set, so the original parameters
      // survive even if the actor lets go of them.
      m_pxPreservedRenderParms->AddRef();
      actorResource->SetRenderParms(m_pxRedFlashRenderParms);
    }
    // A profile time of 0 would divide by zero, so it counts as no share and the shell is fully
    // transparent. With a profile time of 2 s and 1 s left, the share is 0.5 and the alpha is 87 -
    // 48 = 39.
    const float share = m_xControlProfile.m_fInvulnerableTime != 0.0f ? m_fInvulnerable / m_xControlProfile.m_fInvulnerableTime : 0.0f;
    const int alpha = m_boInvulnerableFlash ? std::max(0, (int)(share * kRedFlashAlphaScale) - kRedFlashAlphaOffset) : 0;
    _TBActRenderMode_Shell& shell = m_pxRedFlashRenderParms->renderParms[kRedFlashPass].shell;
    if (shell.a != alpha) {
      shell.a = alpha;
      m_pxRedFlashRenderParms->valid.Refresh();
    }
  }
}

static void ShowIfEnabled(CFWorldNode* node, int show) {
  // A node that is not enabled is left alone, so showing the character again does not bring up an
  // attachment that is switched off.
  if (node && node->nodeFlags.enabled) node->ShowNode(show);
}

// Shows or hides the character with the extra models of its control type. UpdateFlashState passes
// 0 for i_boSetEffects while blinking, so trails and flames do not flicker with the body; forced
// hiding and showing pass 1.
void CPropMainCharacter::ShowPlayer(int i_boShow, int i_boSetEffects) {
  const CECMainCharacter* info = MainCharacterInfo();
  const EPSEMainCharacterControlType control = ControlType();
  const bool bouncing = m_xStates.xButtBounce.IsActive();
  // During the butt bounce auxModel stands in for Quillfin's body, so his own node keeps its state
  // and the switch below works on auxModel instead.
  if (!(control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN && bouncing)) ShowNode(i_boShow);
  if (!info) return;
  switch (control) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN:
      if (bouncing) {
        if (CFWorldNode* aux = info->auxModel.Node()) aux->ShowNode(i_boShow);
        if (i_boSetEffects) m_bBubbleTrail = i_boShow;
      } else {
        ShowIfEnabled(info->spinAttack.Node(), i_boShow);
        ShowIfEnabled(info->chargeHelmet.Node(), i_boShow);
        CFWorldNode* aux = info->auxModel.Node();
        if (aux && aux->nodeFlags.visible) {
          aux->ShowNode(0);
          m_bBubbleTrail = 0;
        }
      }
      break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE:
      if (m_nCurrCostume == 1)
        for (CFWorldNode* n : {info->tobbleSpinCostume1.Node(), info->tobbleSpinCostume2.Node()})
          if (n) n->ShowNode(i_boShow);
      break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL:
      if (CFWorldNode* helmet = info->chargeHelmet.Node()) helmet->ShowNode(i_boShow);
      break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_QUILLFIN_FORWARD:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_QUILLFIN_BACKWARD:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_TOBBLE_FORWARD:
      for (CFWorldNode* n : {info->aircraft.Node(), info->aircraftAuxModel.Node()})
        if (n) n->ShowNode(i_boShow);
      if (i_boSetEffects)
        for (const TFWorldNodeRef* ref :
             {&info->propEffectL, &info->propEffectR, &info->smokeEffect, &info->burgerPickleEffect,
              &info->burgerTomatoEffect, &info->permamentFlameEffect, &info->flameEffect1, &info->flameEffect2,
              &info->flameEffect3, &info->flameEffect4})
          if (CFWorldNode* n = ref->Node()) n->nodeFlags.visible = i_boShow ? 1 : 0;
      break;
    default:
      break;
  }
}

// Acts on the first main character only. It just sets the timer and flag, so the look follows at
// the next UpdateInvulnerable, and collisions are not removed.
void CPropMainCharacter::MakeInvulnerable(CFMakeInvulnerable* i_pxParms) {
  CPropMainCharacter* c = g_globalData.m_axMainCharacters[0];
  if (!c || !i_pxParms) return;
  c->m_fInvulnerable = i_pxParms->invulnerableTime;
  c->m_boInvulnerableFlash = i_pxParms->flash;
}

void CPropMainCharacter::HidePlayer(CFHidePlayer* i_pxParms) {
  CPropMainCharacter* c = g_globalData.m_axMainCharacters[0];
  if (!c || !i_pxParms) return;
  // Only leaves a request for UpdateFlashState: 1 hides until further notice, -1 shows once and is
  // then cleared.
  c->m_nForceInvisible = i_pxParms->hide ? 1 : -1;
}

// Adapter from the script action to the class. The cast is unchecked, so the action must be called
// with CFMakeInvulnerable parameters.
void MakeInvulnerable(CFFunctionActionParms* parms) {
  CPropMainCharacter::MakeInvulnerable(static_cast<CFMakeInvulnerable*>(parms));
}

void HidePlayer(CFFunctionActionParms* parms) { CPropMainCharacter::HidePlayer(static_cast<CFHidePlayer*>(parms)); }

// --- Health and hit effects ------------------------------------------------------------------------------

void CPropMainCharacter::AddHealth(float i_fHealth) {
  if (i_fHealth == 0.0f) return;
  m_fHealth = std::min(std::max(m_fHealth + i_fHealth, 0.0f), kMaxHealth);
}

void CPropMainCharacter::StartHitFX(CPropBase* i_pObject, float* i_vImpactPoint) {
  if (i_pObject) {
    const EPropBaseType kind = i_pObject->GetType();
    // Touching a pickup, a speed-up pad or an NPC is no blow, so it gives neither effect nor
    // sound.
    if (kind == EPROPBASE_PICKUP || kind == EPROPBASE_SPEEDUP_PAD || kind == EPROPBASE_NPC) return;
  }
  const CECMainCharacter* info = MainCharacterInfo();
  if (info)
    for (const TFWorldNodeRef* ref : {&info->hitFX1, &info->hitFX2, &info->hitFX3})
      if (CFWorldNode* fx = ref->Node())
        if (!fx->nodeFlags.enabled)
          UtilSwitchOnEffectRecursive(fx, i_vImpactPoint, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  // The interval limits only the sound; the effects above have already been started, apart from
  // those still enabled. The timer restarts below even for a control type that has no hit sound.
  if (m_fHitFXTimer < kHitSoundInterval) return;
  const EPSEMainCharacterControlType control = ControlType();
  const int sound = control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN ? ESTRINGCRC_SOUND_PLATFORM_QF_HIT
                    : control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE  ? ESTRINGCRC_SOUND_PLATFORM_TOBBO_HIT
                                                                                  : -1;
  if (sound >= 0 && transform)
    if (CSFXManager* sounds = LevelSounds())
      sounds->PlaySound(g_globalData.m_xStringCRCs[sound], kSoundVolume, transform->position, 0,
                        kSoundMinRange, kSoundMaxRange);
  m_boUpdateHitFXTimer = 1;
  m_fHitFXTimer = 0.0f;
}

// --- Pickups ---------------------------------------------------------------------------------------------

int CPropMainCharacter::CanProcessThisPickup(EPSEPickupType i_eType) {
  switch (i_eType) {
    case EPSEPICKUP_TYPE_HEALTH:
    case EPSEPICKUP_TYPE_HEALTH_MAX:
      // At full health the pickup is refused. ProcessPickup repeats this test for both health
      // types, so the two must stay in step.
      return m_fHealth < m_xControlProfile.m_fStartingHealth;
    case EPSEPICKUP_TYPE_GROWL:
      return m_xStates.xGiantNimbrel.IsActive() && m_xStates.xGiantNimbrel.m_fGrowlCounter < kMaxGrowls;
    default:
      return 1;
  }
}

static void PlayPickupSound() {
  if (CSFXManager* sounds = LevelSounds())
    sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLANE_Z_PICKUP], kSoundVolume, nullptr, 0,
                      kSoundMinRange, kSoundMaxRange);
}

// Applies the pickup's effect, then counts and collects it. A refused one, such as health at full
// health, is neither counted nor collected, yet the result is 1 in that case too.
int CPropMainCharacter::ProcessPickup(CPickup* i_pxPickup) {
  if (!i_pxPickup) return 1;
  i_pxPickup->m_boCollecting = 0;
  const int v = i_pxPickup->m_nValue;
  const float starting = m_xControlProfile.m_fStartingHealth;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  bool collected = true;
  switch (i_pxPickup->m_eType) {
    case EPSEPICKUP_TYPE_FUELCAN: {
      const float s = m_pxControlFlyingProfile ? m_pxControlFlyingProfile->m_fFuelSegments : 0.0f;
      // Without a flying profile, or with a segment value of 0, the fuel is unchanged, which also
      // avoids dividing by zero. The tank never goes over 100.
      if (s > 0.0f) m_fFuel = std::min(((float)(int)(m_fFuel / s) + 1.0f) * s + kFullFuel / s, kFullFuel);
      const CECMainCharacter* info = MainCharacterInfo();
      CFWorldNode* node = i_pxPickup->m_pxNode;
      if (info && node && node->transform)
        if (CFWorldNodeParticleSystem* fx = dynamic_cast<CFWorldNodeParticleSystem*>(info->fuelCollectEffect.Node()))
          if (fx->transform) {
            float* at = fx->transform->position;
            const float* from = node->transform->position;
            // The effect is placed half the pickup's height above its origin: bounds from -10 to
            // 30 raise it by 20. The position is written directly, so the transform has to be
            // marked dirty afterwards.
            at[0] = from[0], at[1] = from[1] + 0.5f * (node->bounds.max[1] - node->bounds.min[1]), at[2] = from[2];
            fx->transform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
            fx->AddParticle(1);
          }
      break;
    }
    case EPSEPICKUP_TYPE_GENERAL_PICKUP:
    case EPSEPICKUP_TYPE_GIANT_Z_PICKUP:
      // This running total is kept besides the level's count by type below, so a Z pickup adds its
      // value to both.
      if (progress) progress->m_nTotalZsCollected += v;
      break;
    case EPSEPICKUP_TYPE_HEALTH:
      if (m_fHealth < starting) {
        // A pickup fills only up to the starting health: with health 2, value 2 and a starting
        // value of 3, the result is 3.
        m_fHealth = std::min(m_fHealth + (float)v, starting);
        PlayPickupSound();
      } else {
        collected = false;
      }
      break;
    case EPSEPICKUP_TYPE_HEALTH_MAX:
      if (m_fHealth < starting) {
        m_fHealth = starting;
        PlayPickupSound();
      } else {
        collected = false;
      }
      break;
    case EPSEPICKUP_TYPE_SPEED_BOOST:
      if (m_xStates.xGiantNimbrel.IsActive()) m_xStates.xGiantNimbrel.ApplyBoost();
      break;
    case EPSEPICKUP_TYPE_GROWL:
      // When AddGrowl returns 0 the growl was not taken, and the pickup is left uncollected.
      if (m_xStates.xGiantNimbrel.IsActive()) collected = m_xStates.xGiantNimbrel.AddGrowl(1, 0) != 0;
      break;
    default:
      break;
  }
  if (!collected) return 1;
  // The type comes from the world script: one outside the count table is collected without a count.
  const int type = i_pxPickup->m_eType;
  // Guards the array index. The count rises by the pickup's value, not by one.
  if (type >= 0 && type < GAME_NOOF_PICKUP_TYPES) {
    if (progress) progress->m_xCurrentLevelProgress.m_anPickupsCollected[type] += v;
  } else {
    bkPrintf("CPropMainCharacter::ProcessPickup: *** WARNING pickup type %d is outside 0..%d, not counted\n", type,
             GAME_NOOF_PICKUP_TYPES - 1);
  }
  if (CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0])
    if (lead->m_xStates.xStretchArms.IsActive()) lead->m_xStates.xStretchArms.m_pxPickupTarget = nullptr;
  i_pxPickup->CollectPickup();
  return 1;
}

// --- Rumble ----------------------------------------------------------------------------------------------

void CPropMainCharacter::AddRumble(float i_fPower, float i_fDuration, float i_fAttack, float i_fSustain, float i_fDelay,
                                   EBRumbleStyle i_eStyle) {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  if (!options || !options->m_xCurrentOptions.m_uOptionsFlags.m_boVibration) return;
  CQFController* controller = dynamic_cast<CQFController*>(Controller());
  if (!controller) return;
  // Created only after all the checks, so an early return leaves nothing to free. The constructor
  // takes the delay first, then power and duration, which is not the order of this method's
  // parameters.
  controller->AddRumble(new ("File", 0, 0x1001)
                            CControllerRumble(i_fDelay, i_fPower, i_fDuration, 1, i_eStyle, i_fAttack, i_fSustain));
}

void CPropMainCharacter::StopRumble() {
  // The vibration option is not consulted, so rumbles already running can be stopped after the
  // player turns it off.
  if (CQFController* controller = dynamic_cast<CQFController*>(Controller())) controller->StopAllRumbles();
}

// --- Trigger boxes ---------------------------------------------------------------------------------------

void CPropMainCharacter::InTriggerBoxCallback(ETriggerState i_eTriggerState, EPSETriggerType i_eTriggerType,
                                              CFWorldNode*, CFWorldNode* i_pxContext, CTriggerBoxBase* i_pTriggerData) {
  CPropMainCharacter* c = dynamic_cast<CPropMainCharacter*>(i_pxContext);
  if (!c || i_eTriggerState != ETRIGGERSTATE_INBOX_PERFORMACTION) return;
  if (i_eTriggerType == EPSETRIGGER_TYPE_DEATHBOX) {
    // A character already dying is skipped, so staying in the box does not take health again.
    if (c->m_bGodMode || c->m_xStates.xDeath.IsActive()) return;
    c->m_fHealth = std::min(c->m_fHealth, c->m_xControlProfile.m_fStartingHealth);
    // A fall costs one health, but xDeath follows however much is left, even with infinite health.
    if (!InfiniteHealth(c)) c->m_fHealth -= 1.0f;
    // Set before the state change so that the cause of death is in place when xDeath is entered.
    c->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
    c->m_xStateSystem.ChangeToState(&c->m_xStates.xDeath);
  } else if (i_eTriggerType == EPSETRIGGER_TYPE_OPERATOR) {
    CTriggerBoxOperator* box = dynamic_cast<CTriggerBoxOperator*>(i_pTriggerData);
    CPropObjectMover* mover = box ? dynamic_cast<CPropObjectMover*>(box->m_pxObjectMover) : nullptr;
    // Operating needs a real object mover, the second attack control and the xMove state; missing
    // any of them, the box does nothing.
    if (!mover || !(c->m_xControlData.m_uFlags & CONTROL_boAttack2) || !c->m_xStates.xMove.IsActive()) return;
    if (mover->m_boLock || mover->AreAllControlObjectsLocked() || !mover->nodeFlags.enabled) return;
    const int type = PropEnumValue(mover->GetObjectType());
    if (!(c->m_nMoveFlags & MOVE_bOperateMachine) || type == EPSEOBJECT_TYPE_HIT || type == EPSEOBJECT_TYPE_NOOF_ENTRIES)
      return;
    // The operator data must be filled in before the change of state, so that xOperate starts with
    // this mover and activation point.
    c->m_xStates.xOperate.SetupOperatorData(mover, box->m_pxActivationPoint);
    c->m_xStateSystem.ChangeToState(&c->m_xStates.xOperate);
  }
}
