// The meeting point between the things that disturb leaves and the falling-leaves effects: the list of
// check spheres (the player's body and impacts, wind-cone projectiles, twisters), the ageing of timed
// spheres, and for each leaf-pile type a pool of three leaves effects handed to leaf-pile props as the
// player comes near them. One manager serves the whole game; the world mode updates it every frame
// before the world's nodes.
#pragma once
#include "qexpEntityClassTypes.h"  // EPSELeafBlowingPower: a check sphere destroys a pile above its defence

class CFallingLeaves;
class CFWorldNode;

/// A sphere by which a mover blows and kicks up leaves, owned by whoever registers it; registered
/// while its index is not -1.
struct CLeafCheckSphere {
  int m_nIndex = -1;
  const float* m_pfPos = nullptr;
  float m_fRadius = 0.0f;
  float m_fSpeed = 0.0f;  // the mover's speed; while a lifetime runs, also the radius growth a sixtieth
  const float* m_pfVel = nullptr;
  float m_fVelXZBlowMul = 0.0f, m_fVelYBlowMul = 0.0f;
  float m_fVelXZKickupMul = 0.0f, m_fVelYKickupBase = 0.0f, m_fVelYKickupRand = 0.0f, m_fVelXZKickupRand = 0.0f;
  float m_fKickupSpeedThreshold = 0.0f, m_fKickupRandomThreshold = 0.0f;
  float m_fLifetime = 0.0f;  // sixtieths of a second left; 0 is unlimited
  int m_boBlast = 0;
  EPSELeafBlowingPower m_ePower = EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT;
};

class CLeafManager {
 public:
  enum { MAX_SPHERES = 20, PILES_PER_TYPE = 3, PILE_TYPES = 3 };

  CLeafManager();
  /// Forgets every sphere and every pile effect (nothing is deleted: the level owns them).
  void GlobalShutdownAtLevelEnd();
  /// Registers the sphere in the next slot, unless it is registered already or every slot is taken.
  void AddCheckSphere(CLeafCheckSphere* i_pxSphere);
  /// Unregisters the sphere; the last one moves into its slot.
  void RemoveCheckSphere(CLeafCheckSphere* i_pxSphere);
  /// Ages the timed spheres by the frame: an ended one is removed with its radius reset to 0, a
  /// running one grows by its speed.
  void Update();
  /// The node leads its type's pool, and two copies of it fill the other places (their former
  /// effects deleted); all three are disabled and hidden. A type outside 1..3 serves no pool.
  void CreateLeafPilePool(CFallingLeaves* i_pxNode);
  /// The type's effect with the fewest active leaves (a free one unless a held one has strictly fewer),
  /// taken from any prop holding it and moved onto the node; the prop's pointer is the effect's
  /// ptrToMe. Null for a type without effects or outside 1..3.
  CFallingLeaves* AssignLeafPile(EPSELeafPileType i_eType, CFWorldNode* i_pxNode, CFWorldNode** i_ptrToLeafPile,
                                 float i_fRadius);

  int m_nNumSpheres;
  CLeafCheckSphere* m_apxCheckSpheres[MAX_SPHERES];
  CFallingLeaves* m_apxLeafPiles[PILE_TYPES][PILES_PER_TYPE];
};
