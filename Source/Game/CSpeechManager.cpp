// The speech manager and the lip sync (see the header).
#include "CSpeechManager.h"

#include <stdio.h>
#include <string.h>

#include "CGameOptions.h"
#include "CGlobalData.h"
#include "CStringCRC.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bSound/lipSync.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"

// --- Tuning ---
static const char kSpeechGroup[] = "__speech__";
// 256 KiB, held in one block from PushSpeechGroup until PopSpeechGroup.
static const unsigned int kStaticStreamDataSize = 0x40000;
static const float kLipSyncTimeScale = 17.066668f;  // 60ths of a second to 1024ths
// A track volume of 30 gives a relative volume of 0.5; 60 and above give 1.
static const float kLipSyncFullVolume = 60.0f;
static const int kMaxPackagePath = 64;

// Static, so every manager shares the one buffer, and a single pop frees it for all of them.
unsigned char* CSpeechManager::ms_pbStaticAudioStreamData = nullptr;

namespace {

struct SpeechGroupPackages {
  const char* lipSync;
  const char* stream;
};

// Indexed directly by the group number, so the rows must keep the order of the enumeration.
const SpeechGroupPackages kSpeechGroupData[EPSESPEECH_GROUP_NOOF] = {
    {"lipsync_l1", "s_l1"}, {"lipsync_l2", "s_l2"}, {"lipsync_l3", "s_l3"}, {"lipsync_l4", "s_l4"},
    {"lipsync_l5", "s_l5"}, {"lipsync_l6", "s_l6"}, {"lipsync_l7", "s_l7"}, {"lipsync_l8", "s_l8"},
    {"lipsync_l9", "s_l9"}, {"lipsync_l10", "s_l10"}, {"", "tr_l1"}, {"", "tr_l2"}, {"", "tr_l3"},
    {"", "tr_l4"}, {"", "tr_l5"}, {"", "tr_l6"}, {"", "tr_l7"}, {"", "tr_l8"}, {"", "tr_l9"},
};

// Some stream handler calls take the group's name and others its CRC; both come from kSpeechGroup,
// so they address the same group.
unsigned int SpeechGroupCRC() { return bkStringCRC(kSpeechGroup, 0); }

// Falls back to 127 while there are no game options.
int OptionsSpeechVolume() {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  return options ? options->m_xCurrentOptions.m_nSpeechVolume : 127;
}

// The speech packages live in the language's folder; the game runs in US English, whose speech and
// lip sync sit at the top of the disc.
void PackagePath(char (&path)[kMaxPackagePath + 1], const char* name) { snprintf(path, sizeof path, "%s", name); }

// EPSESPEECH_GROUP_NOOF itself fails this test, which is why it can serve as the "no group" value
// of m_eCurrentSpeechGroup.
bool ValidGroup(int group) { return group >= 0 && group < EPSESPEECH_GROUP_NOOF; }

}  // namespace

// --- Lip sync --------------------------------------------------------------------------------------

void CLipSync::Start(unsigned int filenameCRC, unsigned int pakCRC, CCharacterExpression* expression) {
  // Only the name of the track is kept; clearing m_data makes Update look it up for the new line.
  // The expression is borrowed and must outlive the lip sync or be replaced through
  // ChangeCurrentExpression.
  m_unDataCRC = filenameCRC;
  m_unDataPakCRC = pakCRC;
  m_data = nullptr;
  m_volume = 0;
  m_relativeVolume = 0.0f;
  m_time = 0.0f;
  m_characterExpression = expression;
  if (expression) expression->StartLipSync();
}

void CLipSync::Stop() {
  if (m_characterExpression) m_characterExpression->StopLipSync();
  m_characterExpression = nullptr;
  m_data = nullptr;
}

