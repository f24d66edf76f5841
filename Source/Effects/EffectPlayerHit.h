// Hitting the player from an effect that hurts along its own axis (a dangerous particle stream, a goo jet).
#pragma once

class CFTransform;
class CPropMainCharacter;

/// Hits the player with a general enemy hit of 1.0 at the point of the effect's axis (its next
/// transform's z axis through its position) nearest to the player.
void EffectHitPlayerOnAxis(CPropMainCharacter* player, const CFTransform* position, CFTransform* axis);
