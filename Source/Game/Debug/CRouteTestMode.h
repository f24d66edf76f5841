// A debugging mode that plans one route over a loaded world's navigation meshes and logs its points:
// pushed with "mode=CRouteTestMode" beside "world=...", it waits for the world to finish loading, then
// plans from "routefrom" to "routeto" (three comma-separated numbers each) over the finder of the mesh
// named by "routemesh", and writes the route to the debug log.
#pragma once
#include "feCore/CFMode.h"

class CRouteTestMode : public CFMode {
 public:
  CRouteTestMode();
  void Pushed(void* context) override;
  void Update() override;

 private:
  bool done;
};

void RegisterRouteTestMode();
