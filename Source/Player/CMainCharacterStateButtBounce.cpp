/*
 * Takes the character through a ground slam in three substates: hanging in the air, dropping and
 * landed. Update steps through them by the state clock and the profile's times. A landing is found
 * either by Update's ground test or by ButtBounceContactCallback, and both end in Land, which lets
 * its effects run once per move. GainFocus replaces the character's contact and collision
 * callbacks; Land gives the first back, LoseFocus the second, and also the first when no landing
 * took place.
 */
#include "CMainCharacterStateButtBounce.h"

#include "CPropMainCharacter.h"
#include "Effects/CFxShockwave.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "bKernel/crc.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "qexp_ReactiveObject.h"

// A year of seconds: invulnerable for the whole move.
static const float kWholeMoveInvulnerability = 31536000.0f;
// Sixtieths in the state after which the move counts as a fall out of the world.
static const float kDeathTime60ths = 360.0f;
// A contact normal this far up (or down, seen from the other body) is a landing on the prop.
static const float kLandingNormalY = 0.7f;
// The winds: while dropping, and the blast of the landing.
static const float kDropWindMagnitude = 500.0f, kLandWindMagnitude = 5000.0f, kWindRadiusScale = 3.0f;
// The landing's camera wobble and rumble.
static const float kWobbleAmplitude = 25.0f, kWobbleDuration = 0.5f, kWobblesPerSecond = 6.0f;
static const int kWobbleStyle = 2;
static const float kRumblePower = 1.0f, kRumbleDuration = 0.5f, kRumbleSustain = 0.5f;
// The shockwave volume: the share of the effect's radius it reaches, its height and push.
static const float kShockwaveRadiusShare = 0.8f, kShockwaveHeight = 50.0f, kShockwavePush = 400.0f;
// The aux model's sound.
static const unsigned char kSoundVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;

static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

// Without a body or its collision the radius is 0, and ReactWind still passes that on.
static float WindRadius(CPropMainCharacter* c) {
  _TBBody* body = c->Body();
  return body && body->collision ? kWindRadiusScale * body->collision->boundingRadius : 0.0f;
}

static void ReactWind(CPropMainCharacter* c, float magnitude) {
  if (g_globalData.m_pxWindManager && c->transform)
    g_globalData.m_pxWindManager->ReactToPosition(c->transform->position, magnitude, WindRadius(c));
}

static bool UsesAuxModel(CPropMainCharacter* c) {
  const CECMainCharacter* info = c->MainCharacterInfo();
  return info && info->auxModel.Node() && c->ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN;
}

static void PlayNamedAnim(CFWorldNode* node, const char* name, EFAnimLoopStyle loop, EFAnimIgnore ignore,
                          unsigned int flags, float blend) {
  if (CPropBase* prop = node ? dynamic_cast<CPropBase*>(node) : nullptr)
    prop->PlayAnimOfType(bkStringCRC(name, 0), loop, ignore, flags, -1, blend, 1.0f, 0.0f);
}

CMainCharacterStateButtBounce::CMainCharacterStateButtBounce()
    : m_eButtBounceSubstate(EBUTTBOUNCESUBSTATE_LEADUP), m_fLandingStateTime60ths(0.0f) {
  CWibbleCoordData& across = m_xWibbleData.m_axCoordData[0];
  across.m_fFrequency = 0.0f, across.m_fUpdateSpeed = 1.2f, across.m_fAmplitude = 16.0f;
  CWibbleCoordData& down = m_xWibbleData.m_axCoordData[1];
  down.m_fFrequency = 2.0f, down.m_fUpdateSpeed = 2.0f, down.m_fAmplitude = 8.0f;
  m_xWibbleData.m_xColour.m_a = 64.0f;
  m_xWibbleData.m_fEdgeBlend = 0.0f;
}

// Shows either the aux model or the character's own, never both. The info and the node are used
// untested, so call this only when UsesAuxModel is true.
void CMainCharacterStateButtBounce::ShowAuxModel(int i_boShow) {
  CPropMainCharacter* c = MainCharacter();
  CFWorldNode* aux = c->MainCharacterInfo()->auxModel.Node();
  aux->EnableNode(i_boShow);
  aux->ShowNode(i_boShow);
  c->ShowNode(!i_boShow);
}

