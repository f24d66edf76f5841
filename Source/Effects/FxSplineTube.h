// The spline tube: a textured tube along a chain of splines, built only as a window of sections from
// the camera's nearest point forwards. Sections the camera has passed are rebuilt at the far end, so
// the tube seems endless. Two texture layers spin around and scroll along it, a few wisps (narrow
// ribbons on its surface) start at the far end and grow towards the camera, the whole tube fades in
// and out on script command, and it is opaque next to the camera and clear at the window's far end.
// Drawn in the foreground pass, never culled; it works only inside a level with an active camera.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECSplineTubeEffect;
class CSplineBase;
class CFxSplineTube;

/// One section of the tube: the ring of vertices at its far end joined to the previous section's.
class CFxSplineTubeSection {
 public:
  CFxSplineTubeSection();
  void Init(int i_nNumSegments, float i_fLength, float i_fPrevDist, CSplineBase* i_pxSpline,
            CFxSplineTube* i_pxTubeEffect, CFxSplineTubeSection* i_pxPrevSection);
  /// Places the section one length on from the previous distance (on along the chain past its spline's
  /// end) and writes its vertices into the tube's locked buffer.
  void InitVerts(int i_nNumSegments, float i_fLength, float i_fPrevDist, CSplineBase* i_pxSpline,
                 CFxSplineTube* i_pxTubeEffect, CFxSplineTubeSection* i_pxPrevSection);
  void InitVertsOneBuffer(int i_nNumSegments, float i_fLength, CFxSplineTube* i_pxTubeEffect,
                          CFxSplineTubeSection* i_pxPrevSection, float* i_vRadiusMultiplier, unsigned int* i_pxColour,
                          float i_mTransform[4][4]);
  /// The distance fade of the section's near and far rings, less the tube's fade.
  void UpdateVertAlpha(float i_fCameraDist, float i_fLength, float i_fMaxAlphaDist, int i_nNumSegments,
                       int i_nNumSections, float i_fAlphaT, _TBPrimVertex* i_pxVerts);
  /// The alpha (0..127) of a ring d ahead of the camera.
  static int RingAlpha(float d, float i_fLength, float i_fMaxAlphaDist, int i_nNumSections, float i_fAlphaT);

  float m_fSplineDist;
  float m_fTotalDist;
  CSplineBase* m_pxSpline;
  float m_vCentre[4];
  float m_vSplineTangent[4];
  int m_nFirstVertIndex;
};

/// A narrow ribbon lying on the tube's surface, built step by step as the camera comes nearer.
class CFxSplineWisp {
 public:
  CFxSplineWisp();
  ~CFxSplineWisp();
  void Init(int i_nMaxNumSections);
  void FirstInitVerts();
  void Start(int i_nNumSections, float i_fSectionLength, float i_fSplineDist, float i_fStartTotalDist,
             float* i_vStartPos, CSplineBase* i_pxSpline);
  void InitVerts(int i_nNumSections, float i_fSectionLength, float i_fRadius);
  void InitVertsOneBuffer(int i_nNumSections, float i_fSectionLength, float i_fRadius);

  float m_fStartTotalDist, m_fEndTotalDist;
  int m_nNumSections;
  int m_boVisible;
  float m_vPrevPos[4], m_vPrevDir[4];
  float m_fSplineDist, m_fTotalDist;
  int m_nSection;
  float m_fPrevAng;
  CSplineBase* m_pxSpline;
  float m_fRestartDist;
  float m_fPhase;
  _TBVertexBuffer* m_pxVertexBuffer;

  static float s_fLastStartAng;
};

class CFxSplineTube : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxSplineTube();
  /// Frees the sections, the ring of unit points, the wisps and the buffer.
  ~CFxSplineTube() override;
  /// Last pass: the sections, wisps and buffer, built from the start of the spline.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Tracks the camera along the chain, recycles the passed sections, fades and grows the wisps.
  void Update() override;
  /// Writes the save record.
  int UserFunction1(void* parms) override;
  /// Reads the save record back and rebuilds the window at its first section.
  int UserFunction2(void* parms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Moves the tube's visibility to i_fAlphaT over the time (at once for a time of 0 or less).
  void SetFade(float i_fAlphaT, float i_fFadeTimeSeconds);
  void RenderWisps();

  const CECSplineTubeEffect* Tuning() const;
  /// The texture layer i draws with: NULL for a layer switched off or an entry without a texture
  /// (layer 0 is then drawn untextured, layer 1 not at all).
  _TBTexture* LayerTexture(int i) const;
  /// The tube could not be set up (no spline, no sections, no buffer): it neither moves nor draws.
  int IsInert() const { return m_axSections == nullptr; }
  /// Whether the spline hands over to a successor at its end, and that successor.
  static int IsContinued(const CSplineBase* i_pxSpline);
  static CSplineBase* NextSpline(CSplineBase* i_pxSpline);
  /// The spline evaluated about i_fStep beyond the point at distance i_fPrevDist.
  static void Evaluate(CSplineBase* i_pxSpline, float i_fStep, float i_fPrevDist, float* o_vPoint);
  /// The level's active camera position; false while there is no level camera.
  static bool CameraPosition(float* o_vPos);

  int m_nFirstSection;
  int m_nNumSections;
  int m_nNumSegments;
  CSplineBase* m_pxSpline;
  int m_boFirstUpdate;
  float m_afTextureSpin[2], m_afTextureSpinSpeed[2], m_afTextureScroll[2], m_afTextureScrollSpeed[2];
  float m_fWispTextureScrollSpeed, m_fWispTextureScroll;
  CHomerLinear m_xAlphaT;
  int m_anTextureIndex[2];
  float m_fCameraOffset;
  float m_fCameraT;
  float m_fCameraDist;
  _TBVertexBuffer* m_pxVertexBuffer;
  _TBPrimVertex* m_pxVerts;
  CFxSplineTubeSection* m_axSections;
  float (*m_avVertexPositions)[4];
  CFxSplineWisp* m_axWisps;
  int m_nNumWisps, m_nNumWispsVisible;

 private:
  /// Builds sections 0 .. N-1 in order, the first from the spline distance given, into the locked buffer.
  void BuildAllSections(float i_fFirstPrevDist);
  /// Every wisp ends at the camera, hidden, with a new restart distance beyond it.
  void ResetWisps();
  /// The camera's parameter and distance along the chain; false when it moved onto a spline that no
  /// section lies on.
  bool TrackCamera(const float* i_vCameraPos);
  CFMode_World* m_pxWorld;
};
