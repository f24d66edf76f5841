// The generic resource client: a resource of any registry type, found by name in the package it is
// given. Its client type is the resource type (0..20), given at construction; it is flagged as a basic
// resource, so that it is shared only with other basic resources.
#pragma once
#include "feCore/CFResourceClient.h"

struct _TBResourceInfo;
struct _TBTexture;
struct _TBActor;
struct _TBSample;
struct _TBFont;
struct _TBStringTable;
struct _TBSplash;
struct _TBSet;
struct _TBCollisionMesh;
struct _TBAudioStream;
struct _TBLipSync;
struct _TBSoundBank;
struct _TBSoundPatch;
struct _TBLightMatrix;
struct _TBSimulationData;

class CFResource : public CFResourceClient {
 public:
  CFResource(unsigned int pakNameCRC, const char* resourceName, EFResourceClientType vClientType);
  CFResource(unsigned int pakNameCRC, unsigned int resourceCRC, EFResourceClientType vClientType);
  ~CFResource() override;
  /// Finds the resource of its own type and name in that package only; 0 when absent (nothing is
  /// printed) or when the client type is not a resource type.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  /// A copy of the same client type (a new one when dest is NULL).
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  /// The resource, NULL while unloaded; read through the member of its kind.
  union {
    _TBResourceInfo* resourcePtr;
    _TBTexture* texturePtr;
    _TBActor* actorPtr;
    _TBSample* samplePtr;
    _TBFont* fontPtr;
    _TBStringTable* stringTablePtr;
    _TBSplash* splashPtr;
    _TBSet* setPtr;
    _TBCollisionMesh* collisionMeshPtr;
    _TBAudioStream* audioStreamPtr;
    _TBLipSync* lipSyncPtr;
    _TBSoundBank* soundBankPtr;
    _TBSoundPatch* soundPatchPtr;
    _TBLightMatrix* lightMatrixPtr;
    _TBSimulationData* simulationDataPtr;
  };
};