void CMainCharacterStateButtBounce::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  m_eButtBounceSubstate = EBUTTBOUNCESUBSTATE_LEADUP;
  _TBBody* body = c->Body();
  // Stays on for the lead-up: Update sets it again each frame and clears it when the drop begins.
  // LoseFocus clears it too, for a move that ends earlier.
  if (body) bcBodySetFlags(body, BUTTBOUNCE_LEADUP_BODY_FLAG, BUTTBOUNCE_LEADUP_BODY_FLAG);
  c->StopSimulationMovement();
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
  c->SetInvulernability(kWholeMoveInvulnerability, 0, 0);
  // The old callback has to be read before the new one is set, or the save would hold
  // ButtBounceContactCallback itself.
  c->m_pLastContactCallback = c->GetContactCallback();
  c->SetContactCallback(ButtBounceContactCallback);
  // The collision callback stays off for the whole move, past the landing, and comes back in
  // LoseFocus. The contact callback returns as soon as Land runs.
  c->m_pLastCallback = body ? (void*)body->collisionCallback : nullptr;
  c->SetCollisionCallback(nullptr);
  CSFXManager* sounds = g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel->m_pxSFXManager : nullptr;
  const EPSEMainCharacterControlType control = c->ControlType();
  if (UsesAuxModel(c)) {
    ShowAuxModel(1);
    CFWorldNode* aux = c->MainCharacterInfo()->auxModel.Node();
    if (c->room) aux->ReattachNode(c->room, nullptr);
    if (sounds && c->transform)
      sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_QUILLFIN_BUTTBOUNCE], kSoundVolume, c->transform->position, 0,
                        kSoundMinRange, kSoundMaxRange);
    PlayNamedAnim(aux, "pop", EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0.0f);
    PlayNamedAnim(aux, "fall", EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE, 0x80000000u, 0.1f);
  }
  if (control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE && sounds && c->transform)
    sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_TOBBLE_BUTTBOUNCE], kSoundVolume, c->transform->position, 0,
                      kSoundMinRange, kSoundMaxRange);
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_FALL, 0.2f, 0.0f, 0);
}

