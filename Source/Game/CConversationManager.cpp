// The conversation manager (see the header): starting and ending, the lines and their speakers.
// The camera shots are in CConversationManagerCameras.cpp.
#include "Cameras/CCutsceneManager.h"
#include "CConversationManager.h"

#include "qexp_Conversation.h"
#include "qexp_StandardConversationSpeakersHeader.h"

#include <stdio.h>
#include <string.h>

#include "CConversation.h"
#include "CGameMode_ResidentData.h"
#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "CMusicHandler.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "Player/CPropMainCharacter.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "frResetActionList.h"

#define GAME_NEW new ("File", 0, 0x1001)

// --- Tuning ---
static const int kPriorityCutscene = 349;
// A running conversation gives way to a higher number, not to an equal one. Simple lines have 49
// plus the caller's extra priority, so an extra of 100 gives 149 and still loses to a free-roaming
// conversation, while 101 gives 150 and replaces it.
static const int kPriorityFreeRoaming = 149;
static const int kPriorityScripted = 249;
static const int kPrioritySimple = 49;
// Added to the line's end delay when speech refuses it, which keeps a conversation without sound
// from running through its lines in consecutive frames.
static const float kRefusedLineDelaySeconds = 2.0f;
static const float kCutsceneSubtitleSeconds = 2.0f;
static const float kCutsceneSubtitleShowSeconds = 10.0f;
static const float kAnimBlendSeconds = 0.12f;
static const float kCameraBlendSeconds = 1.0f;
static const int kPrefixLength = 9;  // of a line's audio name, before its first '_'
/// The node name the standard speaker settings of a level go under.
static const char kStandardSpeakerSettingsName[] = "Standard Speaker Settings";

// The main character's control types that conversations hold in place.
static const int kControlTypePlatformLast = 2;
static const int kControlTypeGiantPlatform = 7;

namespace {

CGameMode_ResidentData* ResidentData() { return g_globalData.m_pxResidentData; }

CCameraManager* LevelCameras() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxCameraManager : nullptr;
}

void SwitchLevelCamera(CFWorldNode* camera) {
  CCameraBaseNode* node = camera ? dynamic_cast<CCameraBaseNode*>(camera) : nullptr;
  if (CCameraManager* cameras = LevelCameras())
    cameras->SwitchToCamera(node, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, kCameraBlendSeconds, 0, 0, 0, 0, 0);
}

CPropBase* AsProp(CFWorldNode* node) { return node ? dynamic_cast<CPropBase*>(node) : nullptr; }
CPropCharacter* AsCharacter(CFWorldNode* node) { return node ? dynamic_cast<CPropCharacter*>(node) : nullptr; }

/// A character that plays its conversation animations as overlays.
CPropCharacterAnimSystem* OverlayAnims(CFWorldNode* node) {
  CPropCharacter* character = AsCharacter(node);
  return character ? character->m_pxCharacterAnimSystem : nullptr;
}

// Tests that the prop has an actor resource, not that an animation is running;
// HasAnimFinishedOnSpeaker asks that question.
bool ActorAnimating(CFWorldNode* node) {
  CPropBase* prop = AsProp(node);
  return prop && prop->actorResource;
}

}  // namespace

// These two members are set here because Init leaves them alone: the speaker row is reused by
// simple conversations, and the last variation is remembered from one conversation to the next,
// while Init runs again when a conversation starts.
CConversationManager::CConversationManager() : m_pSimpleConversationSpeaker(nullptr), m_nLastVariation(0) {
  Init();
  m_pSimpleConversationSpeaker = GAME_NEW CECConversationSpeakersHeader();
  if (m_pSimpleConversationSpeaker) m_pSimpleConversationSpeaker->InitEntityClass();
}

CConversationManager::~CConversationManager() {
  if (m_pSimpleConversationSpeaker) m_pSimpleConversationSpeaker->Release();
}

CConversationManager* CConversationManager::Resident() {
  CGameMode_ResidentData* resident = ResidentData();
  return resident ? resident->m_pxConversationManager : nullptr;
}

CSpeechManager* CConversationManager::Speech() const {
  CGameMode_ResidentData* resident = ResidentData();
  return resident ? resident->m_pxSpeechManager : nullptr;
}

// Returns the per-conversation state to empty. It overwrites the pointers and flags that
// EndConversation works from, so a running conversation has to be ended before this is called.
void CConversationManager::Init() {
  m_xConversationFlags.allFlags = 0;
  m_nConversationPriority = 0;
  m_xNoSpeakerSubtitleColour = TFColour{255, 255, 255, 255};
  m_pxStrTable = nullptr;
  m_eSpeechGroup = EPSESPEECH_GROUP_NOOF;
  m_pxStandardSpeakerData = nullptr;
  m_pxConversationData = nullptr;
  m_pxConversationOverrideData = nullptr;
  m_pxSimpleSpeaker = nullptr;
  m_eCurrentCameraType = EPSECONVERSATION_CAM_TYPE_RANDOM;
  m_pxOriginalCameraNode = nullptr;
  m_pxConversationCameraNode = nullptr;
  m_paStandardSpeakers = nullptr;
  m_paConversationSpeakers = nullptr;
  m_paOverrideLines = nullptr;
  m_unPreSpeakAnimCRC = m_unPostSpeakAnimCRC = 0;
  m_unBaseLineCRC = m_unCurrentLineCRC = 0;
  m_nCurrentLine = m_nCurrentVariation = 0;
  m_nNoOfLines = m_nNoOfSpeakers = 0;
  m_nLastSpeakerNo = -1;
  m_nCurrentLineOverriddenByLine = -1;
  m_nEndDelay = 0.0f;
  m_nCutsceneSubtitleTimeLeft = 0.0f;
  m_nNoOfStandardSpeakers = 0;
  m_nNoOfOverrideLines = 0;
}

