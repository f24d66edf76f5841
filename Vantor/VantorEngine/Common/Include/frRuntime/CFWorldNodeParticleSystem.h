// The particle system node: an effect that owns a fixed array of particles, emits them from its
// transform at a tuned rate, moves them by its own simple physics (gravity, damping, a bouncing floor)
// or through a particle system of the simulation, and draws each live particle as a camera-facing
// textured quad. All tuning comes from its CECDefaultParticleSystem parameter block. It has a
// shut-down phase: switched off it stops emitting and finishes once its last particle has died.
#pragma once
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_DefaultActorParticleSystem.h"
#include "qexp_DefaultParticleSystem.h"
#include "qexp_DefaultTrailParticleSystem.h"
#include "frRuntime/EffectSimParticles.h"

struct _TBVertexBuffer;

/// A particle's flags (a byte, from the top bit).
#define FPARTICLEFLAG_ONSCREEN 0x80u
#define FPARTICLEFLAG_NEWPARTICLE 0x40u  // set at emission; the trail system clears it

/// One particle slot; a slot whose life is 0 or less is free.
struct _TFParticle {
  TBVector position;
  TBVector velocityPerSecond;
  float size;        // centre to each corner
  float deltaSize;   // per second
  float angle;       // the quad's turn, in whole turns
  float deltaAngle;  // per second
  float life;        // seconds left
  float startLife;
  signed char texFrame;
  signed char firstTexFrame;
  unsigned char flags;
  _TBSimParticle* simParticle;
};

/// The system's flags, from the top bit.
#define FPARTICLESYSTEMFLAG_MANUALUPDATE FFLAGBIT(0)  // the owner moves the particles
#define FPARTICLESYSTEMFLAG_SINGLECOLOUR FFLAGBIT(1)  // start and end colours are equal
#define FPARTICLESYSTEMFLAG_USINGMATERIALS FFLAGBIT(2)

class CFWorldNodeParticleSystem;
typedef void (*TFParticleCallback)(CFWorldNodeParticleSystem* system, _TFParticle* particle, void* context);

/// One texture frame's rectangle.
struct TFParticleUV {
  float uMin, vMin, uMax, vMax;
};
/// The frame layouts by frame count (1, 2, 4, 8 and 16 tile the texture row by row; the rest null).
extern const TFParticleUV* const particleUVs[17];

class CFWorldNodeParticleSystem : public CFWorldNodeEffect {
 public:
  CFWorldNodeParticleSystem();
  ~CFWorldNodeParticleSystem() override;
  /// Pass 0: particles at once, or for a dynamically allocated system while its sector's package is
  /// loaded. The tuning is checked first (values the system divides by or indexes with).
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Pass 0: withdraws the package registration, or frees the particles.
  void PreShutdown(int passNumber) override;
  /// Emission, movement, then the effect's update; nothing at all while the particles do not exist.
  void Update() override;
  /// The effect's reset; every particle vanishes.
  void Reset() override;
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Draws the system when its tuning asks for materials; nothing here.
  virtual void fRenderNormalMapped(TFRoomViewInfo*) {}
  /// The particles drawn with blending locked off.
  virtual void DebugRenderExtended();
  virtual void AllocateParticles();
  virtual void FreeParticles();

  /// A particle in the first free slot, set up at the node (autoSetup) or left for the caller; null
  /// when every slot is in use.
  _TFParticle* AddParticle(int autoSetup);
  /// The tuning block, or null when the node has none of that class.
  CECDefaultParticleSystem* Tuning() const { return dynamic_cast<CECDefaultParticleSystem*>(parmBlock.parameters); }

  static void ParticleSystemLoadUnloadCallback(EFResourceClientReason reason, CFResourceClient* client,
                                               CFResourceClient* requiredClient, void* context);
  /// Brings the values the system divides by, indexes with or sizes its arrays by into range, each
  /// change logged as a warning naming the node; the number of values changed.
  static int CheckTuning(CECDefaultParticleSystem* tuning, unsigned int nodeCrc);

  _TBSimParticleSystem* simSystem;
  unsigned int particleFlags;
  int noofParticles;
  _TFParticle* particles;
  TBVector previousPosition;
  float releaseDelay;
  TFParticleCallback floorCallback;
  void* floorCallbackContext;
  TFParticleCallback addParticleCallback;
  void* addParticleCallbackContext;
  TFParticleCallback removeParticleCallback;
  void* removeParticleCallbackContext;
  _TBVertexBuffer* vertBuffer;
  _TFResourceClientCallback loadUnloadCallback;

 protected:
  /// Sets up one particle at pos, startDistance along its direction; sweep (two angles) for an
  /// emission with constant spread, null otherwise.
  void SetUpParticle(_TFParticle* p, const float* pos, float startDistance, const float* sweep,
                     const CECDefaultParticleSystem* t);
  /// The live particles as camera-facing quads of the primitive type, their fades dimming the alpha
  /// or, with fadeOnColour, the colour (for effects that add light); the render states set unless
  /// the node has its own block or sets none.
  void DrawLiveParticles(int fadeOnColour, int primType);
  void NodePosition(float* pos) const;
  /// Called by DrawLiveParticles for each live particle it is about to write: a system may move the
  /// sprite's centre (which starts at the particle's position) and scale its extent along the sine of
  /// the particle's turn (which starts at 1). The base leaves both alone.
  virtual void ShapeSprite(int index, const _TFParticle* particle, float* centre, float* sineScale) {
    (void)index, (void)particle, (void)centre, (void)sineScale;
  }
  int registeredLoadUnload = 0;
};