void CMainCharacterStateButtBounce::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  // Runs ahead of the substates, so that what they write to the velocity and the gravity
  // multiplier stands for the rest of this update.
  c->CommonMovement();
  CMainCharacterStateSystem* system = System(m_stateSystem);
  const CCharacterControlProfile& profile = c->m_xControlProfile;
  _TBBody* body = c->Body();
  switch (m_eButtBounceSubstate) {
    case EBUTTBOUNCESUBSTATE_LEADUP:
      if (body) bcBodySetFlags(body, BUTTBOUNCE_LEADUP_BODY_FLAG, BUTTBOUNCE_LEADUP_BODY_FLAG);
      if (system->m_timeInCurrentState60ths > profile.m_fButtBounceLeadUpTime60ths) {
        m_eButtBounceSubstate = EBUTTBOUNCESUBSTATE_DROP;
        c->m_bBubbleTrail = 1;
        if (body) bcBodySetFlags(body, BUTTBOUNCE_LEADUP_BODY_FLAG, 0);
      } else {
        // Both the control velocity and the moving transform lose their vertical part each frame,
        // which keeps the character hanging until the lead-up time is over.
        c->m_vMovementVelocity60ths[1] = 0.0f;
        if (c->movingTransform) c->movingTransform->velocityPer60th[1] = 0.0f;
      }
      break;
    case EBUTTBOUNCESUBSTATE_DROP:
      if (body && body->simulation) {
        // The drop is driven through the gravity multiplier. With gravity -10, a profile
        // acceleration of 40 and a scale of 1 it becomes (-10 - 40) / -10 = 5, a downward pull of
        // 50. Once the fall reaches the capped speed, a multiplier of 0 stops gravity from adding
        // more, without slowing the body.
        const _TBSimulation* sim = body->simulation;
        const float cap = profile.m_fButtBounceMaxVelocity * sim->unitDistanceInWorldScale;
        // A simulation without gravity leaves the multiplier as it is.
        if (!(body->velocity[1] > -cap))
          body->gravityMultiplier = 0.0f;
        else if (sim->gravity[1] != 0.0f)
          body->gravityMultiplier =
              (sim->gravity[1] - profile.m_fButtBounceAcceleration * sim->unitDistanceInWorldScale) / sim->gravity[1];
      }
      ReactWind(c, kDropWindMagnitude);
      // Catches a landing that the contact callback has not reported. If it has, the substate is
      // already LAND and this case no longer runs.
      if (c->OnGround(nullptr, nullptr)) Land();
      break;
    case EBUTTBOUNCESUBSTATE_LAND: {
      // The drop leaves its last multiplier on the body, which has to go back to normal once the
      // character is down.
      if (body) body->gravityMultiplier = 1.0f;
      // No rebound upward from the floor.
      if (!c->OnGround(nullptr, nullptr) && c->movingTransform && c->movingTransform->velocityPer60th[1] > 0.0f)
        c->movingTransform->velocityPer60th[1] = 0.0f;
      // Time since the landing, on the same clock that Land recorded; it gives the shockwave its
      // age.
      const float since = system->m_timeInCurrentState60ths - m_fLandingStateTime60ths;
      if (system->m_timeInCurrentState60ths > m_fLandingStateTime60ths + profile.m_fButtBounceLandTime60ths) {
        m_stateSystem->ChangeToState(&c->m_xStates.xMove);
        if (UsesAuxModel(c)) ShowAuxModel(0);
      } else {
        UpdateShockwave(since);
      }
      break;
    }
  }
  // Six seconds, counted from the start of the lead-up through all substates. The passing data is
  // written before the change, so that it is in place when the death state starts.
  if (system->m_timeInCurrentState60ths > kDeathTime60ths) {
    system->m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
    m_stateSystem->ChangeToState(&c->m_xStates.xDeath);
  }
}

void CMainCharacterStateButtBounce::UpdateShockwave(float i_fSinceLanding60ths) {
  CPropMainCharacter* c = MainCharacter();
  // The share of the effect's lifetime that has passed, with its seconds turned into sixtieths. At
  // t = 0.5 the sweep reaches 40 percent of the final radius with a push of 300; at t = 1 it
  // reaches 80 percent with 400.
  const float t = i_fSinceLanding60ths / (BUTTBOUNCE_SHOCKWAVE_EFFECT_LIFETIME * 60.0f);
  // Past the effect's lifetime the wave hits nothing more, even if the landing substate lasts
  // longer.
  if (t > 1.0f || !c->nextTransform) return;
  c->SweepCylinderHits(c->nextTransform->position, BUTTBOUNCE_SHOCKWAVE_EFFECT_FINAL_RADIUS * kShockwaveRadiusShare * t,
                       kShockwaveHeight, (0.5f + 0.5f * t) * kShockwavePush, 0, EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE_SHOCKWAVE);
}

