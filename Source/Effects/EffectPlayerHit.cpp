// Hitting the player from an effect's axis (see the header).
#include "EffectPlayerHit.h"

#include "Player/CPropMainCharacter.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"

// Drops a perpendicular from the player onto the endless line through the effect along its z axis,
// and hits the player at the foot of it.
void EffectHitPlayerOnAxis(CPropMainCharacter* player, const CFTransform* position, CFTransform* axis) {
  TBMatrix m;
  axis->GetMatrix(m);
  float a[4] = {m[2][0], m[2][1], m[2][2], 1.0f};
  bmVanillaVectorNorm(a, a);
  const float* node = position->position;
  const float* at = player->transform->position;
  // Signed distance along the unit axis: node at the origin, axis (0, 0, 1) and player (3, 0, 5)
  // give d = 5.
  const float d = (at[0] - node[0]) * a[0] + (at[1] - node[1]) * a[1] + (at[2] - node[2]) * a[2];
  float impact[4] = {node[0] + a[0] * d, node[1] + a[1] * d, node[2] + a[2] * d, 1.0f};
  float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  player->Hit(EPSEHIT_TYPE_ENEMY_GENERAL, nullptr, zero, impact, 1.0f);
}
