// The front end's pulsing background overlay.
#include <string>

#include "FrontEnd/CFullFrontEndOverlay.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "menu_support.h"
#include "qexp_FullFrontEndOverlay.h"

using namespace menutest;

namespace {

class Background : public MenuTest {
 protected:
  CFullFrontEndOverlay* NewOverlay(const char* name, CECFullFrontEndOverlay** o_class = nullptr) {
    CFullFrontEndOverlay* o = Add(new ("File", 0, 0x1001) CFullFrontEndOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    CECFullFrontEndOverlay* c = new ("File", 0, 0x1001) CECFullFrontEndOverlay();
    c->InitEntityClass();
    c->AddRef();
    o->entityClass = c;
    if (o_class) *o_class = c;
    return o;
  }
};

TEST_F(Background, TheOverlayStaysWithin10And70AndEachHasItsOwnPhase) {
  bmVanillaSRand(7);
  SetRate(50);
  CFullFrontEndOverlay* a = NewOverlay("a");
  CFullFrontEndOverlay* b = NewOverlay("b");
  a->PostLoadFixup(world, 0);
  b->PostLoadFixup(world, 0);
  EXPECT_NE(a->m_fadeTimer, b->m_fadeTimer);
  int low = 1000, high = -1, differing = 0;
  for (int f = 0; f < 500; ++f) {
    a->Update();
    b->Update();
    for (const CFullFrontEndOverlay* o : {a, b}) {
      low = o->m_alphaValue < low ? o->m_alphaValue : low;
      high = o->m_alphaValue > high ? o->m_alphaValue : high;
    }
    differing += a->m_alphaValue != b->m_alphaValue;
  }
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 70);
  EXPECT_GT(differing, 100);
}

TEST_F(Background, AZeroFadeTimeHoldsTheUpperAlphaInsteadOfDividingByZero) {
  CECFullFrontEndOverlay* c = nullptr;
  CFullFrontEndOverlay* o = NewOverlay("o", &c);
  c->fadeTime = 0.0f;
  o->PostLoadFixup(world, 0);
  for (int f = 0; f < 5; ++f) {
    o->Update();
    EXPECT_GE(o->m_alphaValue, 10);
    EXPECT_LE(o->m_alphaValue, 70);
  }
}

}  // namespace
