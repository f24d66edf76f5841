// A current level with the game-wide objects the script actions and conditions reach (resident
// data, screen fade, pause menu, music handler, progress, effect manager, main characters), a
// camera and a sound context that record what they are asked, and the reading of a block from the
// field values of a script entry.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../WorldRuntime/load_support.h"
#include "qexp_VariableInfoOverlay.h"
#include "FrontEnd/COverlayManager.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Cameras/CRefPointCutsceneActor.h"
#include "Game/CConversationManager.h"
#include "Game/CGameOptions.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "qfcharacteractor.h"
#include "Game/ScriptTargets.h"
#include "LevelObjects/CSplineManager.h"
#include "qexp_ArmouredEnemy.h"
#include "qexp_DefaultParticleSystem.h"
#include "qexp_Character.h"
#include "qexp_HitCharger.h"
#include "qexp_PropPickup.h"
#include "bKernel/crc.h"
#include "qfstreamrecorder.h"
#include "bActor/actorInstance.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/FunctionAction.h"
#include "worldScriptWriterActions.h"
#include "qfscriptcalllog.h"

namespace gametest {

/// printf into a string.
inline std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string F(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}
/// The name CRC of a node name, as the call log writes it.
inline unsigned int N(const char* name) { return bkStringLwrCRC(name, 0); }
/// The same as a field value of a script entry.
inline double Nd(const char* name) { return (double)N(name); }

class RecordingCamera : public CFCameraContext {
 public:
  RecordingCamera() : CFCameraContext("CFCameraContext") {}
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    g_scriptCallLog.Add("CFCameraContext::Wobble(%g, %g, %d, %g)", amplitude, duration, style, wobblesPerSec);
  }
};

class RecordingSounds : public CFSoundContext {
 public:
  RecordingSounds() : CFSoundContext("CFSoundContext") {}
  int PlaySound(unsigned int soundCRC, int volume, unsigned int flags) override {
    g_scriptCallLog.Add("CFSoundContext::PlaySound(%08X, %d, %08X)", soundCRC, volume, flags);
    return 1;
  }
  int PlaySoundPositional(unsigned int soundCRC, int volume, float* position, float minRange, float maxRange,
                          unsigned int flags) override {
    g_scriptCallLog.Add("CFSoundContext::PlaySoundPositional(%08X, %d, %g %g %g, %g, %g, %08X)", soundCRC, volume,
                        position[0], position[1], position[2], minRange, maxRange, flags);
    return 1;
  }
};

/// The player, noting each hit it is given before it takes it.
class RecordingMainCharacter : public CPropMainCharacter {
 public:
  int Hit(EPSEHitType type, CPropBase* from, float* force, float* impact, float damage) override {
    static const float none[3] = {0.0f, 0.0f, 0.0f};
    const float* f = force ? force : none;
    g_scriptCallLog.Add("CPropMainCharacter::Hit(%08X, %d, %08X, %g %g %g, %s, %g)", ScriptLogNode(this), (int)type,
                        ScriptLogNode(from), f[0], f[1], f[2], impact ? "impact" : "none", damage);
    return CPropMainCharacter::Hit(type, from, force, impact, damage);
  }
};

