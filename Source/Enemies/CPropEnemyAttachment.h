// The rider attachment: a prop that a patrolling enemy sits on (a child node of the enemy in the world
// script). It follows the enemy's "root" node while ridden, falls off with its own fall animation when
// the enemy is hit, and hides once the fall has played; a restored enemy attaches it again.
#pragma once
#include "Props/CPropGameObject.h"

class CPropPatrollingEnemy;

class CPropEnemyAttachment : public CPropGameObject {
 public:
  CPropEnemyAttachment() : m_boFalling(0) {}
  ~CPropEnemyAttachment() override {}
  /// The game object's frame; a finished fall hides the attachment.
  void Update() override;
  /// Shows itself and follows the enemy's "root" node (position, orientation and scale).
  void AttachToEnemy(CPropPatrollingEnemy* i_pxEnemy);
  /// Breaks the attachment and plays the fall once.
  void RemoveFromEnemy();

  int m_boFalling;
};