// Returns 1 just once, on the step that reaches the end of the track, and 0 before and after. With
// 90 samples and steps of 2, the 45th step returns 1. While the track is not found, m_time stands
// still.
int CLipSync::Update(float deltaT60ths) {
  // The track is named by the line's audio; it is found once its package has loaded.
  if (!m_data && m_unDataCRC) m_data = (_TBLipSync*)bFindResource(m_unDataCRC, EBRESTYPE_LIPSYNC);
  if (!m_data || m_time >= (float)m_data->noofSamples) return 0;
  int volume = 0;
  // m_time counts 60ths of a second, so 60 becomes 1024, one second in the units asked for. The
  // volume is read before the time moves on, so the first step samples time 0.
  bsGetLipSyncData(m_data, m_time * kLipSyncTimeScale, &volume, nullptr, nullptr);
  m_volume = volume;
  m_relativeVolume = (float)volume / kLipSyncFullVolume;
  if (m_relativeVolume > 1.0f) m_relativeVolume = 1.0f;
  if (m_characterExpression) m_characterExpression->ExpressLipSync(m_relativeVolume);
  m_time += deltaT60ths;
  if (m_time >= (float)m_data->noofSamples) {
    // The expression stays set here, so Stop will call StopLipSync on it a second time; that call
    // has to bear repetition.
    if (m_characterExpression) m_characterExpression->StopLipSync();
    return 1;
  }
  return 0;
}

// --- The manager -----------------------------------------------------------------------------------

CSpeechManager::CSpeechManager()
    : m_unSpeechFlags(0),
      m_pxCharacterExpression(nullptr),
      m_pxLipSync(new ("File", 0, 0x1001) CLipSync()),
      m_pxSpeechStream(nullptr),
      m_unQueueLength(0),
      m_unCurrentSpeechID(0),
      m_eCurrentSpeechPriority(EPSESPEECH_PRIORITY_NONE),
      m_eCurrentSpeechGroup(EPSESPEECH_GROUP_NOOF),
      m_boPaused(0) {
  memset(m_axSpeechQueue, 0, sizeof m_axSpeechQueue);
  memset(m_axSpeechGroupInfo, 0, sizeof m_axSpeechGroupInfo);
}

// The static stream buffer is not freed here; that is the work of PopSpeechGroup.
CSpeechManager::~CSpeechManager() { delete m_pxLipSync; }

void CSpeechManager::PushSpeechGroup() {
  if (!feStreamHandler) return;
  feStreamHandler->PushStreamGroup(kSpeechGroup, 1.0f, 127);
  // Replaces the 127 of the push with the player's speech volume at once.
  feStreamHandler->SetGroupVolume(SpeechGroupCRC(), OptionsSpeechVolume());
  // A buffer left from an earlier push is used again rather than allocated twice.
  if (!ms_pbStaticAudioStreamData)
    ms_pbStaticAudioStreamData = (unsigned char*)bkHeapAlloc(kStaticStreamDataSize, "File", 0, 0x1001);
  feStreamHandler->SetStreamGroupStaticData(kSpeechGroup, ms_pbStaticAudioStreamData);
}

void CSpeechManager::PopSpeechGroup() {
  if (feStreamHandler) {
    // The group lets go of the buffer before it is freed below, so the stream handler is not left
    // with a pointer to freed memory.
    feStreamHandler->SetStreamGroupStaticData(kSpeechGroup, nullptr);
    feStreamHandler->PopStreamGroup(SpeechGroupCRC(), 0.0f);
  }
  if (ms_pbStaticAudioStreamData) {
    bkHeapFree(ms_pbStaticAudioStreamData);
    ms_pbStaticAudioStreamData = nullptr;
  }
}

// The stream group keeps its own volume, so a change in the options has to be sent to it through
// this call.
void CSpeechManager::VolumeChanged() {
  if (feStreamHandler) feStreamHandler->SetGroupVolume(SpeechGroupCRC(), OptionsSpeechVolume());
}

// --- Groups ----------------------------------------------------------------------------------------

int CSpeechManager::LoadGroup(int group, CFStringTableResource* table, int boSuppressLipSyncLoad) {
  if (!ValidGroup(group)) return 0;
  CGroupData& info = m_axSpeechGroupInfo[group];
  if (info.refCount > 0)
    bkPrintf("CA: loading the group when its already loaded - groupid = %d - ref count = %d\n", group, info.refCount);
  // The reference is counted before anything is loaded, so it stands even if the load fails. The
  // result is 1 only when this very call loaded the group: for one that is already loaded it is 0,
  // which is no failure, and the string table of the first load stays.
  ++info.refCount;
  if (info.boLoaded) return 0;
  char path[kMaxPackagePath + 1];
  PackagePath(path, kSpeechGroupData[group].stream);
  if (feStreamHandler && feStreamHandler->LoadStreamPackage(path)) {
    info.boLoaded = 1;
    const char* lipSync = kSpeechGroupData[group].lipSync;
    // Reached only after the stream package has loaded. The lip sync is optional: without it the
    // group still counts as loaded.
    if (!boSuppressLipSyncLoad && lipSync[0] && fePackageHandler) {
      PackagePath(path, lipSync);
      if (CFPackage* package = fePackageHandler->SetPackagePriority(path, EFPACKAGEPRIORITY_NEEDED, nullptr, 0))
        package->flags.temporary = 1;
    }
    info.pxStringTable = table;
  } else {
    // PlaySpeech refuses a group without a string table, so a failed load leaves nothing that
    // could be played.
    info.pxStringTable = nullptr;
  }
  return info.boLoaded;
}