/// An effect node (of kind TBase) that writes to the call log what is done to it: its starts and
/// shut-downs (as its callback hears them), its moves (to its next position), its intensity and its
/// attachment.
template <class TBase>
class TRecordingEffect : public TBase {
 public:
  TRecordingEffect() { this->callback = Hook; }
  static void Hook(CFWorldNodeEffect* e, void*, EFEffectCallbackReason reason) {
    if (reason == EFEFFECTCALLBACKREASON_START) g_scriptCallLog.Add("start(%08X)", ScriptLogNode(e));
    if (reason == EFEFFECTCALLBACKREASON_SHUTDOWN) g_scriptCallLog.Add("shutdown(%08X)", ScriptLogNode(e));
  }
  void Teleport() override {
    const float* p = this->nextTransform->position;
    g_scriptCallLog.Add("Teleport(%08X, %g %g %g)", ScriptLogNode(this), p[0], p[1], p[2]);
    TBase::Teleport();
  }
  int UserFunction4(void* data) override {
    g_scriptCallLog.Add("CFWorldNodeEffect::UserFunction4(%08X, %g)", ScriptLogNode(this), data ? *(float*)data : 0.0f);
    return 1;
  }
  void MakeAttachment(CFWorldNode* attachTo, unsigned int actorNodeCRC, unsigned int newFlags, CFTransform* offset) override {
    g_scriptCallLog.Add("CFWorldNode::MakeAttachment(%08X, %08X, %08X, %08X, %s)", ScriptLogNode(this),
                        ScriptLogNode(attachTo), actorNodeCRC, newFlags, offset ? "offset" : "none");
  }
  /// Finished and hidden (a switch-on starts it), or running and shown (a switch-off shuts it down).
  void SetRunning(bool running) {
    this->effectFlags = running ? 0u : FEFFECTFLAG_FINISHED;
    this->nodeFlags.visible = running;
    this->nodeFlags.enabled = running;
  }
};
using RecordingEffect = TRecordingEffect<CFWorldNodeEffect>;
using RecordingParticles = TRecordingEffect<CFWorldNodeParticleSystem>;

/// The current level, noting the audio packages it is handed.
class RecordingLevel : public CGameMode_World {
 public:
  RecordingLevel() : CGameMode_World(0, "Level", 0) {}
  void SetAudioPackages(const char* const* names, int noofPackages) override {
    std::string line = "CFMode_World::SetAudioPackages(";
    for (int i = 0; i < noofPackages; ++i) line += std::string(i ? ", " : "") + names[i];
    g_scriptCallLog.Add("%s)", line.c_str());
  }
};

/// A block read from its entry's field values, deleted with its nested lists.
struct BlockDeleter {
  void operator()(CFFunctionActionParms* b) const {
    b->FreeData();
    delete b;
  }
};
using BlockPtr = std::unique_ptr<CFFunctionActionParms, BlockDeleter>;

/// Entity-class record values with the token at `at` dropped and all after it (cut), or replaced by a word.
inline qftools::WorldScript Edited(const qftools::WorldScript& v, int at, bool cut) {
  qftools::WorldScript s;
  for (size_t i = 0; i < v.Tokens().size(); ++i) {
    const qftools::WsToken& t = v.Tokens()[i];
    if ((int)i == at) {
      if (cut) break;
      s.Word("oops");
    } else if (t.kind == qftools::WsKind::Hex) {
      s.Hex((uint32_t)t.value);
    } else if (t.kind == qftools::WsKind::Float) {
      s.Float(t.f);
    } else if (t.kind == qftools::WsKind::Word) {
      s.Word(t.text);
    } else {
      s.Int(t.value);
    }
  }
  return s;
}

/// Gives the spline straight segments (speed 1) through the knots, in order, and its length.
inline void StraightSpline(CFWorldNodeSpline* spline, std::initializer_list<std::array<float, 3>> knots) {
  TFSplineParams params = {(int)knots.size(), (int)knots.size() - 1};
  spline->InitialiseFromStructure(&params);
  int i = 0;
  for (const std::array<float, 3>& k : knots) {
    spline->knots[i].localX = k[0], spline->knots[i].localY = k[1], spline->knots[i].localZ = k[2];
    ++i;
  }
  spline->length = spline->speedBasedLength = 0.0f;
  for (int s = 0; s < params.noofSegments; ++s) {
    TFSplineSegment& seg = spline->segments[s];
    seg.entryKnot = &spline->knots[s];
    seg.exitKnot = &spline->knots[s + 1];
    seg.xDelta = seg.exitKnot->localX - seg.entryKnot->localX;
    seg.yDelta = seg.exitKnot->localY - seg.entryKnot->localY;
    seg.zDelta = seg.exitKnot->localZ - seg.entryKnot->localZ;
    seg.length = sqrtf(seg.xDelta * seg.xDelta + seg.yDelta * seg.yDelta + seg.zDelta * seg.zDelta);
    seg.speed = 1.0f;
    spline->length += seg.length;
    spline->speedBasedLength += seg.length;
  }
}

