// A prop's snapshot record as a level snapshot hands it to the prop: the fade record, then the graphic
// record (place, flags, room, and an animating actor's restart point and queue), read with the record's
// end set where the input ends, into a prop whose actor has an instance with a queue and into one whose
// actor has none.
#define QF_FUZZ_SETUP
#include <string.h>

#include <algorithm>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Props/CFadePropMesh.h"
#include "Props/CPropBase.h"
#include "bActor/actorInstance.h"
#include "feCore/CFAnimActorResource.h"
#include "fuzzSupport.h"
#include "saveSlotWriter.h"

namespace {

_TBActor gActor;  // the instance's actor: no meshes, no flags

/// An animating actor of a three-entry queue whose instance (when given) is a record of our own.
class RecordActor : public CFAnimatingActorResource {
 public:
  RecordActor() : CFAnimatingActorResource(0, "fuzz", 3, (int)FACTORFLAG_ALLOWDEFERREDANIMATION) {}
  ~RecordActor() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  void Arrive() {
    memset(&instance, 0, sizeof instance);
    memset(queue, 0, sizeof queue);
    instance.animQueue = queue;
    instance.queueSize = 4;
    instance.actor = &gActor;
    actorInstance = &instance;
  }
  _TBActorInstance instance;
  _TBQueuedAnim queue[4];
};

/// A prop with a recording actor (with or without an instance).
CPropBase* NewProp(bool withInstance) {
  CPropBase* prop = new ("Fuzz", 0, 0x1001) CPropBase();
  prop->InitNode();
  RecordActor* actor = new ("Fuzz", 0, 0x1001) RecordActor();
  if (withInstance) actor->Arrive();
  prop->actorResource = actor;
  return prop;
}

/// The record a prop writes: its fade record, then its graphic record.
std::vector<uint8_t> Record(CPropBase* prop) {
  std::vector<char> buffer(1024, 0);
  char* cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  prop->SaveFadeStatus(nullptr);
  prop->SaveGraphicStatus(nullptr);
  g_ppSaveDataPos = nullptr;
  return std::vector<uint8_t>(buffer.data(), cursor);
}

}  // namespace

void QfFuzzSetUp() { g_globalData = CGlobalData(); }

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  CPropBase* plain = NewProp(false);
  seeds.Add("plain", Record(plain));
  CPropBase* busy = NewProp(false);
  busy->m_pxFadeManager->Init(0.5f);
  busy->m_pxFadeManager->FadeCameraAlpha(1, 0.25f);
  CFAnimatingActorResource* actor = busy->AnimatingActor();
  for (int i = 0; i < 3; ++i) actor->animQueueData[i] = _TFAnimationQueueData{0x100u + (unsigned)i, (short)i,
                                                                                 EFANIMLOOPSTYLE_SEGMENT, 0x80000000u,
                                                                                 1.0f, 0.5f, nullptr};
  actor->currQueueLength = 3;
  actor->restartAnim = 0xAB;
  const std::vector<uint8_t> queued = Record(busy);
  seeds.Add("queued", queued);
  // The same record as a level snapshot holds it: the payload of a node record of the save slot.
  qftools::SaveSlotDesc slot;
  slot.records.push_back({0x12345678u, queued});
  const std::vector<uint8_t> built = qftools::BuildSaveSlot(slot);
  const std::vector<uint8_t>& payload = slot.records[0].payload;
  auto at = std::search(built.begin(), built.end(), payload.begin(), payload.end());
  if (at != built.end()) seeds.Add("from_slot", std::vector<uint8_t>(at, at + (long)payload.size()));
  delete plain;
  delete busy;
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  // The record on the engine heap, as the snapshot is, with its end where the input ends.
  char* bytes = (char*)bkHeapAlloc((unsigned int)size + 4, "Fuzz", 0, 0x2001);
  if (!bytes) return;
  memcpy(bytes, data, size);
  for (bool withInstance : {false, true}) {
    CPropBase* prop = NewProp(withInstance);
    char* cursor = bytes;
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = bytes + size;
    if (prop->LoadFadeStatus(nullptr)) qffuzz::Touch((size_t)prop->LoadGraphicStatus(nullptr));
    if (cursor > bytes + size) qffuzz::Fail("a record was read past its end");
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    delete prop;
  }
  bkHeapFree(bytes);
}
