// The sky box: the far background as a large cube of six textured faces centred on the camera,
// optionally turning slowly about the vertical axis, and in front of everything a sun sprite with a
// full-screen glare and a chain of lens flares that follow the sun across the screen. The node is its
// own resource client: it finds its textures when its package loads.
#pragma once
#include "feCore/CFResourceClient.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

struct _TBTexture;
struct _TBVertexBuffer;

enum EFSkyBoxSide {
  EFSKYBOXSIDE_TOP = 0,
  EFSKYBOXSIDE_BOTTOM = 1,
  EFSKYBOXSIDE_LEFT = 2,
  EFSKYBOXSIDE_RIGHT = 3,
  EFSKYBOXSIDE_FRONT = 4,
  EFSKYBOXSIDE_BACK = 5,
  EFSKYBOXSIDE_NOOF = 6,
};

/// Half the size of the box, world units.
#define SKYBOX_SCALE 1000.0f

union TFSkyboxFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int autoBearing : 1;  // the bearing follows the camera's position about the node
    unsigned int glare : 1;
    unsigned int lensFlare : 1;
    unsigned int sun : 1;  // most significant
  };
};

/// One lens flare: half size in pixels, its place on the line from the screen centre through the sun
/// (1 at the sun, 0 at the centre, negative beyond it), its cell of the 2 x 2 sheet and its colour.
struct _TFSkyboxLensFlare {
  float size;
  float distanceFromSun;
  char spriteIndex;
  char r, g, b;
};

/// The built-in chain of seven flares.
extern _TFSkyboxLensFlare fSkyboxLensFlares[7];

class CFWorldNodeSkyBox : public CFWorldNodeAdvanced, public CFResourceClient {
 public:
  CFWorldNodeSkyBox();
  ~CFWorldNodeSkyBox() override;
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void Render_Background(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  /// A factor on the strength of the glare and the flares.
  virtual float GetSunVisibilityFactor() { return 1.0f; }

  /// The box turned about y by its rotation time at the world's running time, moved to the camera.
  void BoxMatrix(float m[4][4], const float cameraPos[3]) const;

  EFDeployLocation skyboxDeployLocation;
  _TBVertexBuffer* skyVB;
  TFSkyboxFlags skyboxFlags;
  float sunBearing;
  float sunElevation;
  TFColour glareColour;
  float sunSize;
  float vMin, vMax;
  float rotationTime;  // seconds per turn; 0 = none
  TFColour colour;
  unsigned int textureCRCs[EFSKYBOXSIDE_NOOF];
  _TBTexture* texturePtrs[EFSKYBOXSIDE_NOOF];
  unsigned int sunCRC;
  unsigned int lensFlareCRC;
  _TBTexture* lensFlareTexture;
  _TBTexture* sunTexture;
  _TFSkyboxLensFlare* lensFlareInfo;
  int noofLensFlares;

 private:
  void BuildBox();
};
