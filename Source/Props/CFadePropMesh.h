// A prop's alpha fader: the actor alpha (script fades and the entity class's alpha) and the camera
// alpha (the prop fades out while it blocks the camera's view, or by its distance to the camera, and
// comes back on its own half a second after the last request). The drawn alpha combines the two, and
// the camera fade never takes a prop below 0.15.
#pragma once

enum EActorAlphaFadeState {
  EACTORALPHAFADESTATE_IDLE = 0,
  EACTORALPHAFADESTATE_FADING = 1,
  EACTORALPHAFADESTATE_VISIBLE = 2,
  EACTORALPHAFADESTATE_FADED = 3,
  EACTORALPHAFADESTATE_FADINGIN = 4,
  EACTORALPHAFADESTATE_FADINGOUT = 5,
  EACTORALPHAFADESTATE_NOOF = 6,
};

/// An alpha and its fade: the actor record uses IDLE and FADING, the camera record VISIBLE, FADED,
/// FADINGIN and FADINGOUT.
struct CActorAlphaData {
  float fCurrentAlpha;
  float fInitialAlpha;
  float fAlphaChange;
  float fFadeTimer;
  float fFadeTime;
  EActorAlphaFadeState eAlphaFadeState;
  int boAlphaChanging;
};

struct CCameraAlphaData {
  CActorAlphaData xAlphaDate;
  float fRestoreTimer;  // seconds until a faded prop starts to come back
};

/// The camera fade never takes the actor alpha below this.
extern const float FADE_PROP_MESH_CAMERA_FLOOR;
/// A faded prop starts to return this long after the last fade-out request that found it faded.
extern const float FADE_PROP_MESH_RESTORE_DELAY;
/// The bytes of the fader's snapshot record (16 values).
#define FADE_PROP_MESH_RECORD_SIZE 64

class CFadePropMesh {
 public:
  CFadePropMesh();
  /// The camera record VISIBLE at 1, the actor alpha at the value and IDLE, and the fader live.
  void Init(float i_fInitialActorAlpha);
  /// The actor fade, then the camera fade.
  void Update();
  void UpdateActorAlphaFade();
  void FadeActorAlpha(float i_fTargetAlpha, float i_fFadeTime);
  /// A fade to the current alpha plus the amount, kept within [0, 1].
  void AlterActorAlphaByAmount(float i_fAmount, float i_fFadeTime);
  /// The alpha to draw with: the actor alpha brought down by the camera alpha, never below 0.15 by it.
  float GetCalculatedActorAlpha() const;
  void FadeCameraAlpha(int boFadeOut, float i_fFadeTime);
  void UpdateCameraAlphaFade();
  /// Writes the fader's record (16 four-byte values) at the snapshot cursor; returns 1.
  int UserFunction1(void* i_pParms);
  /// Reads it back after zeroing both alpha records; returns 1.
  int UserFunction2(void* i_pParms);

  CActorAlphaData m_xActorAlphaData;
  CCameraAlphaData m_xCameraAlphaData;
  int m_boInitialised;
};