// --- Keys ------------------------------------------------------------------------------------------

unsigned int CConversationManager::GenerateLineCRC(int line) const {
  if (line == 0) return m_unBaseLineCRC;
  char suffix[16];
  snprintf(suffix, sizeof suffix, "_%d", line);
  return bkStringCRC(suffix, m_unBaseLineCRC);
}

unsigned int CConversationManager::GenerateLineVariationCRC(int variation) const {
  if (variation == 0) return m_unBaseLineCRC;
  char suffix[4];
  // 64 is one below 'A' in ASCII: variation 1 gives _A and 26 gives _Z, which with the terminator
  // fits the four-byte buffer.
  snprintf(suffix, sizeof suffix, "_%c", (char)(64 + variation));
  return bkStringCRC(suffix, m_unBaseLineCRC);
}

// Probes the string table until the first gap, so with _1 and _2 present and _3 missing there are
// three lines, even if _4 exists. The base line is counted without a look-up. The table must not
// be null and the base CRC must already be set.
void CConversationManager::CountLinesAndPickVariation() {
  CFStringTableResource* table = m_pxStrTable;
  int lines = 1;
  while (table->FindStringTableEntryByCRC(GenerateLineCRC(lines))) ++lines;
  m_nNoOfLines = lines;
  m_nCurrentVariation = 0;
  if (m_nNoOfLines != 1) return;
  // Variations run A to Z after the base line.
  int variations = 1;
  while (variations < 27 && table->FindStringTableEntryByCRC(GenerateLineVariationCRC(variations))) ++variations;
  if (variations <= 1) return;
  // The pick runs from 0, the plain base line, to variations - 1. A repeat of the last pick moves
  // on by one and wraps: with three choices, 2 after 2 becomes 0.
  int pick = bmVanillaRand() % variations;
  if (pick == m_nLastVariation) pick = (pick + 1) % variations;
  m_nLastVariation = m_nCurrentVariation = pick;
  // The base CRC stays as it was, since IsConversationActive recognises the conversation by it
  // whichever variation is spoken.
  m_unCurrentLineCRC = GenerateLineVariationCRC(pick);
}

// --- Starting --------------------------------------------------------------------------------------

int CConversationManager::IsConversationAllowed(CFWorldNodeDataTable*, int priority, int chanceOfPlaying) {
  CGameMode_ResidentData* resident = ResidentData();
  // Tested before the priorities, so a cutscene that has left the inactive state refuses
  // conversations of whatever priority.
  if (resident && resident->m_pxCutsceneManager && resident->m_pxCutsceneManager->m_cutsceneState != ECUTSCENESTATE_INACTIVE)
    return 0;
  // An equal priority is refused too: a scripted conversation at 249 cannot replace another
  // scripted one.
  if (m_xConversationFlags.boActive && m_nConversationPriority >= priority) return 0;
  if (chanceOfPlaying >= 100) return 1;
  if (chanceOfPlaying <= 0) return 0;
  // The remainder lies between 0 and 99, so a chance of 30 accepts 0 to 29. Chances of 0 and 100
  // were settled above without drawing a random number.
  return bmVanillaRand() % 100 < chanceOfPlaying;
}

CFStringTableResource* CConversationManager::FindSpeechGroupStringTable() {
  // The level's group is written back to m_eSpeechGroup, because HandLineToSpeech later plays from
  // that same member. A group named by the caller is left as it is, and a level setting of NOOF or
  // above is ignored.
  if (m_eSpeechGroup == EPSESPEECH_GROUP_NOOF) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
    if (settings && settings->speechGroup < EPSESPEECH_GROUP_NOOF) m_eSpeechGroup = (EPSESpeechGroup)settings->speechGroup;
  }
  CSpeechManager* speech = Speech();
  return speech ? speech->GetSpeechGroupStringTable(m_eSpeechGroup) : nullptr;
}