class ScriptTest : public worldtest::EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    savedStack = feModeStack;
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    savedDelta = CFSystem::deltaT60ths;
    CFSystem::deltaT60ths = 1.0f;
    level = new ("File", 0, 0x1001) RecordingLevel();
    level->fCreateAttachmentPool();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, level);
    level->cameraContext = new ("File", 0, 0x1001) RecordingCamera();
    level->soundContext = new ("File", 0, 0x1001) RecordingSounds();
    CGlobalData& g = g_globalData;
    g.m_pxCurrentLevel = level;
    g.m_pxProjectileManager = level->m_pxProjectileManager;
    g.m_pxPickupManager = level->m_pxPickupManager;
    g.m_pxHotOrColdManager = level->m_pxHotOrColdManager;
    g.m_pxResidentData = resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g.m_pxScreenFade = fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    g.m_pxPauseMenu = pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    savedStreams = feStreamHandler;
    feStreamHandler = streams = new ("File", 0, 0x1001) qftest::RecordingStreamHandler();
    g.m_pxMusicHandler = music = new ("File", 0, 0x1001) CMusicHandler();
    g.m_pxGameProgress = progress = new ("File", 0, 0x1001) CGameProgress();
    g.m_pxEffectManager = effects = new ("File", 0, 0x1001) CEffectManager();
    player = Add(new ("File", 0, 0x1001) RecordingMainCharacter(), "player", {});
    player->entityClass = playerClass = new ("File", 0, 0x1001) CIECMainCharacter();
    g.m_axMainCharacters[0] = player;
    playerActor.Give(player, {"qf_newmovedance"});
    // The player's spline travel: a manager on a straight spline along z, from (4, 9, 6.5), length 100.
    travel = AddBare(new ("File", 0, 0x1001) CSplineManager(), "travel");
    StraightSpline(travel, {{4.0f, 9.0f, 6.5f}, {4.0f, 9.0f, 106.5f}});
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) travel->PostLoadFixup(level, pass);
    player->m_pxSplineTravelManager = travel;
    lapTimer = Drive().m_pxCheckpointTimer;
    g_scriptCallLog.Clear();  // the music handler's start-up requests
  }
  void TearDown() override {
    CGlobalData& g = g_globalData;
    g.m_axMainCharacters[0] = g.m_axMainCharacters[1] = nullptr;
    playerActor.Release();
    delete sector;  // its nodes with it
    delete level;
    delete resident;
    delete fade;
    delete pause;
    delete music;
    delete streams;
    feStreamHandler = savedStreams;
    delete progress;
    delete effects;
    // The modes the actions queued for pushing were never pushed: they go with the queue.
    for (int i = 0; i < stack->actionQueueSize; ++i)
      if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) delete stack->actionQueue[i].mode;
    stack->actionQueueSize = 0;
    delete stack;
    feModeStack = savedStack;
    g_globalData = CGlobalData();
    g_scriptCallLog.Clear();
    fAnimEventParms = _TFPlayAnimEventParms{};
    fCurrentActionNode = nullptr;
    CFSystem::deltaT60ths = savedDelta;
    EntityClassTest::TearDown();
  }

  /// The generated class of that id (for the kinds the script tests place), the NULL class for 0.
  static CFEntityClass* ClassOfId(int id) {
    switch (id) {
      case 0: return EntityClassFactory_NULL();
      case EFENTITYCLASSID_CHARACTER: return EntityClassFactory_Character();
      case EFENTITYCLASSID_ARMOURED_ENEMY: return EntityClassFactory_ArmouredEnemy();
      case EFENTITYCLASSID_PROP_PICKUP: return EntityClassFactory_PropPickup();
      case EFENTITYCLASSID_POWER_GENERATOR: return EntityClassFactory_PowerGenerator();
      case EFENTITYCLASSID_HIT_CHARGER: return EntityClassFactory_HitCharger();
      case EFENTITYCLASSID_DEFAULTPARTICLESYSTEM: return EntityClassFactory_DefaultParticleSystem();
      default: ADD_FAILURE() << "no class " << id << " among the script tests' kinds"; return EntityClassFactory_NULL();
    }
  }
  /// Names the node, places it at the origin, gives it the generated class of the lineage's first id
  /// (none for an empty lineage; the further ids are the class's ancestors) and links it at the top
  /// of the level's sector, or under parent.
  template <class T>
  T* Add(T* node, const char* name, std::initializer_list<int> lineage = {0}, CFWorldNode* parent = nullptr) {
    node->crc = N(name);
    node->InitNode();
    if (lineage.size()) {
      node->entityClass = ClassOfId(*lineage.begin());
      for (const int* id = lineage.begin() + 1; id != lineage.end(); ++id)
        EXPECT_TRUE(node->entityClass->HasParentClass((EFEntityClassId)*id)) << "class " << *id;
    }
    if (parent)
      sector->AttachChildNode(node, parent);
    else
      sector->AttachSiblingNode(node, nullptr);
    if (!level->bsTreeRoot)
      level->bsTreeRoot = node;
    else
      level->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  template <class T>
  T* AddBare(T* node, const char* name, CFWorldNode* parent = nullptr) {
    return Add(node, name, {}, parent);
  }
  /// The game-information overlay, registered, its message shown with the tutorial texts of the
  /// options on; the options stay the caller's. DropInfoOverlay undoes it.
  COverlayVariableInfo* AddInfoOverlay(CGameOptions& options) {
    COverlayVariableInfo* info = AddBare(new ("File", 0, 0x1001) COverlayVariableInfo(), "info");
    info->entityClass = info->m_pxEntityInfo = new ("File", 0, 0x1001) CECVariableInfoOverlay();
    info->m_pxEntityInfo->InitEntityClass();
    info->m_pxMessageString = AddBare(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "message", info);
    resident->m_pxOverlayManager->RegisterOverlay(info);
    g_globalData.m_pxGameOptions = &options;
    options.m_xCurrentOptions.m_uOptionsFlags.m_boLiveInfo = 1;
    return info;
  }
  static void DropInfoOverlay(COverlayVariableInfo* info) {
    g_globalData.m_pxGameOptions = nullptr;
    delete info->entityClass;
    info->entityClass = nullptr;
  }
  static void Place(CFWorldNode* node, float x, float y, float z) {
    for (CFTransform* t : {node->transform, node->nextTransform}) {
      t->position[0] = x, t->position[1] = y, t->position[2] = z, t->position[3] = 1.0f;
    }
  }

  /// The block of the entry's action or condition, read from its field values in the form given,
  /// its node references resolved in the level.
  BlockPtr Read(const qftools::WsActionEntry& entry, bool binary = false) {
    qftools::WorldScript s;
    EXPECT_TRUE(qftools::WriteBlockFields(s, entry.action, entry.values)) << entry.action;
    s.Int(4242);
    worldtest::Reader r(worldtest::Form(s, binary), binary);
    r.parser.vwtVersion = 124;
    const qftools::WsBlockRow* row = qftools::WsFindBlockRow(entry.action);
    if (!row) return nullptr;
    const unsigned int key = qftools::WsActionKey(row->ident);
    CFFunctionActionParms* b = nullptr;
    if (row->isAction) {
      TFSimpleActionRegistryEntry* a = fFindSimpleAction(key);
      if (!a) return nullptr;
      CFActionListEntry* e = a->actionFactory();
      e->simpleAction = a;
      b = e;
    } else {
      TFSimpleFunctionRegistryEntry* c = fFindSimpleFunction(key);
      if (!c) return nullptr;
      b = c->pbFactory();
    }
    b->Parse(&r.parser);
    EXPECT_EQ(r.parser.fGetNextInt(), 4242) << entry.action << " read its tokens whole";
    b->PostLoadFixup(level);
    return BlockPtr(b);
  }
  /// Runs an action's block once, as the list runner does, for the node given.
  static void Run(CFFunctionActionParms* block, CFWorldNode* node = nullptr) {
    fCurrentActionNode = node;
    CFActionListEntry* e = static_cast<CFActionListEntry*>(block);
    e->simpleAction->action(block);
  }
  /// Reads the action's entry and runs it once.
  void RunAction(const qftools::WsActionEntry& entry, CFWorldNode* node = nullptr) {
    BlockPtr b = Read(entry);
    ASSERT_TRUE(b) << entry.action;
    Run(b.get(), node);
  }
  /// Reads the condition's entry and evaluates it once.
  int Test(const qftools::WsActionEntry& entry) {
    BlockPtr b = Read(entry);
    EXPECT_TRUE(b) << entry.action;
    if (!b) return -1;
    return fFindSimpleFunction(qftools::WsActionKey(qftools::WsFindBlockRow(entry.action)->ident))->function(b.get());
  }
  /// An animation event in play: the event node at (ex, ey, ez) in an actor placed at (ax, ay, az).
  void PlayEventAt(float ex, float ey, float ez, float ax, float ay, float az) {
    memset(&eventInstance, 0, sizeof eventInstance);
    memset(&eventNode, 0, sizeof eventNode);
    for (int i = 0; i < 4; ++i) {
      eventInstance.objectToWorld[i][i] = 1.0f;
      eventNode.nodeToLocalWorld[i][i] = 1.0f;
    }
    eventNode.nodeToLocalWorld[3][0] = ex, eventNode.nodeToLocalWorld[3][1] = ey, eventNode.nodeToLocalWorld[3][2] = ez;
    eventInstance.objectToWorld[3][0] = ax, eventInstance.objectToWorld[3][1] = ay, eventInstance.objectToWorld[3][2] = az;
    fAnimEventParms.fAnimEventActorInstance = &eventInstance;
    fAnimEventParms.fAnimEventActorNodeInstance = &eventNode;
  }
  const std::vector<std::string>& Calls() const { return g_scriptCallLog.calls; }
  /// The modes queued for pushing, by class name, in order.
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (int i = 0; i < stack->actionQueueSize; ++i)
      if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) names.push_back(stack->actionQueue[i].mode->className);
    return names;
  }

  CFModeStack* stack = nullptr;
  CFModeStack* savedStack = nullptr;
  CGameMode_World* level = nullptr;
  CFWorldSector* sector = nullptr;
  CGameMode_ResidentData* resident = nullptr;
  CGameMode_ScreenFade* fade = nullptr;
  CGameMode_PauseMenu* pause = nullptr;
  CMusicHandler* music = nullptr;
  qftest::RecordingStreamHandler* streams = nullptr;
  CFStreamHandler* savedStreams = nullptr;
  CGameProgress* progress = nullptr;
  CEffectManager* effects = nullptr;
  CPropMainCharacter* player = nullptr;
  CECMainCharacter* playerClass = nullptr;  // the player's entity class (the player holds it)
  /// The player's animation-tree actor and its animation system.
  qftest::CharacterActor playerActor;
  CPropCharacterAnimSystem& PlayerAnims() { return *player->m_pxCharacterAnimSystem; }
  CDrivingCheckpointTimer* lapTimer = nullptr;  // the drive state's own
  /// The player's drive state.
  CMainCharacterStateDrive& Drive() { return player->m_xStates.xDrive; }
  CSplineManager* travel = nullptr;
  _TBActorInstance eventInstance;
  _TBActorNodeInstance eventNode;
  float savedDelta = 0.0f;
};

}  // namespace gametest