void CMainCharacterStateButtBounce::Land() {
  CPropMainCharacter* c = MainCharacter();
  // Cleared ahead of the early return, because the contact callback raises the flag for each
  // landing contact and then calls here.
  c->m_uGameObjectFlags.boForceOnGround = 0;
  // One landing can bring several calls, from several contacts or from Update. A second pass would
  // replay the effects and set the already emptied callback save on the character.
  if (m_eButtBounceSubstate == EBUTTBOUNCESUBSTATE_LAND) return;
  m_eButtBounceSubstate = EBUTTBOUNCESUBSTATE_LAND;
  c->m_bBubbleTrail = 0;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_FALL, 0.05f);
    anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_LAND, 0.0f, 0.2f, 0);
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->cameraContext)
    level->cameraContext->Wobble(kWobbleAmplitude, kWobbleDuration, kWobbleStyle, kWobblesPerSecond);
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  if (resident && resident->m_pxWibbleEffect)
    resident->m_pxWibbleEffect->StartWibble(BUTTBOUNCE_WIBBLE_DURATION, BUTTBOUNCE_WIBBLE_TRANSITION_IN,
                                            BUTTBOUNCE_WIBBLE_TRANSITION_OUT, &m_xWibbleData, WIBBLE_FLAG_KEEP_RGB);
  c->AddImpactLeafSphere(PLAYER_LEAVES_BUTTBOUNCE_LIFETIME, EPSELEAF_BLOWING_POWER_PLAYER_BUTTBOUNCE);
  ReactWind(c, kLandWindMagnitude);
  const CECMainCharacter* info = c->MainCharacterInfo();
  if (info) {
    if (CFxShockwave* shockwave = dynamic_cast<CFxShockwave*>(info->bounceShockwaveFX.Node())) {
      // The contact callback stores the contact point and normal before it calls Land. Moving out
      // along the normal instead of straight up keeps the wave's distance from the surface the
      // same on a slope.
      float at[4];
      for (int k = 0; k < 3; ++k)
        at[k] = c->m_vForceOnGroundContactPos[k] + c->m_vForceOnGroundContactNormal[k] * BUTTBOUNCE_SHOCKWAVE_EFFECT_OFFSET;
      at[3] = 1.0f;
      shockwave->Start(at, c->m_vForceOnGroundContactNormal, BUTTBOUNCE_SHOCKWAVE_EFFECT_LIFETIME,
                       BUTTBOUNCE_SHOCKWAVE_EFFECT_FINAL_RADIUS);
    }
    for (const TFWorldNodeRef* ref : {&info->landFX1, &info->landFX2, &info->landFX3})
      if (CFWorldNodeParticleSystem* fx = dynamic_cast<CFWorldNodeParticleSystem*>(ref->Node()))
        UtilStartParticleEffect(fx, nullptr, nullptr, 0);
  }
  // UsesAuxModel has already tested the info and the node, so both can be used here directly.
  if (UsesAuxModel(c)) PlayNamedAnim(info->auxModel.Node(), "bounce", EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0.1f);
  // From here on contacts go to the callback from before the move, so touching another prop while
  // recovering no longer counts as a slam.
  c->SetContactCallback(c->m_pLastContactCallback);
  c->m_pLastContactCallback = nullptr;
  // Starts the landing time: Update measures the shockwave and the end of the move from this
  // value, so it has to be on the state's clock.
  m_fLandingStateTime60ths = System(m_stateSystem)->m_timeInCurrentState60ths;
}

/// The prop owning the body, or null.
static CPropBase* PropOf(_TBBody* body) {
  if (!body || !body->feSimulationObjectNode) return nullptr;
  return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
}