int CConversationManager::StartConversation(CConversation* conversation, EPSESpeechGroup group, int boPreSeek,
                                            int boUsedInCutscene) {
  CECConversation* settings = conversation ? conversation->GetSettings() : nullptr;
  if (!settings) {
    bkPrintf("CConversationManager::StartConversation: node %08x is no conversation; not started\n",
             conversation ? conversation->crc : 0u);
    return 0;
  }
  const int priority = boUsedInCutscene ? kPriorityCutscene
                       : settings->freeRoaming ? kPriorityFreeRoaming
                                               : kPriorityScripted;
  if (!IsConversationAllowed(conversation, priority, 100)) return 0;
  // The old conversation is ended while its pointers are still in place, and Init then clears
  // them. Passing 1 skips its closing actions: they would need further calls of Update, and Init
  // would wipe the flag that keeps them going.
  EndConversation(1);
  Init();
  m_eSpeechGroup = group;
  m_pxStrTable = FindSpeechGroupStringTable();
  // By this point the previous conversation has already ended, so a failure here leaves none
  // running.
  if (!m_pxStrTable) {
    bkPrintf("CConversationManager: speech group %d has no string table; conversation %08x not started\n",
             (int)m_eSpeechGroup, conversation->crc);
    return 0;
  }
  m_pxConversationData = conversation;
  m_pxConversationOverrideData = dynamic_cast<CFWorldNodeDataTable*>(settings->conversationOverride.Node());
  if (m_pxConversationOverrideData) {
    // The row array is borrowed from the node, not copied, as are the standard and the
    // conversation's own rows below; the nodes must outlive the conversation.
    m_paOverrideLines = m_pxConversationOverrideData->rows;
    m_nNoOfOverrideLines = m_pxConversationOverrideData->noofRows;
  }
  m_xConversationFlags.boFreeRoamConversation = settings->freeRoaming ? 1 : 0;
  m_xConversationFlags.boCutsceneConversation = boUsedInCutscene ? 1 : 0;
  m_unBaseLineCRC = m_unCurrentLineCRC = settings->baseLine.attributeCRC;
  CountLinesAndPickVariation();
  m_pxStandardSpeakerData = dynamic_cast<CFWorldNodeDataTable*>(settings->standardSpeakers.Node());
  if (m_pxStandardSpeakerData) {
    m_paStandardSpeakers = m_pxStandardSpeakerData->rows;
    m_nNoOfStandardSpeakers = m_pxStandardSpeakerData->noofRows;
  }
  m_paConversationSpeakers = conversation->rows;
  m_nNoOfSpeakers = conversation->rows ? conversation->noofRows : 0;
  // Comes after the flags, speaker rows and standard rows are set, as it reads them, and before
  // the camera is placed, as it may move a speaker to its start point.
  SetupSpeakers();

  // Scripted conversations take over the camera; free-roaming and cutscene ones leave it alone.
  // TidyUpAfterEnd makes the same test before giving the camera back, so the two conditions must
  // stay in step.
  if (!m_xConversationFlags.boFreeRoamConversation && !m_xConversationFlags.boCutsceneConversation) {
    CCameraManager* cameras = LevelCameras();
    // Remembered before the switch below, or the conversation's own camera would be taken for the
    // one to return to.
    m_pxOriginalCameraNode = cameras ? cameras->m_pxActiveCamera : nullptr;
    m_pxConversationCameraNode = settings->defaultCamera.Node();
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CFWorldNode* first = SpeakerNode(0);
    if (level && m_pxConversationCameraNode && m_nNoOfSpeakers > 0 && first && first->transform &&
        m_pxConversationCameraNode->transform) {
      for (int i = 0; i < 3; ++i) {
        level->lastCameraPos[i] = first->transform->position[i];
        m_pxConversationCameraNode->transform->position[i] = first->transform->position[i];
      }
      if (first->room && m_pxConversationCameraNode->room != first->room) {
        m_pxConversationCameraNode->ReattachNode(first->room, nullptr);
        m_pxConversationCameraNode->room = first->room;
      }
      SwitchLevelCamera(m_pxConversationCameraNode);
    }
  }
  m_xConversationFlags.boPlayDefaultAnimAtEnd = settings->playDefaultAnimAtEnd ? 1 : 0;
  m_xConversationFlags.boPreSeek = boPreSeek ? 1 : 0;
  m_xConversationFlags.boActive = 1;
  conversation->m_xConversationFlags.boActive = 1;
  m_nConversationPriority = priority;
  if (priority == kPriorityScripted) g_globalData.HideHudComplete(0);
  if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->SetNonIntrusiveVolumes(1);
  // In a cutscene the sound is handed over at once, without an expression, and the text waits for
  // NextCutsceneConversationLine to call PlayLine.
  if (m_xConversationFlags.boCutsceneConversation)
    HandLineToSpeech(nullptr, EPSESPEECH_PRIORITY_CUTSCENE);
  else
    PlayLine();
  // A result of 0 does not mean that nothing started: the conversation can be active with its
  // first line refused, or still waiting for a pre-speak animation.
  return m_xConversationFlags.boOkToPlay;
}

int CConversationManager::StartSimpleConversation(unsigned int baseLineCRC, CFWorldNode* speaker,
                                                  unsigned char chanceOfPlaying, EPSESpeakerType speakerType,
                                                  const TFColour* subtitleColour, char additionalPriority,
                                                  EPSESpeechGroup group, int boPreSeek, int boUsedInCutscene) {
  const int priority = kPrioritySimple + additionalPriority;
  if (!IsConversationAllowed(nullptr, boUsedInCutscene ? kPriorityCutscene : priority, chanceOfPlaying)) return 0;
  EndConversation(1);
  Init();
  m_eSpeechGroup = group;
  m_pxStrTable = FindSpeechGroupStringTable();
  if (!m_pxStrTable) {
    bkPrintf("CConversationManager: speech group %d has no string table; line %08x not started\n",
             (int)m_eSpeechGroup, baseLineCRC);
    return 0;
  }
  m_unBaseLineCRC = m_unCurrentLineCRC = baseLineCRC;
  CountLinesAndPickVariation();
  // Counting as free-roaming too keeps a simple line out of the camera, HUD and movement steps
  // that the shared methods take for scripted conversations.
  m_xConversationFlags.boFreeRoamConversation = 1;
  m_xConversationFlags.boSimpleConversation = 1;
  m_xConversationFlags.boCutsceneConversation = boUsedInCutscene ? 1 : 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFWorldNode* standard = level && level->worldSector ? level->worldSector->FindNode(kStandardSpeakerSettingsName)
                                                      : nullptr;
  m_pxStandardSpeakerData = dynamic_cast<CFWorldNodeDataTable*>(standard);
  if (m_pxStandardSpeakerData) {
    m_paStandardSpeakers = m_pxStandardSpeakerData->rows;
    m_nNoOfStandardSpeakers = m_pxStandardSpeakerData->noofRows;
  }
  if (m_pSimpleConversationSpeaker) {
    // The row is shared by successive simple lines, so it is reset before use; a speaker type
    // outside the enumeration becomes UNDEFINED.
    m_pSimpleConversationSpeaker->InitEntityClass();
    m_pSimpleConversationSpeaker->speakerType =
        speakerType >= 0 && speakerType < EPSESPEAKER_TYPE_NOOF_ENTRIES ? speakerType : EPSESPEAKER_TYPE_UNDEFINED;
  }
  m_nNoOfSpeakers = 1;
  m_pxSimpleSpeaker = speaker;
  if (subtitleColour) m_xNoSpeakerSubtitleColour = *subtitleColour;
  // The caller's colour, or the white set by Init, goes in before SetupSpeakers, which replaces it
  // when a standard speaker of the same type is found.
  if (m_pSimpleConversationSpeaker) m_pSimpleConversationSpeaker->subtitleColour = m_xNoSpeakerSubtitleColour;
  SetupSpeakers();
  m_nConversationPriority = priority;
  m_xConversationFlags.boPreSeek = boPreSeek ? 1 : 0;
  m_xConversationFlags.boActive = 1;
  m_xConversationFlags.boPlayDefaultAnimAtEnd = 1;
  if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->SetNonIntrusiveVolumes(1);
  if (m_xConversationFlags.boCutsceneConversation)
    HandLineToSpeech(nullptr, EPSESPEECH_PRIORITY_CUTSCENE);
  else
    PlayLine();
  return m_xConversationFlags.boOkToPlay;
}

