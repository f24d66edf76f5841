// STAND-IN until the characters' expressions land: a face that counts its lip-sync starts and stops,
// keeps the last mouth level it was given, and records how it was set up (look limits, eyes, blend
// mouth, flappy-mouth bone) and how often it was updated. Replaced by the character expression's own
// class.
#pragma once

class CFActorResource;

class CCharacterExpression {
 public:
  CCharacterExpression() {}
  explicit CCharacterExpression(CFActorResource* actor) : m_pxActor(actor) {}
  virtual ~CCharacterExpression() {}
  void InitLook(int animControlled, float limitX, float limitY) {
    m_boLook = 1, m_boLookAnimControlled = animControlled, m_fLookLimitX = limitX, m_fLookLimitY = limitY;
  }
  void InitEyes(const int* indices) {
    m_boEyes = 1;
    for (int i = 0; i < 3; ++i) m_anEyes[i] = indices[i];
  }
  void InitBlendMouth(const int* indices) {
    m_boBlendMouth = 1;
    for (int i = 0; i < 12; ++i) m_anMouth[i] = indices[i];
  }
  void InitFlappyMouth(unsigned int boneCRC) { m_unFlappyMouthBone = boneCRC; }
  void Update() { ++m_nUpdates; }
  void StartLipSync() {
    ++m_nLipSyncStarts;
    m_boLipSyncing = 1;
  }
  void StopLipSync() {
    ++m_nLipSyncStops;
    m_boLipSyncing = 0;
  }
  void ExpressLipSync(float relativeVolume) { m_fLastLipSync = relativeVolume; }
  int m_nLipSyncStarts = 0, m_nLipSyncStops = 0, m_boLipSyncing = 0;
  float m_fLastLipSync = -1.0f;
  CFActorResource* m_pxActor = nullptr;
  int m_boLook = 0, m_boLookAnimControlled = 0;
  float m_fLookLimitX = 0.0f, m_fLookLimitY = 0.0f;
  int m_boEyes = 0, m_anEyes[3] = {};
  int m_boBlendMouth = 0, m_anMouth[12] = {};
  unsigned int m_unFlappyMouthBone = 0;
  int m_nUpdates = 0;
};
