// The graphics-pipeline state that the actor library owns beside the display: the texture-stage
// manager, the colour channels, the frame-write stage, texture projectors, and the camera and light
// hooks of the view. The display calls these; the actor library provides them.
#pragma once
#include "bKernel/bTypes.h"
#include "sdk/gx.h"

/// A texture projector of the actor library: told every new object matrix.
class TBTextureProjector {
 public:
  virtual ~TBTextureProjector() {}
  virtual void SetRecievingGeometryMatrix(const float matrix[4][4]) = 0;
};

#define BMAX_ACTIVE_PROJECTORS 8
extern TBTextureProjector* bActiveProjector[BMAX_ACTIVE_PROJECTORS];

/// Colour channels in use; with 2 or more every draw sends each vertex colour twice.
extern s32 bColourChannels;
/// The channel texture stages are ordered with unless a caller names another.
extern GXChannelID bMainColourChannel;

/// Records the basic stage count, appends the global-alpha and frame-write stages in force, and sets
/// the graphics processor's stage count. Mode 0 touches no enable; 1 disables the enables from the
/// basic count up; 2 re-enables them first.
void bSetNumberOfActiveStages(int stages, int mode);
/// Re-applies the colour channels from the lighting render state; sets bColourChannels and
/// bMainColourChannel.
void bUpdateColourChannelStatus();
/// Adds a stage at stage that realises a partial frame-write mask; returns the next free stage.
int bSetFrameWriteStage(int stage);
/// The actor library's camera: sets the view and returns non-zero when it has a current camera.
int bUpdateViewFromCamera();
/// Recomputes every light for the current view.
void bUpdateAllLights();
/// Prepares the shader selection (display start).
void bInitShaderSelector();