void CConversationManager::HandLineToSpeech(CCharacterExpression* expression, EPSESpeechPriority priority) {
  CSpeechManager* speech = Speech();
  const int preSeekOnly = m_xConversationFlags.boPreSeek && m_nCurrentLine == 0;
  const int ok = speech && speech->PlaySpeech(m_unCurrentLineCRC, m_eSpeechGroup, expression, priority, 0, preSeekOnly);
  m_xConversationFlags.boOkToPlay = ok ? 1 : 0;
  // Adds to the delay instead of setting it, so the override row's own pause is kept: 1.5 seconds
  // become 3.5. PlayLine therefore sets m_nEndDelay before it calls this. A missing speech manager
  // counts as a refusal.
  if (!ok) m_nEndDelay += kRefusedLineDelaySeconds;
}

// --- Speakers --------------------------------------------------------------------------------------

CECConversationSpeakersHeader* CConversationManager::Speaker(int i) const {
  if (m_xConversationFlags.boSimpleConversation) return i == 0 ? m_pSimpleConversationSpeaker : nullptr;
  if (!m_paConversationSpeakers || i < 0 || i >= m_nNoOfSpeakers) return nullptr;
  return dynamic_cast<CECConversationSpeakersHeader*>(m_paConversationSpeakers[i]);
}

CFWorldNode* CConversationManager::SpeakerNode(int i) const {
  if (m_xConversationFlags.boSimpleConversation) return i == 0 ? m_pxSimpleSpeaker : nullptr;
  CECConversationSpeakersHeader* row = Speaker(i);
  return row ? row->speaker.Node() : nullptr;
}

void CConversationManager::CopySettingsFromStandardSpeaker(int i) {
  CECConversationSpeakersHeader* row = Speaker(i);
  if (!row) return;
  CECConversationSpeakersHeader& own = *row;
  const CECStandardConversationSpeakersHeader* standard = nullptr;
  for (int s = 0; m_paStandardSpeakers && s < m_nNoOfStandardSpeakers && !standard; ++s) {
    const CECStandardConversationSpeakersHeader* candidate =
        dynamic_cast<const CECStandardConversationSpeakersHeader*>(m_paStandardSpeakers[s]);
    if (candidate && candidate->speakerType == own.speakerType) standard = candidate;
  }
  if (standard) {
    const CECStandardConversationSpeakersHeader& from = *standard;
    // A simple line takes the whole standard row. Other conversations fill in just what their own
    // row leaves blank, blank meaning a CRC of 0, an offset of zero on all three axes, an empty
    // prefix or a colour with alpha 0.
    const bool all = m_xConversationFlags.boSimpleConversation;
    if (all || !own.defaultTalkAnimation.attributeCRC) own.defaultTalkAnimation = from.defaultTalkAnimation;
    if (all || !own.defaultListenAnimation.attributeCRC) own.defaultListenAnimation = from.defaultListenAnimation;
    if (all || !own.cameraFocusNode.attributeCRC) own.cameraFocusNode = from.cameraFocusNode;
    if (all || (own.cameraFocusOffset[0] == 0.0f && own.cameraFocusOffset[1] == 0.0f && own.cameraFocusOffset[2] == 0.0f))
      for (int k = 0; k < 3; ++k) own.cameraFocusOffset[k] = from.cameraFocusOffset[k];
    if (all || !own.speakerPrefix[0]) memcpy(own.speakerPrefix, from.speakerPrefix, sizeof own.speakerPrefix);
    if (all || own.subtitleColour.a == 0) own.subtitleColour = from.subtitleColour;
  }
  // The row has taken its standard settings once; a later start of the conversation keeps them.
  own.speakerType = EPSESPEAKER_TYPE_UNDEFINED;
}