int CSpeechManager::UnloadGroup(int group) {
  if (!ValidGroup(group)) return 0;
  CGroupData& info = m_axSpeechGroupInfo[group];
  if (info.refCount > 0) --info.refCount;
  if (!info.boLoaded) bkPrintf("CA: Unloading group when its already loaded - groupid = %d\n", group);
  // Only the last reference unloads: after two LoadGroup calls the first UnloadGroup stops here
  // and the second goes on. A count that is already 0 goes on as well.
  if (info.refCount > 0) return 0;
  char path[kMaxPackagePath + 1];
  PackagePath(path, kSpeechGroupData[group].stream);
  if (info.boLoaded && feStreamHandler) feStreamHandler->RemoveStreamPackage(path);
  if (info.boLoaded && kSpeechGroupData[group].lipSync[0] && fePackageHandler) {
    PackagePath(path, kSpeechGroupData[group].lipSync);
    fePackageHandler->SetPackagePriority(path, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 1);
  }
  info.boLoaded = 0;
  info.pxStringTable = nullptr;
  return 0;
}

// Changes the count alone and neither loads nor unloads. A loaded group brought down to 0 here
// stays loaded until UnloadGroup is called.
void CSpeechManager::AddGroupRef(int group, int boIncrease) {
  if (!ValidGroup(group)) return;
  int& count = m_axSpeechGroupInfo[group].refCount;
  if (boIncrease)
    ++count;
  else if (count > 0)
    --count;
}

// --- Lines -----------------------------------------------------------------------------------------

int CSpeechManager::PlaySpeech(unsigned int speechID, int group, CCharacterExpression* expression, int priority,
                               int boQueue, int boPreSeekOnly) {
  if (!ValidGroup(group)) return 0;
  const CGroupData& info = m_axSpeechGroupInfo[group];
  if (!info.boLoaded || !info.pxStringTable) return 0;
  // Only a strictly higher priority interrupts. An equal or lower one is queued if the caller
  // allows it and a line is current, and is refused otherwise. A result of 1 can therefore mean
  // queued as well as started.
  if ((int)m_eCurrentSpeechPriority >= priority) {
    if (boQueue && m_unCurrentSpeechID)
      return AddItemToQueue(speechID, (EPSESpeechGroup)group, (EPSESpeechPriority)priority, expression, boPreSeekOnly);
    return 0;
  }
  // The old line is taken down before the new fields are set, because UnStreamSpeech resets the
  // group, priority, expression and id.
  if ((m_xFlags.boSpeechPlaying || m_xFlags.boPreSeekOnly) && !m_xFlags.boSpeechFinished) UnStreamSpeech();
  m_eCurrentSpeechPriority = (EPSESpeechPriority)priority;
  m_eCurrentSpeechGroup = (EPSESpeechGroup)group;
  m_pxCharacterExpression = expression;
  m_unCurrentSpeechID = speechID;
  m_xFlags.boSpeechPlaying = 0;
  m_xFlags.boSpeechFinished = 0;
  m_xFlags.boPreSeekOnly = boPreSeekOnly ? 1 : 0;
  return StreamSpeech(speechID);
}

