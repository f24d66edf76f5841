// The electric arc: each frame a bundle of crackling tendrils from the node either to an end point or,
// without one, fanned out in a cone about the node's forward axis, with a spark sprite at each end.
// The end point is set by code (SetEndPoint), taken from the tuning's attachedTo node, or, for an arc
// with a sphere of influence, found each frame among the level's conductors (reference points and
// other arcs). An arc with a conduct weight is itself a conductor: it joins the conductor manager's
// list of electric effects at fix-up, which is why it is also a list entry. The tendrils are drawn
// from a seed taken in Update, so every render of one frame draws the same shape and leaves the shared
// random generator where it was.
#pragma once
#include "Game/GameNode.h"
#include "Game/Util_CList.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECElectricEffect;
class CFTransform;

/// The most points a tendril has: the per-tendril work arrays hold this many.
#define ELECTRIC_EFFECT_MAX_TENDRIL_POINTS 32

class CFxElectric : public TGameNode<CFWorldNodeEffect>, public Util_CListEntry {
 public:
  CFxElectric();
  /// Releases the end point; the list entry leaves the conductor manager's list.
  ~CFxElectric() override;
  /// First pass: the position the bounds start from, the foreground priority, the conductor list
  /// (with a conduct weight) and the attachedTo node as end point.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The effect's update, then a new seed and, with a sphere of influence, the nearest conductor.
  void Update() override;
  /// The box of the arc (to its end point, or the cone's reach) in the node's space.
  int CalculateBounds() override;
  /// The intensity (a pointer to one float, null for 0) scales the free tendrils' length, within 0..1.
  int UserFunction4(void* i_pxParms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The bounds again once the node or its end point has moved, then the advanced node's test.
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  /// Ends the arc on the transform (null: the attachedTo node when it is enabled, else none), holding
  /// one hard reference on it. The current end point again changes nothing, not even the y offset.
  void SetEndPoint(CFTransform* i_pxEndPoint, float i_fYOffset);

  CECElectricEffect* Tuning() const;
  /// The tendril's point count the arc draws with: the tuning's, brought into 2..32.
  int TendrilPoints() const;

  float m_fTendrilLengthModifier;
  unsigned int m_unRandomSeed;
  TBVector m_vPrevPos;
  TBVector m_vPrevEnd;
  CFTransform* m_pxEndPoint;
  float m_fEndYOffset;

 protected:
  /// For the ladder: the class name it is made under.
  explicit CFxElectric(const char* className);
  /// The arc's part of Update (after the effect's): the seed, and with i_boRetarget and a sphere of
  /// influence the nearest conductor. Returns 0 when the effect's update deleted the node.
  int UpdateArc(int i_boRetarget);
  /// The world whose shared vertex buffer the arc draws into: the game's current level, else the
  /// node's own world.
  CFMode_World* DrawWorld() const;
};