void CConversationManager::SetupSpeakers() {
  const bool simple = m_xConversationFlags.boSimpleConversation;
  const bool freeRoaming = m_xConversationFlags.boFreeRoamConversation;
  const bool cutscene = m_xConversationFlags.boCutsceneConversation;
  for (int i = 0; i < m_nNoOfSpeakers; ++i) {
    CECConversationSpeakersHeader* row = Speaker(i);
    CFWorldNode* node = SpeakerNode(i);
    // The phone type has to be read before CopySettingsFromStandardSpeaker, which resets
    // speakerType to UNDEFINED.
    if (row && !simple && row->speakerType == EPSESPEAKER_TYPE_PHONE) {
      m_xConversationFlags.boPhoneBoxConv = 1;
      if (CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0]) lead->m_eMoveState = 4;
    }
    CopySettingsFromStandardSpeaker(i);
    // Rows without a node have still received their settings above, as GetSpeakerIndex needs their
    // prefix and PreSeekComplete their subtitle colour even when no node speaks the line.
    if (!node) continue;
    if (!simple && !cutscene && row)
      if (CFWorldNode* start = row->startPoint.Node(); start && start->transform && node->transform) {
        for (int k = 0; k < 4; ++k) {
          node->transform->position[k] = start->transform->position[k];
          node->transform->orientation[k] = start->transform->orientation[k];
        }
        node->Teleport();
      }
    CPropBase* prop = AsProp(node);
    if (!prop) continue;
    if (!freeRoaming && !simple) prop->PrepareForCutscene();
    if (!freeRoaming && !cutscene) prop->StopSimulationMovement();
    if (simple || !row) continue;
    const unsigned int listen = row->defaultListenAnimation.attributeCRC;
    CPropMainCharacter* lead = dynamic_cast<CPropMainCharacter*>(node);
    if (lead) {
      CPropCharacterAnimSystem* anims = OverlayAnims(node);
      if (anims && !freeRoaming && !cutscene) {
        const int controlType = lead->ControlType();
        if (controlType >= 0 && controlType <= kControlTypePlatformLast)
          lead->m_xStateSystem.ChangeToState(&lead->m_xStates.xMove);
        else if (controlType == kControlTypeGiantPlatform)
          lead->m_xStateSystem.ChangeToState(&lead->m_xStates.xGiantNimbrel);
        anims->StopAllOverlayAnims(kAnimBlendSeconds);
        anims->OverlaySingleCustomAnim(listen, kAnimBlendSeconds, kAnimBlendSeconds, -1);
      }
    } else if (ActorAnimating(node) && !OverlayAnims(node)) {
      // Reached by props without an overlay system. Other characters that have one get no
      // listening animation here; PlayLine starts it once they have spoken and the turn passes on.
      prop->PlayAnimOfType(listen, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, 0, kAnimBlendSeconds, 1.0f, 0.0f);
    }
  }
}

// --- Lines -----------------------------------------------------------------------------------------

int CConversationManager::GetLineOverriddenBy(int line) const {
  if (!m_paOverrideLines) return -1;
  // With a variation chosen, the line number no longer matters: variation 2 looks for the base
  // line's CRC continued with _B. The first matching row wins.
  const unsigned int key = m_nCurrentVariation ? GenerateLineVariationCRC(m_nCurrentVariation) : GenerateLineCRC(line);
  for (int i = 0; i < m_nNoOfOverrideLines; ++i) {
    const CECConversationOverrideHeader* row = dynamic_cast<const CECConversationOverrideHeader*>(m_paOverrideLines[i]);
    if (row && row->speech.attributeCRC == key) return i;
  }
  return -1;
}

const CECConversationOverrideHeader* CConversationManager::OverrideRow() const {
  // An index of -1, or any other outside the rows, gives null, and the getters that use this then
  // fall back to their defaults.
  const int i = m_nCurrentLineOverriddenByLine;
  if (!m_paOverrideLines || i < 0 || i >= m_nNoOfOverrideLines) return nullptr;
  return dynamic_cast<const CECConversationOverrideHeader*>(m_paOverrideLines[i]);
}

float CConversationManager::GetEndDelayTime() const {
  const CECConversationOverrideHeader* row = OverrideRow();
  return row ? row->delayAfterSpeech : 0.0f;
}

int CConversationManager::GetSpeakerIndex() const {
  const CECConversationOverrideHeader* row = OverrideRow();
  // An override row that names a speaker settles the matter. If that node is not among the
  // conversation's speakers the answer is -1, with no attempt at the audio name.
  if (row && row->speaker.Node()) {
    for (int i = 0; i < m_nNoOfSpeakers; ++i)
      if (SpeakerNode(i) == row->speaker.Node()) return i;
    return -1;
  }
  const char* audio = m_pxStrTable ? m_pxStrTable->FindAudioNameByCRC(m_unCurrentLineCRC) : nullptr;
  if (!audio) return -1;
  // The prefix is what stands before the first underscore, at most nine characters: HERO_01 gives
  // HERO, and ABCDEFGHIJ_01 gives ABCDEFGHI. It must equal a row's speakerPrefix exactly, capitals
  // included.
  char prefix[kPrefixLength + 1];
  int n = 0;
  while (n < kPrefixLength && audio[n] && audio[n] != '_') prefix[n] = audio[n], ++n;
  prefix[n] = 0;
  for (int i = 0; i < m_nNoOfSpeakers; ++i) {
    const CECConversationSpeakersHeader* speaker = Speaker(i);
    if (speaker && !strcmp(speaker->speakerPrefix, prefix)) return i;
  }
  return -1;
}

CCharacterExpression* CConversationManager::GetExpressionForSpeaker(int i) const {
  CPropCharacter* character = AsCharacter(SpeakerNode(i));
  return character ? character->m_pxCharacterExpression : nullptr;
}

/// The override row's value applies when the row names no speaker or this one.
static bool RowAppliesTo(const CECConversationOverrideHeader* row, CFWorldNode* speaker) {
  return row && (!row->speaker.Node() || row->speaker.Node() == speaker);
}