// Static, so it has to find the character from the two bodies. It walks the linked contacts, hits
// the props landed on and calls Land, then decides whether the character bounces off. It returns 0
// only when it sends the character into the jump state, otherwise 1.
int CMainCharacterStateButtBounce::ButtBounceContactCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                                             _TBSimulationContact* i_pxContact, int i_nContacts) {
  CPropBase* first = PropOf(i_pxBody1);
  // If the first body does not belong to a main character the second is tried, and the cast below
  // rejects that one if it does not fit either.
  CPropBase* owner = first && first->GetType() == EPROPBASE_MAIN_CHARACTER ? first : PropOf(i_pxBody2);
  CPropMainCharacter* c = owner ? dynamic_cast<CPropMainCharacter*>(owner) : nullptr;
  if (!c) return 1;
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  _TBBody* leadBody = lead ? lead->Body() : nullptr;
  bool bounce = false, landed = false, haveRecoil = false;
  float recoil[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CPropBase* other = nullptr;
  _TBSimulationContact* contact = i_pxContact;
  // Ends at the given count or at the end of the list, whichever comes first.
  for (int i = 0; contact && i < i_nContacts; ++i, contact = contact->next) {
    // Judged anew for each contact, whereas bounce and the recoil point, once set, are kept for
    // the rest of the loop.
    landed = false;
    const float normalY = contact->collision.normal[1];
    const bool characterFirst = leadBody && contact->body1 == leadBody;
    other = PropOf(characterFirst ? contact->body2 : contact->body1);
    // The normal's sign depends on the body order: 0.8 is a landing when the character comes
    // first, -0.8 when the other body does. For a unit normal, 0.7 allows slopes up to about 45
    // degrees.
    const bool down = characterFirst ? normalY > kLandingNormalY : normalY < -kLandingNormalY;
    if (down) {
      if (other) other->Hit(EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE, c, nullptr, nullptr, 1.0f);
      for (int k = 0; k < 4; ++k) {
        c->m_vForceOnGroundContactPos[k] = contact->collision.impact[k];
        c->m_vForceOnGroundContactNormal[k] = contact->originalNormal[k];
      }
      c->m_uGameObjectFlags.boForceOnGround = 1;
      // Only the character as the contact's first body rumbles.
      if (characterFirst)
        c->AddRumble(kRumblePower, kRumbleDuration, 0.0f, kRumbleSustain, 0.0f, EBRUMBLESTYLE_SMOOTH);
      landed = true;
    }
    const EPropBaseType kind = other ? other->GetType() : EPROPBASE_UNDEFINED;
    const bool steep = normalY >= kLandingNormalY || normalY <= -kLandingNormalY;
    if (kind == EPROPBASE_PLATFORM_ENEMY || kind == EPROPBASE_RAMMING_ENEMY) {
      // An enemy touched from the side is passed over: no landing, recoil or bounce. One landed on
      // sends the character into a jump.
      if (!landed) continue;
      bounce = true;
    }
    if ((kind == EPROPBASE_PLATFORM_ENEMY || kind == EPROPBASE_RAMMING_ENEMY || (kind == EPROPBASE_NPC && steep)) &&
        !haveRecoil) {
      // Only the first fitting contact supplies the recoil point. An enemy gets this far only when
      // landed on, and an NPC needs a steep normal in either direction.
      for (int k = 0; k < 4; ++k) recoil[k] = contact->collision.impact[k];
      haveRecoil = true;
    }
    // Reactive objects that accept this hit, and the buttons and bounce pegs below, count as a
    // landing whatever the contact normal.
    if (kind == EPROPBASE_REACTIVE_OBJECT) {
      const CECReactiveObject* reactive = other->entityClass ? dynamic_cast<CECReactiveObject*>(other->entityClass) : nullptr;
      if (reactive && reactive->hitType.bPlayerButtBounce) landed = true;
    }
    if (kind == EPROPBASE_INTERACTIVE_BUTTON || kind == EPROPBASE_INTERACTIVE_BOUNCEPEG) landed = true;
    if (landed) c->m_xStates.xButtBounce.Land();
  }
  if (landed && c->ApplyBounce(other)) bounce = true;
  if (haveRecoil) c->ApplyRecoil(recoil);
  if (!bounce) return 1;
  // A bounce needs a landing, so Land has already run and LoseFocus finds the LAND substate with
  // the contact callback already given back.
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xJump);
  return 0;
}

void CMainCharacterStateButtBounce::LoseFocus() {
  CPropMainCharacter* c = MainCharacter();
  // A landing has given the saved contact callback back already; writing the emptied save again
  // would take away the callback the character had before the move.
  if (m_eButtBounceSubstate != EBUTTBOUNCESUBSTATE_LAND) c->SetContactCallback(c->m_pLastContactCallback);
  c->SetCollisionCallback((TBBodyCollisionCallback)c->m_pLastCallback);
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_FALL, 0.05f);
  c->m_bBubbleTrail = 0;
  _TBBody* body = c->Body();
  if (body) bcBodySetFlags(body, BUTTBOUNCE_LEADUP_BODY_FLAG, 0);
  // Ends the year-long invulnerability from GainFocus, which would otherwise go on after the move.
  c->m_fInvulnerable = 0.0f;
  c->m_boInvulnerableFlash = 1;
  c->m_uGameObjectFlags.boForceOnGround = 0;
  // Needed for ways out other than the normal end, such as the jump after a bounce, where Update
  // does not swap the models back.
  if (UsesAuxModel(c)) ShowAuxModel(0);
  // A move broken off during the drop would otherwise keep its changed gravity.
  if (body) body->gravityMultiplier = 1.0f;
  CMainCharacterState::LoseFocus();
}
