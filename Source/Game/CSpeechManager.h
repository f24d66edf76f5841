// Spoken lines, one at a time, from per-level speech packages streamed in the stream group
// "__speech__". A line is named by a speech id (the CRC of its string-table key); the string table
// of the line's speech group gives the audio stream to play. A line of strictly higher priority cuts
// the current one off; others may wait in a queue of three. A line can be pre-seeked (streamed in
// and held paused) and started later exactly on cue. While a line plays, its lip-sync track drives a
// character's mouth.
#pragma once
#include "Props/CCharacterExpression.h"
#include "bSound/audioStream.h"

class CFStringTableResource;
struct _TBLipSync;
struct _TFStreamHandle;

enum EPSESpeechGroup {
  EPSESPEECH_GROUP_SPEECH_LEVEL1 = 0,
  EPSESPEECH_GROUP_SPEECH_LEVEL10 = 9,
  EPSESPEECH_GROUP_TRANSITIONS_LEVEL1 = 10,
  EPSESPEECH_GROUP_TRANSITIONS_LEVEL9 = 18,
  EPSESPEECH_GROUP_NOOF = 19,  // also "no group"
};

enum EPSESpeechPriority {
  EPSESPEECH_PRIORITY_NONE = 0,
  EPSESPEECH_PRIORITY_LOW = 1,
  EPSESPEECH_PRIORITY_NORMAL = 2,
  EPSESPEECH_PRIORITY_HIGH = 3,
  EPSESPEECH_PRIORITY_HIGHEST = 4,
  EPSESPEECH_PRIORITY_CONVERSATION = 5,
  EPSESPEECH_PRIORITY_CUTSCENE = 6,
};

/// Drives a character's mouth from a line's lip-sync track.
class CLipSync {
 public:
  void Start(unsigned int filenameCRC, unsigned int pakCRC, CCharacterExpression* expression);
  void Stop();
  /// Advances by deltaT60ths; 1 when the track ended this frame.
  int Update(float deltaT60ths);

  int m_volume = 0;
  float m_relativeVolume = 0.0f;
  unsigned int m_unDataCRC = 0, m_unDataPakCRC = 0;  // the track, found once its package is in
  _TBLipSync* m_data = nullptr;
  CCharacterExpression* m_characterExpression = nullptr;
  float m_time = 0.0f;  // 60ths of a second
};

class CSpeechManager {
 public:
  struct CQueueData {
    unsigned int unSpeechID;
    EPSESpeechGroup eSpeechGroup;
    EPSESpeechPriority ePriority;
    CCharacterExpression* pxCharacterExpression;
    int boPreseekOnly;
  };
  struct CGroupData {
    CFStringTableResource* pxStringTable;
    int boLoaded;
    int refCount;
  };

  CSpeechManager();
  virtual ~CSpeechManager();

  static void PushSpeechGroup();
  static void PopSpeechGroup();
  void VolumeChanged();

  int LoadGroup(int group, CFStringTableResource* table, int boSuppressLipSyncLoad);
  int UnloadGroup(int group);
  void AddGroupRef(int group, int boIncrease);

  int PlaySpeech(unsigned int speechID, int group, CCharacterExpression* expression, int priority, int boQueue,
                 int boPreSeekOnly);
  int StopSpeech(unsigned int speechID);
  int SpeechReadyToPlay(unsigned int speechID) const;
  int SpeechHasPreseeked(unsigned int speechID) const;
  int ActivatePreseekSpeech(unsigned int speechID);
  int IsSpeechPlaying(unsigned int speechID) const;
  int IsSpeechFinished(unsigned int speechID) const;
  int StreamStoppedDuringSeek(unsigned int speechID) const;
  void PauseSpeechGroup(int on);
  float GetSpeechLength() const;
  CFStringTableResource* GetSpeechGroupStringTable(int group) const;
  CFStringTableResource* GetCurrentSpeechGroupStringTable() const;
  void ChangeCurrentExpression(CCharacterExpression* expression);
  void Update();

  int AddItemToQueue(unsigned int speechID, EPSESpeechGroup group, EPSESpeechPriority priority,
                     CCharacterExpression* expression, int preseekOnly);
  int RemoveItemFromQueue(unsigned int speechID);
  void PlayNextQueueItem();

  static int StreamCallback(_TFStreamHandle* handle, EBSoundStreamCallbackReason reason, void* data, void* manager);
  /// Stops the line's stream (a held pre-seek too) and forgets the line.
  void UnStreamSpeech();

  union {
    unsigned int m_unSpeechFlags;
    struct {  // most significant first
      unsigned int unused : 25;
      unsigned int boHitStreamMarker : 1;
      unsigned int boPreSeekOnly : 1;
      unsigned int boStreamStoppedManually : 1;
      unsigned int boPlayedFromQueue : 1;
      unsigned int boSpeechPreseeking : 1;
      unsigned int boSpeechFinished : 1;
      unsigned int boSpeechPlaying : 1;
    } m_xFlags;
  };
  CQueueData m_axSpeechQueue[3];
  CGroupData m_axSpeechGroupInfo[EPSESPEECH_GROUP_NOOF];
  CCharacterExpression* m_pxCharacterExpression;
  CLipSync* m_pxLipSync;
  _TFStreamHandle* m_pxSpeechStream;
  unsigned int m_unQueueLength;
  unsigned int m_unCurrentSpeechID;
  EPSESpeechPriority m_eCurrentSpeechPriority;
  EPSESpeechGroup m_eCurrentSpeechGroup;
  int m_boPaused;

  static unsigned char* ms_pbStaticAudioStreamData;

 private:
  int StreamSpeech(unsigned int speechID);
};