unsigned int CConversationManager::GetAnimForSpeaker(int i) const {
  const CECConversationOverrideHeader* row = OverrideRow();
  // A row without an animation falls through to the speaker's default talk animation, whereas the
  // pre- and post-speak getters below return 0, which means none is played.
  if (RowAppliesTo(row, SpeakerNode(i)) && row->animation.attributeCRC) return row->animation.attributeCRC;
  const CECConversationSpeakersHeader* speaker = Speaker(i);
  return speaker ? speaker->defaultTalkAnimation.attributeCRC : 0;
}

unsigned int CConversationManager::GetPreSpeakAnimForSpeaker(int i) const {
  const CECConversationOverrideHeader* row = OverrideRow();
  return RowAppliesTo(row, SpeakerNode(i)) ? row->preSpeakAnim.attributeCRC : 0;
}

unsigned int CConversationManager::GetPostSpeakAnimForSpeaker(int i) const {
  const CECConversationOverrideHeader* row = OverrideRow();
  return RowAppliesTo(row, SpeakerNode(i)) ? row->postSpeakAnim.attributeCRC : 0;
}

int CConversationManager::IsLoopingAnimRequired(int i) const {
  const CECConversationOverrideHeader* row = OverrideRow();
  return RowAppliesTo(row, SpeakerNode(i)) ? row->loopingAnim != 0 : 1;
}

// The CRC is ignored: this asks whether the actor is playing anything at all. A missing node, prop
// or actor counts as finished, so a wait on speaker -1 cannot hang.
int CConversationManager::HasAnimFinishedOnSpeaker(int i, unsigned int) const {
  CPropBase* prop = AsProp(SpeakerNode(i));
  return !prop || !prop->actorResource || !prop->actorResource->IsAnimPlaying();
}

void CConversationManager::PlayAnimOnSpeaker(int i, unsigned int animCRC, int boLoop) {
  CFWorldNode* node = SpeakerNode(i);
  if (!animCRC || !node) return;
  if (CPropCharacterAnimSystem* anims = OverlayAnims(node)) {
    anims->OverlaySingleCustomAnim(animCRC, kAnimBlendSeconds, kAnimBlendSeconds, boLoop ? -1 : 1);
  } else if (CPropBase* prop = AsProp(node)) {
    prop->PlayAnimOfType(animCRC, boLoop ? EFANIMLOOPSTYLE_SEGMENT : EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, 0,
                         kAnimBlendSeconds, 1.0f, 0.0f);
  }
}

void CConversationManager::ClearSubtitle() { g_globalData.m_nCurrentSubtitle = 0; }

// Sets up and starts the current line. A line with a pre-speak animation passes through here
// twice: the first call starts the animation and returns, and Update calls again when it has
// finished. Lines that have no text are skipped.
void CConversationManager::PlayLine() {
  m_xConversationFlags.boTryAgainAllowed = 1;
  _TBStringTableString* entry = m_pxStrTable ? m_pxStrTable->FindStringTableEntryByCRC(m_unCurrentLineCRC) : nullptr;
  if (!entry || !entry->string || !entry->string[0]) {
    MoveOntoNextLine();
    return;
  }
  const bool cutscene = m_xConversationFlags.boCutsceneConversation;
  // Looked up before what follows, because the delay, speaker, animation and action steps read the
  // override row through this index.
  m_nCurrentLineOverriddenByLine = GetLineOverriddenBy(m_nCurrentLine);
  m_nEndDelay = GetEndDelayTime();
  const int speaker = m_xConversationFlags.boSimpleConversation ? -1 : GetSpeakerIndex();
  if (!m_xConversationFlags.boFreeRoamConversation && !cutscene)
    if (CFWorldNode* camera = GetCamera(speaker)) SwitchLevelCamera(camera);
  // A non-zero m_unPreSpeakAnimCRC means this line's animation has already been started, so the
  // second call passes on to the speech. MoveOntoNextLine zeroes it for the next line.
  if (speaker >= 0 && !cutscene && !m_unPreSpeakAnimCRC) {
    if (const unsigned int pre = GetPreSpeakAnimForSpeaker(speaker)) {
      m_unPreSpeakAnimCRC = pre;
      PlayAnimOnSpeaker(speaker, pre, 0);
      ClearSubtitle();
      m_nCutsceneSubtitleTimeLeft = 0.0f;
      m_xConversationFlags.boPreseeking = 0;
      return;  // the line goes on once the animation has finished
    }
  }
  const CECConversationOverrideHeader* row = OverrideRow();
  if (row && row->actions) {
    // Reset here so that Update runs the list afresh; boActionsSpecified then holds the line open
    // until the list reports that it is done.
    frResetActionList(row->actions);
    m_xConversationFlags.boActionsSpecified = 1;
  } else {
    m_xConversationFlags.boActionsSpecified = 0;
  }
  CCharacterExpression* expression = speaker >= 0 ? GetExpressionForSpeaker(speaker) : nullptr;
  CSpeechManager* speech = Speech();
  if (cutscene) {
    if (speech) speech->ChangeCurrentExpression(expression);
  } else {
    HandLineToSpeech(expression, EPSESPEECH_PRIORITY_CONVERSATION);
  }
  // The subtitle waits for the sound: if the stream is not ready, boPreseeking makes Update show
  // it later. Refused lines and cutscene lines have no seek to wait for and show it at once.
  if (m_xConversationFlags.boOkToPlay && !cutscene) {
    if (speech && speech->SpeechHasPreseeked(m_unCurrentLineCRC))
      PreSeekComplete(speaker);
    else
      m_xConversationFlags.boPreseeking = 1;
  } else {
    PreSeekComplete(speaker);
  }
  if (speaker >= 0) PlayAnimOnSpeaker(speaker, GetAnimForSpeaker(speaker), IsLoopingAnimRequired(speaker));
  // The previous speaker goes back to listening when the turn passes to someone else. Two lines in
  // a row by one speaker skip this, so the talk animation just started is not replaced.
  if (!cutscene && m_nLastSpeakerNo != speaker && m_nLastSpeakerNo >= 0) {
    const CECConversationSpeakersHeader* last = Speaker(m_nLastSpeakerNo);
    if (last) PlayAnimOnSpeaker(m_nLastSpeakerNo, last->defaultListenAnimation.attributeCRC, 1);
  }
  // Stored last, as the comparison above needs the old value; Update later passes it to
  // PreSeekComplete as the current line's speaker.
  m_nLastSpeakerNo = speaker;
}

