// The trail a swinging object leaves: a ribbon between two nodes of a prop's animated actor (an inner
// and an outer point, such as the two ends of a blade). The newest pair follows the two points every
// frame; at a fixed interval it is frozen and a new one started, so the ribbon sweeps out the swing and
// fades along its length. It lives in world space, or in the prop's own space and moves with it.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECSwipeEffect;
class CFAnimatingActorResource;
struct _TFNodeInstancePtr;
struct _TBTexture;

class CSwipeEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  struct SNodeInfo {
    _TFNodeInstancePtr* pNodeInstance;
    float offset[4];  // a point in the node's space, w = 1
    int applyOffset;  // the offset is not (0, 0, 0)
  };

  /// The recorded ribbon: a ring of point pairs, the newest at m_start, older ones at rising indices.
  class CTrail {
   public:
    struct SNode {
      float point[2][4];  // inner, outer
      float intensity;
    };
    CTrail();
    virtual ~CTrail();
    void Create(int maxLength, const TFColour& colour);
    void Destroy();
    void Reset();
    /// Without addNew the newest pair follows p0, p1; with it a new pair is pushed (after an
    /// interpolated one when asked and there is a previous pair).
    void Add(const float* p0, const float* p1, int addNew, int i_boInterpolate);
    void Render(int i_boInnerAlphaZero, float i_fVTile, float i_fOffsetT);

    SNode* m_node;
    int m_maxLength;
    int m_length;  // at most m_maxLength - 1
    int m_start;
    TFColour m_colour;
    _TBTexture* m_pTexture;
    int m_numVertsNeeded;
    SNode* m_prevNode;

   private:
    void Push(const float* p0, const float* p1);
  };

  CSwipeEffect();
  ~CSwipeEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override;
  void Update() override;
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  SNodeInfo m_nodeInfo[2];  // inner, outer
  float m_fShutdownTimer;
  CTrail m_trail;
  CFAnimatingActorResource* m_pActorResource;
  float m_addTrailNodeTimer60ths;
  int m_boAddNewNode;
  CECSwipeEffect* m_pEntityInfo;

  static TBRenderStateBlock ms_RenderStateBlock_Punch;

 private:
  const CECSwipeEffect* Tuning() const;
  bool Measure(int entry, float* point) const;
};
