// Falling leaves: up to a few hundred small bent quads that flutter down inside a zone (a trigger box,
// or a vertical cylinder given by a trigger beam), settle on its floor and lie flat, and leaves that
// are kicked up and blown about by the leaf manager's check spheres (the player, blasts, wind-cone
// projectiles, twisters). Every leaf is integrated in the node's local space with drag along and
// across the leaf, gravity and a lift torque. Distant nodes update only a slice of their leaves a
// frame, each integrating the frames it skipped.
//
// A node with a leaf-pile type leads the leaf manager's pool of that type: the pool's effects are
// moved onto leaf-pile props as the player nears them, and a blow stronger than the pile's defence
// destroys the pile and bursts its leaves into the air.
#pragma once
#include "CLeafManager.h"
#include "Game/GameNode.h"
#include "Game/Util_CBox.h"
#include "bDisplay/primitive.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_FallingLeavesEffect.h"

class CFallingLeaves : public TGameNode<CFWorldNodeEffect> {
 public:
  /// One leaf; velocities are in local units per sixtieth of a second.
  struct Leaf {
    TBVector m_vVel;
    TBQuaternion m_qOrientation;
    TBVector m_qAngVel;
    TBMatrix m_mLocalMatrix;  // rotation, and the local position in row 3
    unsigned int m_xCol;      // 0xRRGGBBAA
    unsigned short m_nFrameNumber;
    unsigned short m_boLiveForever : 1;  // a falling leaf; kicked-up leaves die
    unsigned short m_boMultiple : 1;     // drawn several times
    unsigned short m_boOnFloor : 1;
    unsigned short m_boStatic : 1;  // on the floor and flat: no longer simulated
  };
  /// The extra drawn copies of a falling leaf: offsets from the leaf and colours (r, g, b).
  struct LeafExtra {
    float m_qAngVel[4][4];
    unsigned char m_anCol[4][4];
  };

  enum { MAX_COPIES = 5, SCRATCH_BYTES = 16 * 1024 };

  CFallingLeaves();
  ~CFallingLeaves() override;
  /// The effect's fix-up, then the set-up on the last pass.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  void InitLeaf(Leaf* i_pxLeaf, int i_boRespawing);
  void ResetLeaf(Leaf* i_pxLeaf);
  /// Brings up to i_nNum kicked-up leaves into play at i_vLocalPos; a pile effect whose pile defends
  /// less than i_ePower destroys the pile and bursts its leaves instead.
  void KickupLeaves(const float* i_vVel, float i_fVelMul, const float* i_vLocalPos, int i_nNum, float i_fRandRadius,
                    float i_fVelYBase, float i_fVelYRand, float i_fVelXZRand, int i_boFlatten,
                    EPSELeafBlowingPower i_ePower);
  void CheckSpheres();
  void CheckCollisions(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos);
  void CheckCollisionsSingle(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos);
  void CheckCollisionsBlast(const CLeafCheckSphere* i_pxSphere, const float* i_vLocalPos);
  /// Moves a pooled pile effect onto the node: a beam of radius i_fRadius round it, every leaf gone.
  void AssignToNode(CFWorldNode* i_pxNode, float i_fRadius);
  /// The pile type of the node's class (none without one).
  EPSELeafPileType LeafPileType() const;

  float m_fSize;
  int m_anLeafColBase[4], m_anLeafColRand[4];
  Util_CBox m_xGenerationBox;
  TBMatrix m_mInverseMatrix;
  int m_nNumCollisionCylinders;
  TBVector m_avCollPos[2];
  float m_afCollRadius[2], m_afCollRadiusSquared[2];
  int m_nLastFrameNumber;
  CFWorldNode* m_pxLeafPile;
  CFWorldNode* m_pxTriggerZone;
  int m_boIsBeam;
  float m_fRadius, m_fRadiusSquared;
  float m_fLeafRadius;
  _TBPrimVertex m_axLeafVerts[4];
  TBVector m_avLeafVertXYZ[4];
  float m_fLandY, m_fKillY;
  int m_nMaxNumVerts;
  Leaf* m_axLeaves;
  LeafExtra* m_axLeavesExtra;
  unsigned char* m_anActive;
  Leaf** m_activeLeafPtrPtr;
  int m_nNumLeaves, m_nNumActive, m_nNumStatic;
  float m_fFractionToUpdate, m_fFraction;

  // Set up from the class: the sound values of its counts and flags for this node.
  int m_nNumFalling, m_nNumKickedUp, m_nCopies, m_nNumFrames;
  int m_boLandLeavesOnFloor, m_boKeepLeavesInZone, m_boRespawnOrKillImmediately;
  /// The working block used instead of the locked cache when a node's lists do not fit in it.
  unsigned char* m_pxScratch;

 private:
  const CECFallingLeavesEffect* Tuning() const;
  /// The block holding the active-leaf list or the active flags during an update or a draw.
  unsigned char* Scratch() const;
  int IndexOf(const Leaf* l) const { return (int)(l - m_axLeaves); }
  /// x and z lie outside the zone (the box, or the beam's radius).
  int OutsideZone(const float* p) const;
  void RandomStart(float* o_vPos) const;
  void Colour(unsigned char* o_rgb) const;
  void Flatten(Leaf* l) const;
  void Deactivate(Leaf* l);
  void Unstatic(Leaf* l);
  void Widen(const float* p);
  /// The velocity blows the leaf (or one of its copies) at distance squared d2 inside R.
  void Blow(Leaf* l, const CLeafCheckSphere* s, const float* localVel, float w);
};