// Reads the group, the expression and the pre-seek flag from the members, so PlaySpeech and
// PlayNextQueueItem must set them first. The id leads through the group's string table to an audio
// name, whose CRC names the stream.
int CSpeechManager::StreamSpeech(unsigned int speechID) {
  const int group = m_eCurrentSpeechGroup;
  const CGroupData* info = ValidGroup(group) ? &m_axSpeechGroupInfo[group] : nullptr;
  const char* audioName = nullptr;
  if (speechID && info && info->boLoaded && info->pxStringTable)
    audioName = info->pxStringTable->FindAudioNameByCRC(speechID);
  const unsigned int audioCRC = audioName ? bkStringCRC(audioName, 0) : 0;
  if (!audioCRC || !feStreamHandler) {
    // Resets the current line's fields, so that a line which cannot be streamed does not hold its
    // priority against later ones.
    UnStreamSpeech();
    return 0;
  }
  m_pxSpeechStream = feStreamHandler->PlayStream(audioCRC, SpeechGroupCRC(), EFSTREAMPLAY_PRESEEK, 0, 0.0f, 1.0f,
                                                 &CSpeechManager::StreamCallback, this, 0);
  // A pre-seek-only line is not yet playing, so Update leaves it alone until ActivatePreseekSpeech
  // sets this flag.
  m_xFlags.boSpeechPlaying = m_xFlags.boPreSeekOnly ? 0 : 1;
  m_xFlags.boSpeechFinished = 0;
  m_xFlags.boSpeechPreseeking = 0;
  m_xFlags.boStreamStoppedManually = 0;
  m_xFlags.boHitStreamMarker = 0;
  if (!m_pxSpeechStream) {
    // For an ordinary line boSpeechPlaying is already 1 here, so UnStreamSpeech marks it finished
    // and the next Update moves on to the queue.
    UnStreamSpeech();
    return 0;
  }
  m_xFlags.boSpeechPreseeking = 1;
  char path[kMaxPackagePath + 1];
  PackagePath(path, kSpeechGroupData[group].lipSync);
  // The lip sync gets the CRC of the audio, not the speech id, because its track is found under
  // the audio's name.
  if (m_pxLipSync) m_pxLipSync->Start(audioCRC, bkStringCRC(path, 0), m_pxCharacterExpression);
  return 1;
}

void CSpeechManager::UnStreamSpeech() {
  if (m_pxSpeechStream) {
    // Set before the stop, so that a finish reported for this stream is not taken in
    // StreamCallback for a natural end.
    m_xFlags.boStreamStoppedManually = 1;
    if (feStreamHandler) feStreamHandler->StopStream(m_pxSpeechStream, 0.0f);
    m_xFlags.boSpeechPreseeking = 0;
  }
  // Also when the stream has already ended by itself: the face must not keep lip-syncing a line that
  // is over.
  if (m_pxLipSync) m_pxLipSync->Stop();
  m_pxSpeechStream = nullptr;
  m_eCurrentSpeechGroup = EPSESPEECH_GROUP_NOOF;
  m_eCurrentSpeechPriority = EPSESPEECH_PRIORITY_NONE;
  // A line that was playing now counts as finished, while one still waiting for its cue does not.
  // boSpeechPlaying is left as it was, so the next Update sees both flags and goes on to the
  // queue, unless the caller clears them.
  m_xFlags.boSpeechFinished = m_xFlags.boSpeechPlaying;
  m_unCurrentSpeechID = 0;
  m_pxCharacterExpression = nullptr;
}

int CSpeechManager::StreamCallback(_TFStreamHandle* handle, EBSoundStreamCallbackReason reason, void* data,
                                   void* context) {
  CSpeechManager* self = static_cast<CSpeechManager*>(context);
  // Events of a stream that has been replaced or dropped are ignored, so they cannot change the
  // flags of the present line.
  if (!self || handle != self->m_pxSpeechStream) return 0;
  switch (reason) {
    case BAUDIOSTREAM_PRESEEK_FINISHED:
      self->m_xFlags.boSpeechPreseeking = 0;
      // The stream is ready but must not be heard yet, so the whole group is paused until
      // ActivatePreseekSpeech releases it.
      if (self->m_xFlags.boPreSeekOnly && self->m_unCurrentSpeechID && feStreamHandler)
        feStreamHandler->PauseStreamGroup(kSpeechGroup);
      break;
    case BAUDIOSTREAM_FINISHED:
      // Only a natural end is recorded here. The handle is dropped so that UnStreamSpeech does not
      // try to stop a stream that is over. After an end marker, Update does the clearing up
      // instead.
      if (!self->m_xFlags.boStreamStoppedManually && !self->m_xFlags.boHitStreamMarker) {
        self->m_xFlags.boSpeechFinished = 1;
        self->m_pxSpeechStream = nullptr;
      }
      break;
    case BAUDIOSTREAM_MARKER:
      // The end marker closes the line before the stream itself runs out; other markers have no
      // effect.
      if (data && ((const _TBAudioStreamMarker*)data)->crc == g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_ENDMARKER))
        self->m_xFlags.boHitStreamMarker = 1;
      break;
    default:
      break;
  }
  return 0;
}

