// Light nodes. A light is a placed dynamic light (directional, point or spot): when the world manages
// lights it owns one light source of the world's lighting context and keeps it current, answers
// whether a position lies in its area of effect, and records up to four neighbouring rooms it shines
// into through portals. The world's light selection calls SetLightParms for each lit node.
//
// A light matrix is a baked grid of light colours ("LTMX") over a box in the node's local space. It
// is the light matrix of its room (or, outside rooms, of its sector), and is sampled by trilinear
// interpolation for the ambient light at a position.
#pragma once
#include "bActor/actorLight.h"
#include "feCore/CFResourceClient.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFLightsource;
struct _TBLightMatrix;

/// The rooms beyond its own that a light can record.
#define FLIGHT_MAX_AFFECTED_ROOMS 4

/// What a light made at run time is built from.
struct _TLightParams {
  unsigned char r, g, b, fade;
  EBLightsourceTypes lightType;
  float attenuation;
  float coneAngleRadians;
  float minRange, maxRange;
  unsigned int areaOfEffectCRC;
  float direction[4];
  CFWorldSector* sector;
  unsigned int lightFlags;  // from the top bit: update, specular, enabled
};

class CFWorldNodeLight : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeLight();
  /// Leaves the world's global rig and releases the light source.
  ~CFWorldNodeLight() override;

  /// The advanced record, then the light's: colour, type and its parameters; the bounds follow from
  /// them, and a world that manages lights gives the node its light source.
  void ParseNode(CFMode_World* world) override;
  /// Pass 0 finds the area of effect; pass 1 sets the light source and the affected rooms.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;

  // --- Virtual operations of the light, in slot order ---
  /// Sets the source's parameters for lighting the target (null: none in particular), at a brightness
  /// fade of 256ths; 1 when set, 0 when the light does not reach or there is no source.
  virtual int SetLightParms(CFLightsource* lightPtr, CFTransform* targetTransform, float cheatDistance, int fade);
  /// 1 when the position lies inside the area of effect, or when there is none.
  virtual int TestAreaOfEffect(float* worldPosition);

  /// Stores the colour and passes it to the light source.
  void SetColour(int vR, int vG, int vB);
  /// Rebuilds the list of neighbouring rooms the light reaches through its room's portals.
  void CalculateAffectedRooms();

  unsigned char lightFlags;
  unsigned char r, g, b;
  unsigned char noofRooms;
  unsigned char fade;
  unsigned char inRig, inDesiredRig;
  float ooLuminance;
  CFLightsource* light;
  EBLightsourceTypes lightType;
  float attenuation;
  float coneAngleRadians;
  CFWorldNodeRoom* affectedRooms[FLIGHT_MAX_AFFECTED_ROOMS];
  float minRange, maxRange;
  unsigned int areaOfEffectCRC;
  CFWorldNode* areaOfEffect;
  float direction[4];

 private:
  /// ooLuminance from the colour.
  void fSetLuminance();
  /// A light source of the world's lighting context for this node; null when it manages no lights.
  void fAddLightSource(CFMode_World* world, int dontTurnOnNow);
};

class CFWorldNodeLightMatrix : public CFWorldNode, public CFResourceClient {
 public:
  CFWorldNodeLightMatrix();
  ~CFWorldNodeLightMatrix() override;

  /// The common record, then the deploy location and the box; the node becomes its room's (or
  /// sector's) light matrix.
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  /// Finds the grid; 1 when found.
  int Load(_TBPackageIndex* pakIndex) override;
  void Unload() override;

  /// The colour at a world position, channels 0..255: 1 inside the box; 0 outside (the nearest face's
  /// colour) and 0 with mid-grey 127 without a grid.
  int GetLightValue(float* worldPosition, int& vR, int& vG, int& vB);
  /// The same into a colour's red, green and blue; on 0 the colour is left as it was.
  int GetLightValue(float* worldPosition, TFColour* colour);

  EFDeployLocation lightMatrixDeployLocation;
  _TBLightMatrix* lightMatrix;
  float xMin, yMin, zMin, xMax, yMax, zMax;
};
