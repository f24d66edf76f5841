// The prop node: the world node that puts a mesh into the world. It holds an actor with up to five
// levels of detail, an optional lightmap actor drawn over the mesh in a second solid pass, an optional
// animation resource with a default animation, an optional collision mesh, an optional stencil-shadow
// actor and an optional private lighting rig. It draws in the midground pass (solid and colour-key),
// the foreground pass (alpha) and, when it casts a stencil shadow, the extra pass. It is the base of
// the simulation-object node and of every game prop.
#pragma once
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFActorResource;
class CFAnimationResource;
class CFResource;
struct TFLightingRig;

/// The prop's flag word (flag n at 0x80000000 >> n).
union TFPropFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 23;
    unsigned int defaultAnimOfType : 1;      // 8: the default animation CRC names an animation type
    unsigned int overrideAmbientLight : 1;   // 7
    unsigned int overrideWorldLighting : 1;  // 6: lit by the node's own rig
    unsigned int allowAnimSharing : 1;       // 5
    unsigned int mergedCollision : 1;        // 4: the collision mesh is merged into a parent's
    unsigned int castStencilShadow : 1;      // 3
    unsigned int isDynamicLit : 1;           // 2
    unsigned int useAnimTree : 1;            // 1
    unsigned int actorChanged : 1;           // 0: 0x80000000, bounds must be taken from the actor again
  };
};
static_assert(sizeof(TFPropFlags) == 4, "a flag word is 32 bits");

#define FPROPFLAG_ACTORCHANGED FFLAGBIT(0)
#define FPROPFLAG_ALLOWANIMSHARING FFLAGBIT(5)

class CFWorldNodeProp : public CFWorldNodeAdvanced {
 public:
  /// An advanced node of the type (sub-type 0) that updates and draws in the midground and foreground
  /// passes; animation sharing allowed, three lights for a private rig, no resources.
  explicit CFWorldNodeProp(EFWorldNodeType nodeType = EFWORLDNODETYPE_PROP);
  /// Releases the actor, animation, lightmap-actor, collision and shadow resources and frees the rig.
  ~CFWorldNodeProp() override;

  /// The advanced node's record, then the prop's: levels of detail, animation, shadow, lighting and
  /// collision. A record that is cut short, or whose level count is out of range, fails the parse.
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  /// Updates the actors and queues them (and the shadow actor) for preparation.
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// Takes the node's actors and shadow actor off the world's preparation list, then deletes the node.
  void Delete() override;
  void ShowNode(int isVisible) override;
  /// The bounds from the actor's instance; 0 while there is no actor or it is not loaded.
  int CalculateBounds() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The stencil shadow: the shadow actor once per light of the rig.
  void Render_Extra(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  // --- Virtual operations of the prop, in slot order ---
  /// The mesh actor: plain without an animation queue, else animating (or driven by an animation
  /// tree with useAnimTree).
  virtual CFActorResource* CreateActorResource(unsigned int pakCRC, char* actorName);
  virtual CFResource* CreateCollisionResource(unsigned int pakCRC, char* collisionName);
  virtual CFActorResource* CreateShadowResource(unsigned int pakCRC, unsigned int shadowActorCRC);

  TFPropFlags propFlags;
  unsigned int defaultAnimCRC;
  unsigned int animResourceCRC;
  unsigned int shadowResourceCRC;
  signed char animQueueLength;
  signed char maxLights;
  TFLightingRig* lightingRig;
  CFActorResource* actorResource;
  CFAnimationResource* animationResource;
  CFResource* collisionResource;
  CFActorResource* shadowResource;
  unsigned char actorDeployLocation;
  unsigned char animDeployLocation;
  unsigned char collisionDeployLocation;
  unsigned char shadowDeployLocation;
  CFActorResource* lmActorResource;

 private:
  /// The lighting of one pass: the rig (the node's own or the world's) and the ambient colour.
  void fSetLighting(CFMode_World* world, bool gatherLights);
};

/// Sets actorChanged on the owning node when it is a prop, so that the prop takes its bounds from the
/// actor again.
void fSetPropActorChanged(CFWorldNode* ownerNode);
