// The spline objects' fixture: the platform tests' level (platforms with bodies in the test's own
// simulation record, a frame step that moves a node by its moving transform's velocity), with splines
// and spline managers of straight segments made in code, fixed up, and a clock of 50 frames a second.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "../Platforms/platform_support.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CSplineBase.h"
#include "LevelObjects/CSplineManager.h"
#include "feCore/CFTrackingTransform.h"

namespace splinetest {

using Knots = std::initializer_list<std::array<float, 3>>;
inline qftools::WsActionEntry E(const char* action) { return qftools::WsActionEntry(action); }

class SplineTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    CFSystem::deltaTSeconds = 0.02f;
    CFSystem::deltaT60ths = 1.2f;
  }
  /// A spline node of kind T through the knots (straight segments), fixed up unless asked not to be.
  template <class T = CSplineBase>
  T* NewSpline(const char* name, Knots knots, bool fixUp = true) {
    T* s = AddBare(new ("File", 0, 0x1001) T(), name);
    gametest::StraightSpline(s, knots);
    if (fixUp) FixUp(s);
    return s;
  }
  /// A spline manager through the knots with chain settings of the style, not yet fixed up.
  CSplineManager* NewManager(const char* name, Knots knots,
                             EPSESplineTraversalStyle style = EPSESPLINE_TRAVERSAL_STYLE_NORMAL) {
    CSplineManager* m = NewSpline<CSplineManager>(name, knots, false);
    CECSplineManager* ec = new ("File", 0, 0x1001) CIECSplineManager();
    ec->splineTraversalStyle = style;
    m->entityClass = ec;
    return m;
  }
  /// A trigger under the manager at the point, enabled.
  CRefPointSplineTrigger* NewTrigger(const char* name, CSplineManager* parent, float x, float y, float z) {
    CRefPointSplineTrigger* t = AddBare(new ("File", 0, 0x1001) CRefPointSplineTrigger(), name, parent);
    Place(t, x, y, z);
    t->nodeFlags.enabled = 1;
    return t;
  }
  /// The triggers that fired (their action lists switched on) since the last call, in list order,
  /// switched off again.
  static std::vector<std::string> Fired(std::initializer_list<CRefPointSplineTrigger*> triggers,
                                        std::vector<std::string>& log, const char* const* names) {
    int i = 0;
    for (CRefPointSplineTrigger* t : triggers) {
      if (t->nodeFlags.actionListEnabled) log.push_back(names[i]);
      t->nodeFlags.actionListEnabled = 0;
      ++i;
    }
    return log;
  }
};

}  // namespace splinetest