// Acts on the current line only; one that is still queued is taken out with RemoveItemFromQueue.
int CSpeechManager::StopSpeech(unsigned int speechID) {
  if (!speechID || speechID != m_unCurrentSpeechID) return 0;
  // The line goes as an interrupted one does, its priority with it: a stopped line must not keep
  // lines of its priority and below from playing. A pre-seeked line still waiting for its cue holds
  // its stream too, so it goes the same way.
  if ((m_xFlags.boSpeechPlaying || m_xFlags.boPreSeekOnly) && !m_xFlags.boSpeechFinished) UnStreamSpeech();
  // UnStreamSpeech may have marked the line as finished; clearing both flags keeps the next Update
  // from treating the stop as a natural end.
  m_xFlags.boSpeechPlaying = 0;
  m_xFlags.boSpeechFinished = 0;
  m_xFlags.boSpeechPreseeking = 0;
  return 1;
}

// True only between the end of the pre-seek and the cue, for a line that was asked for as pre-seek
// only.
int CSpeechManager::SpeechReadyToPlay(unsigned int id) const {
  return id && id == m_unCurrentSpeechID && !m_xFlags.boSpeechPreseeking && m_xFlags.boPreSeekOnly &&
         !m_xFlags.boSpeechPlaying && !m_xFlags.boSpeechFinished;
}

// Unlike SpeechReadyToPlay, this stays true while the line is playing.
int CSpeechManager::SpeechHasPreseeked(unsigned int id) const {
  return id && id == m_unCurrentSpeechID && !m_xFlags.boSpeechPreseeking;
}

int CSpeechManager::ActivatePreseekSpeech(unsigned int id) {
  if (!SpeechReadyToPlay(id)) return 0;
  // From here on Update drives the lip sync and watches for the end. The flag also makes
  // SpeechReadyToPlay false, so a second call for the same line returns 0.
  m_xFlags.boSpeechPlaying = 1;
  if (feStreamHandler) feStreamHandler->UnpauseStreamGroup(kSpeechGroup);
  return 1;
}

// Also true while the current line is pre-seeking or waiting for its cue, since it fails only when
// both flags are set. A queued line gives 0.
int CSpeechManager::IsSpeechPlaying(unsigned int id) const {
  return id && id == m_unCurrentSpeechID && !(m_xFlags.boSpeechPlaying && m_xFlags.boSpeechFinished);
}

int CSpeechManager::IsSpeechFinished(unsigned int) const { return m_xFlags.boSpeechFinished; }

// Catches a stream that ended by itself before its pre-seek was done: StreamCallback then sets the
// finished flag and leaves the pre-seeking one. Update returns early in that state, so it remains
// visible to the caller.
int CSpeechManager::StreamStoppedDuringSeek(unsigned int id) const {
  return id && id == m_unCurrentSpeechID && m_xFlags.boSpeechFinished && m_xFlags.boSpeechPreseeking;
}

void CSpeechManager::PauseSpeechGroup(int on) {
  m_boPaused = on;
  if (!feStreamHandler) return;
  if (on)
    feStreamHandler->PauseStreamGroup(kSpeechGroup);
  else
    feStreamHandler->UnpauseStreamGroup(kSpeechGroup);
}

// Gives 0 when no stream is held, which includes the time after a natural end.
float CSpeechManager::GetSpeechLength() const {
  return m_pxSpeechStream && feStreamHandler ? feStreamHandler->GetStreamLength(m_pxSpeechStream) : 0.0f;
}

CFStringTableResource* CSpeechManager::GetSpeechGroupStringTable(int group) const {
  return ValidGroup(group) ? m_axSpeechGroupInfo[group].pxStringTable : nullptr;
}

// With no current line the group is EPSESPEECH_GROUP_NOOF, and the result is null.
CFStringTableResource* CSpeechManager::GetCurrentSpeechGroupStringTable() const {
  return GetSpeechGroupStringTable(m_eCurrentSpeechGroup);
}

