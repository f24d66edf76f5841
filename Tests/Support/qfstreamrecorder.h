// A stream handler that plays nothing: it writes each stream, volume, pause and package request to
// the script call log as "CFStreamHandler::Operation(arguments)", hands out numbered stream slots
// (#0, #1, ...) whose audio stream carries the requested CRC, keeps the groups' pause state, and lets
// a test fire a slot's callback and set its time left.
#pragma once
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "qfscriptcalllog.h"
#include "bKernel/crc.h"
#include "feCore/CFStreamHandler.h"

namespace qftest {

// Stands in for the real stream handler by keeping just enough state in fixed arrays for a caller
// to hold valid handles. PlayStream gives out the slots in order, and the other stream calls turn
// a handle back into its number for the log. Groups live in a map keyed by the CRC of their name,
// which also lets log lines show a name instead of a CRC. The log is a global shared with other
// doubles, so its lines interleave with theirs and outlast this object.
class RecordingStreamHandler : public CFStreamHandler {
 public:
  static constexpr int kSlots = 16;

  RecordingStreamHandler() {
    for (float& t : timeLeft) t = 1.0f;
  }
  // The base class destructor runs after this body, so the lists must already be empty by then.
  ~RecordingStreamHandler() override {
    // Nothing of the real handler's was ever made.
    SelfLinkLists();
  }

  // The request is logged even when it fails; a name put in missingPackages beforehand makes it
  // return 0.
  int LoadStreamPackage(const char* name) override {
    g_scriptCallLog.Add("CFStreamHandler::LoadStreamPackage(%s)", name);
    return missingPackages.count(name) ? 0 : 1;
  }
  int RemoveStreamPackage(const char* name) override {
    g_scriptCallLog.Add("CFStreamHandler::RemoveStreamPackage(%s)", name);
    return 1;
  }
  _TFStreamHandle* PlayStream(u32 streamCRC, u32 groupCRC, EFStreamPlayMode mode, u32 flags, float fade, float speed,
                              TFStreamCallback callback, void* context, int) override {
    g_scriptCallLog.Add("CFStreamHandler::PlayStream(%08X, %s, %d, %u, %g, %g)", streamCRC, GroupName(groupCRC).c_str(),
                        (int)mode, flags, fade, speed);
    // Slots are not reused, even after StopStream, so a number in the log means one stream for the
    // handler's whole life. The seventeenth successful request would exceed kSlots and gets NULL,
    // as does any request while refusePlay is set; both are already logged.
    if (refusePlay || next_ >= kSlots) return nullptr;
    _TFStreamHandle* s = &slots_[next_];
    audio_[next_].resInfo.crc = streamCRC;
    s->audioStream = &audio_[next_++];
    s->flags.inUse = 1;
    s->callback = callback;
    s->context = context;
    s->playMode = mode;
    return s;
  }
  // Only the inUse flag is cleared: the callback and context stay, so Fire still works on a
  // stopped slot.
  int StopStream(_TFStreamHandle* s, float fade) override {
    g_scriptCallLog.Add("CFStreamHandler::StopStream(#%d, %g)", Index(s), fade);
    if (s) s->flags.inUse = 0;
    return 1;
  }
  int SetStreamVolume(_TFStreamHandle* s, float volume, int subStream, float fade) override {
    g_scriptCallLog.Add("CFStreamHandler::SetStreamVolume(#%d, %g, %d, %g)", Index(s), volume, subStream, fade);
    // The target is stored at once and the fade only logged; a sub-stream outside 0 to 3 is logged
    // but not stored.
    if (s && subStream >= 0 && subStream < 4) s->targetVolume[subStream] = volume;
    return 1;
  }
  float GetStreamLength(_TFStreamHandle* s) override { return s ? 2.5f : 0.0f; }
  float GetStreamTimeLeft(_TFStreamHandle* s) override { return Index(s) >= 0 ? timeLeft[Index(s)] : -1.0f; }
  int PushStreamGroup(const char* name, float, int volume) override {
    // A new entry starts zeroed, so the copy of at most size - 1 characters stays terminated.
    // Pushing the same name again raises stackLevel and replaces the volume.
    _TFStreamGroup& g = groups_[bkStringCRC(name, 0)];
    strncpy(g.groupName, name, sizeof g.groupName - 1);
    g.groupCRC = bkStringCRC(name, 0);
    g.volume = volume;
    ++g.stackLevel;
    return 1;
  }
  int PopStreamGroup(u32 groupCRC, float) override {
    auto it = groups_.find(groupCRC);
    if (it == groups_.end()) return 0;
    // Pushed twice, a group survives the first pop (2 to 1) and is erased by the second, losing
    // its pause flag, volume and static data. Pointers from FindGroup are dead after that.
    if (--it->second.stackLevel <= 0) groups_.erase(it);
    return 1;
  }
  int PauseStreamGroup(const char* name) override {
    g_scriptCallLog.Add("CFStreamHandler::PauseStreamGroup(%s)", name);
    // A group that was not pushed is still logged and reported as a success, but no pause state is
    // kept for it.
    if (_TFStreamGroup* g = FindGroup(bkStringCRC(name, 0))) g->pauseFlag = 1;
    return 1;
  }
  int UnpauseStreamGroup(const char* name) override {
    g_scriptCallLog.Add("CFStreamHandler::UnpauseStreamGroup(%s)", name);
    if (_TFStreamGroup* g = FindGroup(bkStringCRC(name, 0))) g->pauseFlag = 0;
    return 1;
  }
  void SetStreamGroupStaticData(const char* name, void* data) override {
    if (_TFStreamGroup* g = FindGroup(bkStringCRC(name, 0))) g->staticData = data;
  }
  int SetGroupVolume(u32 groupCRC, int volume) override {
    if (_TFStreamGroup* g = FindGroup(groupCRC)) g->volume = volume;
    return 1;
  }
  _TFStreamGroup* FindGroup(u32 groupCRC) override {
    auto it = groups_.find(groupCRC);
    return it == groups_.end() ? nullptr : &it->second;
  }
  _TFStreamEmitter* AddStreamEmitter(float (*pos)[3], u32 streamCRC, u32 groupCRC, u32 subStream, float minRange,
                                     float maxRange) override {
    g_scriptCallLog.Add("CFStreamHandler::AddStreamEmitter(%08X, %s, %u, %g, %g)", streamCRC,
                        GroupName(groupCRC).c_str(), subStream, minRange, maxRange);
    if (emitters_ >= kSlots) return nullptr;
    _TFStreamEmitter* e = &emitterSlots_[emitters_++];
    // The pointer is kept, not the coordinates, so the caller's position must outlive any reading
    // through the emitter.
    e->position = pos;
    e->streamCRC = streamCRC;
    e->groupCRC = groupCRC;
    e->subStream = subStream;
    e->minRange = minRange;
    e->maxRange = maxRange;
    return e;
  }
  int RemoveStreamEmitter(_TFStreamEmitter* e) override {
    // Neither the slot nor the count is given back, so EmittersAdded counts additions, not
    // emitters still present.
    g_scriptCallLog.Add("CFStreamHandler::RemoveStreamEmitter(%d)", e ? (int)(e - emitterSlots_) : -1);
    return 1;
  }

