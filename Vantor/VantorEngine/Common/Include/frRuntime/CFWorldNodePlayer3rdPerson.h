// The third-person player node: a character that walks and runs with an animation tree (idle, walk and
// run blended by the stick), steered by the stick or relative to the camera, jumping on channel 7.
#pragma once
#include "frRuntime/CFWorldNodeSimulationObject.h"

struct _TBAnimTreeNode;

/// The blend targets of the idle, walk and run animations for a speed s (0 to 1) of the stick.
void frPlayer3rdPersonBlends(float s, float* idle, float* walk, float* run);

class CFWorldNodePlayer3rdPerson : public CFWorldNodeSimulationObject {
 public:
  /// A character from the start: bouncing prevented, moving platforms followed, vertical input left
  /// to the body.
  CFWorldNodePlayer3rdPerson();
  ~CFWorldNodePlayer3rdPerson() override;
  void Update() override;
  /// The prop's actor, watched so that the animation tree is built when its animations arrive.
  CFActorResource* CreateActorResource(unsigned int pakCRC, char* actorName) override;

  _TBAnimTreeNode *move, *idle, *walk, *run;
  _TFResourceClientCallback* actorResCallback;

 private:
  static void fActorCallback(EFResourceClientReason reason, CFResourceClient* client, CFResourceClient* other,
                             void* context);
};
