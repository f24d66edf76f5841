// The splash screen node: its record, its splash client and its drawing.
#include "frRuntime/CFWorldNodeSplashScreen.h"

#include "bDisplay/splash.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFMode_World.h"
#include "NodeRecordReader.h"

// Draws a splash picture in the background pass, with the node acting as its own resource client.
// ParseNode names the splash and its deploy location, RegisterResourceClients hands the node
// itself to the handler with that location, and Render_Background draws whatever splashPtr then
// holds. The name therefore has to be set before registration.
CFWorldNodeSplashScreen::CFWorldNodeSplashScreen()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_BACKGROUND, EFWORLDNODESUBTYPE_SPLASHSCREEN),
      CFSplashResource(0, "dummy"),
      splashDeployLocation((EFDeployLocation)0) {
  pollFlags.renderBackground = 1;
  pollFlags.visibleThisFrame = 1;
  pollFlags.testVisibility = 0;
}

CFWorldNodeSplashScreen::~CFWorldNodeSplashScreen() {
  // The handler was given this node's own address, so a node still registered is taken out before
  // its memory goes.
  if (clientFlags.registered && feResourceHandler) feResourceHandler->UnregisterClient(this);
}

void CFWorldNodeSplashScreen::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  SetClientCRC(crc);
  FNodeRecordReader in(world);
  const unsigned int splashCRC = in.Hex8();
  const int deploy = in.Int();
  // Both reads are checked before either value is used, so a cut record leaves the client named by
  // the node's own crc.
  if (!in.ok) return world->fFailParse("splash screen record cut short or of the wrong token types");
  if (deploy < 0 || deploy >= EFDEPLOYLOCATION_NOOF)
    return world->fFailParse("splash screen deploy location out of range");
  SetClientCRC(splashCRC);
  splashDeployLocation = (EFDeployLocation)deploy;
}

void CFWorldNodeSplashScreen::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                      unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  fRegisterResourceClientEx(this, worldPtr, globalPackageCRC, localPackageCRC, splashDeployLocation, 0);
}

void CFWorldNodeSplashScreen::UnregisterResourceClients() {
  if (feResourceHandler) feResourceHandler->UnregisterClient(this);
  CFWorldNode::UnregisterResourceClients();
}

void CFWorldNodeSplashScreen::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeSplashScreen* d = dynamic_cast<CFWorldNodeSplashScreen*>(destPtr);
  if (!d) return;
  // The copy shows the same picture: its client takes the source's splash name.
  d->SetClientCRC(nameCRC);
  d->splashDeployLocation = splashDeployLocation;
}

void CFWorldNodeSplashScreen::Render_Background(TFRoomViewInfo*) {
  // With no splash data behind the client yet, the background pass draws nothing.
  if (splashPtr) bdDrawSplash(splashPtr, -1, -1, 1);
}