  /// Runs the slot's callback as the real handler does when its stream reports.
  void Fire(_TFStreamHandle* s, EBSoundStreamCallbackReason reason, void* data = nullptr) {
    if (s && s->callback) s->callback(s, reason, data, s->context);
  }
  // Gives -1 for NULL or a handle from elsewhere, which the log shows as "#-1".
  int Index(const _TFStreamHandle* s) const {
    return s && s >= slots_ && s < slots_ + kSlots ? (int)(s - slots_) : -1;
  }
  _TFStreamHandle* Slot(int i) { return &slots_[i]; }
  _TFStreamEmitter* Emitter(int i) { return &emitterSlots_[i]; }
  int EmittersAdded() const { return emitters_; }

  std::set<std::string> missingPackages;
  bool refusePlay = false;
  float timeLeft[kSlots];

 private:
  // Depends on the moment of the call: a group popped or not yet pushed appears as eight hex
  // digits, 0x1A2B as "00001A2B".
  std::string GroupName(u32 crc) {
    _TFStreamGroup* g = FindGroup(crc);
    if (g) return g->groupName;
    char text[16];
    snprintf(text, sizeof text, "%08X", crc);
    return text;
  }
  void SelfLinkLists() {
    streams.next = streams.prev = &streams;
    streamGroups.next = streamGroups.prev = &streamGroups;
    emitters.next = emitters.prev = &emitters;
    streamHandles = nullptr;
  }
  _TFStreamHandle slots_[kSlots] = {};
  _TBAudioStream audio_[kSlots] = {};
  _TFStreamEmitter emitterSlots_[kSlots] = {};
  int next_ = 0, emitters_ = 0;
  std::map<u32, _TFStreamGroup> groups_;
};

}  // namespace qftest