void CConversationManager::PreSeekComplete(int speaker) {
  m_xConversationFlags.boPreseeking = 0;
  CGlobalData& g = g_globalData;
  g.m_nCurrentSubtitle = (int)m_unCurrentLineCRC;
  TFColour colour = m_xNoSpeakerSubtitleColour;
  if (m_xConversationFlags.boSimpleConversation && m_pSimpleConversationSpeaker)
    colour = m_pSimpleConversationSpeaker->subtitleColour;
  else if (const CECConversationSpeakersHeader* row = speaker >= 0 ? Speaker(speaker) : nullptr)
    colour = row->subtitleColour;
  g.m_xCurrentSubtitleColour[0] = colour.r, g.m_xCurrentSubtitleColour[1] = colour.g;
  g.m_xCurrentSubtitleColour[2] = colour.b, g.m_xCurrentSubtitleColour[3] = colour.a;
  if (m_xConversationFlags.boCutsceneConversation) {
    g.m_nSubtitleTotalTime = kCutsceneSubtitleSeconds;
    m_nCutsceneSubtitleTimeLeft = kCutsceneSubtitleShowSeconds;
  } else {
    CSpeechManager* speech = Speech();
    g.m_nSubtitleTotalTime = speech ? speech->GetSpeechLength() : 0.0f;
  }
}

void CConversationManager::MoveOntoNextLine() {
  // Cleared before PlayLine, which would otherwise take the next line's pre-speak animation as
  // already played.
  m_unPreSpeakAnimCRC = m_unPostSpeakAnimCRC = 0;
  ++m_nCurrentLine;
  if (m_nCurrentLine < m_nNoOfLines) {
    m_unCurrentLineCRC = GenerateLineCRC(m_nCurrentLine);
    PlayLine();
  } else {
    EndConversation(0);
  }
}

// More than a query: it clears the subtitle and counts down the end delay, so it is meant to be
// called once a frame. The delay starts to run when speech, actions and any post-speak animation
// are over.
int CConversationManager::HasCurrentLineFinished() {
  CSpeechManager* speech = Speech();
  // While sound started under the base CRC is still playing, no cutscene line counts as finished,
  // and moving on is left to NextCutsceneConversationLine.
  if (m_xConversationFlags.boCutsceneConversation && speech && speech->IsSpeechPlaying(m_unBaseLineCRC)) return 0;
  if (speech && speech->IsSpeechPlaying(m_unCurrentLineCRC)) return 0;
  ClearSubtitle();
  m_nCutsceneSubtitleTimeLeft = 0.0f;
  if (m_xConversationFlags.boActionsSpecified) return 0;
  if (m_unPostSpeakAnimCRC && !HasAnimFinishedOnSpeaker(m_nLastSpeakerNo, m_unPostSpeakAnimCRC)) return 0;
  if (m_nEndDelay > 0.0f) {
    // With 0.05 seconds left and frames of 1/30 second, two calls count down to about 0.017 and
    // then below 0, and the third returns 1.
    m_nEndDelay -= CFSystem::deltaTSeconds;
    return 0;
  }
  return 1;
}

void CConversationManager::NextCutsceneConversationLine() {
  if (!m_xConversationFlags.boActive || !m_xConversationFlags.boCutsceneConversation) return;
  if (!m_xConversationFlags.boCutsceneConversationStarted) {
    m_xConversationFlags.boCutsceneConversationStarted = 1;
    PlayLine();
  } else {
    MoveOntoNextLine();
  }
}

int CConversationManager::IsConversationActive(unsigned int baseLineCRC) const {
  return baseLineCRC && m_xConversationFlags.boActive && m_unBaseLineCRC == baseLineCRC;
}

// --- The frame -------------------------------------------------------------------------------------