// Moves a running lip sync to another face. The track and its time are untouched, so the new face
// carries on in the middle of the line.
void CSpeechManager::ChangeCurrentExpression(CCharacterExpression* expression) {
  if (m_pxCharacterExpression) m_pxCharacterExpression->StopLipSync();
  m_pxCharacterExpression = expression;
  if (expression) expression->StartLipSync();
  if (m_pxLipSync) m_pxLipSync->m_characterExpression = expression;
}

void CSpeechManager::Update() {
  // The group can also be released elsewhere, for example by ActivatePreseekSpeech, so the pause
  // flag is brought back in line with the group's real state.
  if (m_boPaused && feStreamHandler) {
    const _TFStreamGroup* group = feStreamHandler->FindGroup(SpeechGroupCRC());
    if (group && !group->pauseFlag) m_boPaused = 0;
  }
  if (m_xFlags.boSpeechPreseeking || !m_xFlags.boSpeechPlaying) return;
  if (m_xFlags.boSpeechFinished || m_xFlags.boHitStreamMarker) {
    UnStreamSpeech();
    // UnStreamSpeech leaves this flag set. It must be cleared before the next item starts, because
    // StreamSpeech sets it anew for that line.
    m_xFlags.boSpeechPlaying = 0;
    if (m_unQueueLength) PlayNextQueueItem();
    return;
  }
  // A lost stream or a negative time left is treated as the end. UnStreamSpeech then sets the
  // finished flag, and the queue moves on in the next Update.
  if (!m_pxSpeechStream || !feStreamHandler || feStreamHandler->GetStreamTimeLeft(m_pxSpeechStream) < 0.0f) {
    UnStreamSpeech();
  } else if (m_pxLipSync) {
    m_pxLipSync->Update(CFSystem::deltaT60ths);
  }
}

// --- Queue -----------------------------------------------------------------------------------------

int CSpeechManager::AddItemToQueue(unsigned int speechID, EPSESpeechGroup group, EPSESpeechPriority priority,
                                   CCharacterExpression* expression, int preseekOnly) {
  // The queue runs from the highest priority to the lowest and holds at most three lines. With
  // priorities 5 and 3 waiting, a line of 4 goes to slot 1, giving 5, 4, 3.
  const CQueueData entry = {speechID, group, priority, expression, preseekOnly};
  unsigned int at = 0;
  if (m_unQueueLength) {
    while (at < m_unQueueLength && m_axSpeechQueue[at].ePriority >= priority) ++at;
    if (at == m_unQueueLength) return 0;  // nothing of lower priority to go before
  }
  // Moves from the back so that no entry is overwritten before it is copied. When the queue is
  // full the last one falls out: adding another 4 to 5, 4, 3 gives 5, 4, 4.
  for (unsigned int i = 2; i > at; --i) m_axSpeechQueue[i] = m_axSpeechQueue[i - 1];
  m_axSpeechQueue[at] = entry;
  if (m_unQueueLength < 3) ++m_unQueueLength;
  return 1;
}

// Removes the first entry with this id and closes the gap, so the order of the others is kept. A
// second entry with the same id would remain.
int CSpeechManager::RemoveItemFromQueue(unsigned int speechID) {
  if (!speechID) return 0;
  for (unsigned int i = 0; i < m_unQueueLength; ++i) {
    if (m_axSpeechQueue[i].unSpeechID != speechID) continue;
    for (unsigned int j = i; j + 1 < m_unQueueLength; ++j) m_axSpeechQueue[j] = m_axSpeechQueue[j + 1];
    // The last slot was either copied down or was the one removed, so it is wiped to leave no
    // stale expression pointer behind.
    memset(&m_axSpeechQueue[m_unQueueLength - 1], 0, sizeof m_axSpeechQueue[0]);
    --m_unQueueLength;
    return 1;
  }
  return 0;
}

void CSpeechManager::PlayNextQueueItem() {
  if (!m_unQueueLength) return;
  // A copy, not a reference: RemoveItemFromQueue shifts the next line into slot 0 before
  // StreamSpeech is given the id.
  const CQueueData head = m_axSpeechQueue[0];
  m_eCurrentSpeechGroup = head.eSpeechGroup;
  m_eCurrentSpeechPriority = head.ePriority;
  m_pxCharacterExpression = head.pxCharacterExpression;
  m_unCurrentSpeechID = head.unSpeechID;
  m_xFlags.boPreSeekOnly = head.boPreseekOnly ? 1 : 0;
  RemoveItemFromQueue(head.unSpeechID);
  StreamSpeech(head.unSpeechID);
}
