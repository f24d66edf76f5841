// The HUD tests' world: the overlay tests' world and screen, a resident-data mode owning the overlay
// manager, game options and progress for the variables to point into, and variable overlay sets made
// in code with their entity classes, fixed up as a world script's would be.
#pragma once
#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "FrontEnd/COverlayManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableOverlaySet.h"

namespace hudtest {

/// A set that logs its virtual calls.
class TracedSet : public COverlayVariableSet {
 public:
  explicit TracedSet(std::vector<std::string>* log = nullptr) : log_(log) {}
  void UpdateDisplayValue(float dt) override {
    Log("update " + std::to_string(dt));
    COverlayVariableSet::UpdateDisplayValue(dt);
  }
  void ValueChanged() override {
    ++valueChanges;
    COverlayVariableSet::ValueChanged();
  }
  void VisibilityStateChanged(int v) override {
    Log(v ? "visible" : "hidden");
    COverlayVariableSet::VisibilityStateChanged(v);
  }
  void Log(const std::string& s) {
    if (log_) log_->push_back(s);
  }
  int valueChanges = 0;

 private:
  std::vector<std::string>* log_;
};

class HudTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    CFSystem::deltaTSeconds = 1.0f / 50.0f;
    CFSystem::deltaT60ths = 60.0f / 50.0f;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    manager = resident->m_pxOverlayManager;
    InitPowLookUpTables();
    g_globalData.m_pxGameOptions = optionsPtr = new ("File", 0, 0x1001) CGameOptions();
    g_globalData.m_pxGameProgress = progressPtr = new ("File", 0, 0x1001) CGameProgress();
  }
  void TearDown() override {
    // The sets (and their classes) go with the sector, before the manager.
    delete sector;
    sector = nullptr;
    delete resident;
    delete optionsPtr;
    delete progressPtr;
    g_globalData = CGlobalData();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    OverlayTest::TearDown();
  }
  void SetRate(int hz) {
    CFSystem::deltaTSeconds = 1.0f / (float)hz;
    CFSystem::deltaT60ths = 60.0f / (float)hz;
  }
  /// A set of class TSet at the top of the sector with a new entity class TClass, its container 100 x 50.
  template <class TSet = COverlayVariableSet, class TClass = CECVariableOverlaySet>
  TSet* NewSet(const char* name, int variable, TClass** o_class = nullptr, TSet* set = nullptr) {
    if (!set) set = new ("File", 0, 0x1001) TSet();
    Add(set, name);
    set->InitNode();
    set->containerOverlay.size[0] = 100.0f;
    set->containerOverlay.size[1] = 50.0f;
    TClass* c = new ("File", 0, 0x1001) TClass();
    c->InitEntityClass();
    c->variableType = variable;
    c->AddRef();  // the node releases it with itself
    set->entityClass = c;
    if (o_class) *o_class = c;
    return set;
  }
  /// Runs the fix-up passes of the set (the node's pass fixes its class's references up first).
  void Fixup(COverlayVariableSet* set) {
    set->nodeFlags.visible = 1;
    for (int pass = 0; pass <= 1; ++pass) set->PostLoadFixup(world, pass);
  }
  /// One frame: the sets' updates, then the manager's post-update.
  void Frame(std::initializer_list<COverlayVariableSet*> sets) {
    for (COverlayVariableSet* s : sets) s->Update();
    manager->PostUpdate();
  }
  EOverlayState State(COverlayVariableSet* set) { return manager->FindOverlay(set)->eOverlayState; }
  CFWorldNodeStringOverlay* NewString(const char* name, CFWorldNode* parent) {
    CFWorldNodeStringOverlay* s = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), name, parent);
    s->InitNode();
    s->InitPropertiesFromTransform();
    return s;
  }
  CFWorldNodeTextureOverlay* NewTexture(const char* name, CFWorldNode* parent, float w = 100.0f, float h = 10.0f) {
    CFWorldNodeTextureOverlay* t = Add(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), name, parent);
    t->InitNode();
    t->size[0] = w, t->size[1] = h;
    t->SetUVs(0.0f, 0.0f, 1.0f, 1.0f);  // the whole texture, as a record gives it
    t->InitPropertiesFromTransform();
    return t;
  }
  static std::string Text(const CFWorldNodeStringOverlay* s);

  CGameMode_ResidentData* resident = nullptr;
  COverlayManager* manager = nullptr;
  CGameOptions* optionsPtr = nullptr;
  CGameProgress* progressPtr = nullptr;
  CGameOptionsData& Options() { return optionsPtr->m_xCurrentOptions; }
};

inline std::string HudTest::Text(const CFWorldNodeStringOverlay* s) {
  std::string out;
  const unsigned short* t = s->strPtr;
  for (int i = 0; t && t[i]; ++i) out += (char)t[i];
  return out;
}

}  // namespace hudtest
