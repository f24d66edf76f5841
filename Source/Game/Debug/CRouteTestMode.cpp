// A debugging mode that plans a route over the loaded world's navigation meshes and logs it.
#include "CRouteTestMode.h"

#include <stdio.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/crc.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFModeTypes.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "frRuntime/CFWorldNodeNavMesh.h"

namespace {

CFFactoryClass* ClassFactory_CRouteTestMode() { return new ("File", 0, (unsigned short)0x1001) CRouteTestMode(); }

/// Reads "x,y,z" from the variable; false (with a log line) when it is missing or malformed.
bool ReadPoint(const char* name, float* p) {
  const char* text = feGetVarString(name, name, "");
  char tail = 0;
  // The extra %c catches trailing text: "1,2,3" converts 3 items and passes, "1,2,3x" converts 4
  // and "1,2" only 2, so both are refused.
  if (sscanf(text, "%f,%f,%f%c", &p[0], &p[1], &p[2], &tail) == 3) return true;
  bkPrintf("CRouteTestMode: '%s' must be three numbers x,y,z, not '%s'\n", name, text);
  return false;
}

}  // namespace

CRouteTestMode::CRouteTestMode() : CFMode("CRouteTestMode"), done(false) {}

void CRouteTestMode::Pushed(void*) { SetPollFlags(FMODESTACKFOCUS_ALL, FMODESTACKFOCUS_ALL); }

// Polls on each update until the world has left its loading states, then makes a single attempt.
void CRouteTestMode::Update() {
  if (done) return;
  CFMode_World* world = static_cast<CFMode_World*>(feModeStack->FindEntry("CFMode_World", 0));
  if (!world || world->parseStatus == EFPARSESTATUS_PARSING || world->parseStatus == EFPARSESTATUS_LOADINGPACKAGE ||
      world->parseStatus == EFPARSESTATUS_NOTPARSED)
    return;
  // Set before any of the exits below, so a failure is logged once and not again on every update.
  done = true;
  if (world->parseStatus != EFPARSESTATUS_SUCCESS) {
    bkPrintf("CRouteTestMode: the world did not load; no route\n");
    return;
  }
  float from[3], to[3];
  // The second point is not read when the first is bad, so only the first error is logged.
  if (!ReadPoint("routefrom", from) || !ReadPoint("routeto", to)) return;
  const char* meshName = feGetVarString("routemesh", "routemesh", "");
  CFWorldNode* node = world->FindNodeByCrc(bkStringLwrCRC(meshName, 0), nullptr, 1);
  // The cast gives null both for a name that was not found and for a node of another type, so one
  // test and one message cover these cases and a mesh without a finder.
  CFWorldNodeNavMesh* mesh = dynamic_cast<CFWorldNodeNavMesh*>(node);
  if (!mesh || !mesh->assignedRouteFinder) {
    bkPrintf("CRouteTestMode: no navigation mesh '%s' in the world\n", meshName);
    return;
  }
  _CFNavMeshRouteFinder* finder = mesh->assignedRouteFinder;
  // Reset hands the finder its two end points and must come before the search; the route is only
  // fetched from the same finder after a result of 1.
  finder->Reset(from, to, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const int found = CFWorldNodeNavMesh::SearchRoute(finder, -1);
  if (found != 1) {
    bkPrintf("CRouteTestMode: no route from (%g, %g, %g) to (%g, %g, %g) (search gave %d)\n", from[0], from[1],
             from[2], to[0], to[1], to[2], found);
    return;
  }
  _TFNavMeshRoute* route = finder->InitRoute(0);
  if (!route) {
    bkPrintf("CRouteTestMode: no room for the route\n");
    return;
  }
  finder->GetRoute(route);
  bkPrintf("CRouteTestMode: route of %d points\n", route->noofPoints);
  for (int i = 0; i < route->noofPoints; ++i) {
    const float* p = route->Point(i);
    bkPrintf("CRouteTestMode: point %d (%.3f, %.3f, %.3f)\n", i, p[0], p[1], p[2]);
  }
  // The route from InitRoute is released here, after its last point has been logged.
  bkHeapFree(route);
}

void RegisterRouteTestMode() { feRegisterClass("CRouteTestMode", ClassFactory_CRouteTestMode); }
