// STAND-IN until the characters' expressions land: a face that counts its lip-sync starts and stops
// and keeps the last mouth level it was given. Replaced by the character expression's own class.
#pragma once

class CCharacterExpression {
 public:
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
};