void CConversationManager::Update() {
  // One frame takes the seek first, then the closing actions, the cutscene's wait, the pre-speak
  // animation, the line's actions and lastly its end. Several stages return early, so their order
  // decides what can hold up what.
  if (!m_xConversationFlags.boActive) return;
  CSpeechManager* speech = Speech();
  if (m_xConversationFlags.boPreseeking) {
    if (speech && speech->SpeechHasPreseeked(m_unCurrentLineCRC)) {
      PreSeekComplete(m_nLastSpeakerNo);
    } else if (m_xConversationFlags.boTryAgainAllowed && speech && speech->IsSpeechFinished(m_unCurrentLineCRC)) {
      // The line's stream ended during its seek: the same line once more.
      m_xConversationFlags.boTryAgainAllowed = 0;
      --m_nCurrentLine;
      MoveOntoNextLine();
      // PlayLine has set the flag again inside that call; clearing it a second time limits the
      // line to one retry.
      m_xConversationFlags.boTryAgainAllowed = 0;
    }
  }
  if (m_xConversationFlags.boEndConversation) {
    CECConversation* settings = m_pxConversationData ? m_pxConversationData->GetSettings() : nullptr;
    CFActionListEntry* actions = settings ? settings->postConversationActions : nullptr;
    // The list is executed every frame until it reports completion; boActive stays set meanwhile,
    // so conversations of equal or lower priority are still refused.
    if (!actions || frExecActionList(&actions)) TidyUpAfterEnd();
    return;
  }
  if (m_xConversationFlags.boCutsceneConversation && !m_xConversationFlags.boCutsceneConversationStarted) return;
  if (m_xConversationFlags.boCutsceneConversation && m_nCutsceneSubtitleTimeLeft > 0.0f) {
    m_nCutsceneSubtitleTimeLeft -= CFSystem::deltaTSeconds;
    if (m_nCutsceneSubtitleTimeLeft <= 0.0f) {
      m_nCutsceneSubtitleTimeLeft = 0.0f;
      ClearSubtitle();
    }
  }
  if (m_unPreSpeakAnimCRC) {
    // The speaker of the line waiting for its pre-speak animation.
    const int speaker = m_xConversationFlags.boSimpleConversation ? -1 : GetSpeakerIndex();
    if (HasAnimFinishedOnSpeaker(speaker, m_unPreSpeakAnimCRC)) PlayLine();
    return;
  }
  if (m_xConversationFlags.boActionsSpecified) {
    const CECConversationOverrideHeader* row = OverrideRow();
    CFActionListEntry* actions = row ? row->actions : nullptr;
    if (!actions || frExecActionList(&actions)) m_xConversationFlags.boActionsSpecified = 0;
  }
  if (!HasCurrentLineFinished()) return;
  // A CRC set here means that the post-speak animation was started earlier and has now finished,
  // as HasCurrentLineFinished waits for it.
  if (m_unPostSpeakAnimCRC) {
    MoveOntoNextLine();
    return;
  }
  const unsigned int post = m_nLastSpeakerNo >= 0 ? GetPostSpeakAnimForSpeaker(m_nLastSpeakerNo) : 0;
  if (post) {
    // Recording the CRC makes the next calls of HasCurrentLineFinished wait for this animation,
    // and the branch above then moves on.
    m_unPostSpeakAnimCRC = post;
    PlayAnimOnSpeaker(m_nLastSpeakerNo, post, 0);
    ClearSubtitle();
    m_nCutsceneSubtitleTimeLeft = 0.0f;
  } else {
    MoveOntoNextLine();
  }
}

// --- Ending ----------------------------------------------------------------------------------------

void CConversationManager::EndConversation(int boSkipPostActions) {
  // Called with 1 while the closing actions are still running, this cuts them short, because
  // boActive stays set until TidyUpAfterEnd.
  if (!m_xConversationFlags.boActive) return;
  if (CSpeechManager* speech = Speech()) speech->StopSpeech(m_unCurrentLineCRC);
  const bool simple = m_xConversationFlags.boSimpleConversation;
  const bool cutscene = m_xConversationFlags.boCutsceneConversation;
  if (!simple && !cutscene) {
    for (int i = 0; i < m_nNoOfSpeakers; ++i) {
      CFWorldNode* node = SpeakerNode(i);
      if (!ActorAnimating(node)) continue;
      if (m_xConversationFlags.boFreeRoamConversation && node == g_globalData.m_axMainCharacters[0]) continue;
      if (CPropCharacterAnimSystem* anims = OverlayAnims(node))
        anims->StopAllOverlayAnims(kAnimBlendSeconds);
      else if (m_xConversationFlags.boPlayDefaultAnimAtEnd)
        if (CFAnimatingActorResource* actor = AsProp(node) ? AsProp(node)->AnimatingActor() : nullptr)
          actor->PlayDefaultAnim(kAnimBlendSeconds, 0);
    }
  }
  if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->SetNonIntrusiveVolumes(0);
  ClearSubtitle();
  m_nCutsceneSubtitleTimeLeft = 0.0f;
  CECConversation* settings = m_pxConversationData ? m_pxConversationData->GetSettings() : nullptr;
  if (!simple && settings && settings->postConversationActions && !boSkipPostActions) {
    // With closing actions the end comes in two stages: this flag hands them to Update, which
    // calls TidyUpAfterEnd once they are done. The list is reset so that a repeated conversation
    // runs it afresh.
    m_xConversationFlags.boEndConversation = 1;
    frResetActionList(settings->postConversationActions);
  } else {
    TidyUpAfterEnd();
  }
}

void CConversationManager::TidyUpAfterEnd() {
  if (!m_xConversationFlags.boFreeRoamConversation && !m_xConversationFlags.boCutsceneConversation) {
    if (m_pxConversationData) {
      CECConversation* settings = m_pxConversationData->GetSettings();
      CFWorldNode* restore = settings ? settings->restoreCamera.Node() : nullptr;
      SwitchLevelCamera(restore ? restore : m_pxOriginalCameraNode);
    }
    g_globalData.RestoreHud(0);
  }
  // Three bits are cleared singly; the pointers, CRCs and remaining flags stay until the next
  // Init.
  m_xConversationFlags.boActive = 0;
  m_xConversationFlags.boPhoneBoxConv = 0;
  m_xConversationFlags.boEndConversation = 0;
  if (m_pxConversationData && !m_xConversationFlags.boSimpleConversation) {
    m_pxConversationData->m_xConversationFlags.boActive = 0;
    // An interrupted conversation counts as played too, since EndConversation(1) also ends here.
    m_pxConversationData->m_xConversationFlags.boPlayed = 1;
  }
}
