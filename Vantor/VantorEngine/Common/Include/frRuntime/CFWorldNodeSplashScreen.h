// A full-screen still picture (a loading or title screen) drawn in the background pass. The node is
// its own splash client: it loads the picture its record names.
#pragma once
#include "feCore/CFSplashResource.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFWorldNodeSplashScreen : public CFWorldNodeAdvanced, public CFSplashResource {
 public:
  CFWorldNodeSplashScreen();
  ~CFWorldNodeSplashScreen() override;
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void Render_Background(TFRoomViewInfo* roomView) override;

  EFDeployLocation splashDeployLocation;
};
