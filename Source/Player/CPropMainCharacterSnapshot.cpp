// The main character's snapshot record. Which rows it has depends on the game type the character plays
// when it is written and when it is read (set from the level before any snapshot): the character
// base's record and the move flags always; the graphic record in driving, flying and 2.5D levels; the
// flight, headlight, shooting, spline and lap rows and the spline camera's own record in flying and
// 2.5D levels; reading them switches the headlight as saved and puts a flyer back at its flying
// place. Records come from save files: every row is checked against the record's end, and a
// record cut short is refused with a logged error, its remaining rows left as they were.
#include "Cameras/CSplineCamera.h"
#include "CPropMainCharacter.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"

// The bytes of the rows that follow the move flags in a flying or 2.5D record, before the graphic one.
static const int kSplineFloatRowBytes = 16, kSplineVectorRowBytes = 32;

bool CPropMainCharacter::WritesGraphicRecord() const {
  return m_eCurrentGameType == EPSEGAMETYPE_DRIVING || WritesFlightRecord();
}

bool CPropMainCharacter::WritesFlightRecord() const {
  return m_eCurrentGameType == EPSEGAMETYPE_FLYING || m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM;
}

int CPropMainCharacter::UserFunction1(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  CPropCharacter::UserFunction1(i_pParms);
  UtilWriteUint32(c, m_nMoveFlags);
  if (!WritesGraphicRecord()) return 0;
  SaveGraphicStatus(i_pParms);
  if (!WritesFlightRecord()) return 0;
  UtilWriteFloat(c, m_fFlyBackwards);
  UtilWriteFloat(c, m_fFlyTilt);
  UtilWriteInt(c, m_bHeadlight);
  UtilWriteInt(c, m_nHeadlightType);
  UtilWriteInt(c, m_boEnableShooting);
  UtilWriteFloat(c, m_fWidthPercentage);
  UtilWriteFloat(c, m_fHeightPercentage);
  UtilWriteFloat(c, m_fLastSplinePosTime[0]);
  UtilWriteFloat(c, m_fLastSplinePosTime[1]);
  for (const float* v : {m_vLastSplinePos[0], m_vLastSplinePos[1], m_vLastSplineOri[0], m_vLastSplineOri[1]})
    UtilWriteShortVector(c, v, false);
  // Before the driving set-up there is no checkpoint timer: its lap is written as 0.
  CDrivingCheckpointTimer* timer = m_xStates.xDrive.m_pxCheckpointTimer;
  UtilWriteInt(c, timer ? timer->m_nLapNumber : 0);
  if (m_pxSplineCamera) m_pxSplineCamera->UserFunction1(i_pParms);
  return 0;
}

// Whether the row's n bytes are there; logs the refusal when not.
static bool RowFits(char** c, int n, bool aligned, const char* row, unsigned int node) {
  if (UtilSaveDataFits(c, n, aligned)) return true;
  bkPrintf("CPropMainCharacter: the snapshot record of node %08x is cut short at its %s; the rest is not read\n", node,
           row);
  return false;
}

int CPropMainCharacter::UserFunction2(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  // The character base's record: the defeated flag (its reader logs a record cut short there).
  if (!UtilSaveDataFits(c, 4, true)) return CPropCharacter::UserFunction2(i_pParms);
  CPropCharacter::UserFunction2(i_pParms);
  if (!RowFits(c, 4, true, "move flags", crc)) return 0;
  UtilReadUint32(c, &m_nMoveFlags);
  if (!WritesGraphicRecord()) return 0;
  if (!LoadGraphicStatus(i_pParms)) return 0;
  if (!WritesFlightRecord()) return 0;
  if (!RowFits(c, 20, true, "flight rows", crc)) return 0;
  UtilReadFloat(c, &m_fFlyBackwards);
  UtilReadFloat(c, &m_fFlyTilt);
  UtilReadInt(c, &m_bHeadlight);
  UtilReadInt(c, &m_nHeadlightType);
  UtilReadInt(c, &m_boEnableShooting);
  SwitchHeadlight(m_bHeadlight, m_nHeadlightType);
  if (!RowFits(c, kSplineFloatRowBytes, true, "spline times", crc)) return 0;
  UtilReadFloat(c, &m_fWidthPercentage);
  UtilReadFloat(c, &m_fHeightPercentage);
  UtilReadFloat(c, &m_fLastSplinePosTime[0]);
  UtilReadFloat(c, &m_fLastSplinePosTime[1]);
  if (!RowFits(c, kSplineVectorRowBytes, false, "spline places", crc)) return 0;
  for (float* v : {m_vLastSplinePos[0], m_vLastSplinePos[1], m_vLastSplineOri[0], m_vLastSplineOri[1]})
    UtilReadShortVector(c, v, false);
  m_boInContactWithWall = 0;
  if (!RowFits(c, 4, true, "lap number", crc)) return 0;
  int lap = 0;
  UtilReadInt(c, &lap);
  if (CDrivingCheckpointTimer* timer = m_xStates.xDrive.m_pxCheckpointTimer) timer->m_nLapNumber = lap;
  if (m_pxSplineCamera) m_pxSplineCamera->UserFunction2(i_pParms);
  // A flyer goes back to its place on the restored spline, its own offset in the window kept.
  if (m_eCurrentGameType == EPSEGAMETYPE_FLYING) {
    float position[4];
    GetFlyingPosition(position, nullptr, 0.0f, 0);
    TeleportToPoint(position, nullptr, room);
  }
  for (float& t : m_afMessageTimeLeft) t = 0.0f;
  m_xSkidLevel.Init(0.0f, 0.0f, 0.05f);
  m_xStates.xFly.UserFunction2();
  return 0;
}
