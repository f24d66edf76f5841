// The registry rows of the game's script actions and conditions, under their exact names, each block
// read whole from a script; and malformed records (cut short, of another layout, of wrong token
// counts, with enumerations out of range) read and run safely.
#include <set>

#include "../WorldRuntime/node_support.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterNodes.h"
#include "script_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace gametest;
using qftools::WorldScript;
using qftools::WsActionEntry;

// The general-purpose and audio actions, then the effect and presentation actions.
const char* const kActions[] = {
    "RotateNodeSafe", "PlayCutscene", "CutsceneCameraCut", "CutsceneActorCut", "ExitToFrontend",
    "TransitionToNextWorld", "PrepareWorldTransition", "PrepareTransitionToCredits", "SpawnNode", "FireCannonball",
    "SetHotColdNodeToTrack", "StartHotColdTracking", "StartPadRumble", "DamageEntity", "JumpPadLaunch",
    "PerformNodeActionList", "LockMotionControlledObject", "LockObjectMover", "ShowAndActivateNode",
    "ShowAndActivateGroup", "SpawnPSDSetPickups", "SpawnPickups", "Make Hazardous", "DebugMessageEcho",
    "ShowHUDObjective", "Start Conversation", "Start Simple Conversation", "SetHoldStates", "SetRoomSectors",
    "StartDrivingCountdown", "HitPlayer", "Revolution Controller Help", "HoldPlayer",
    "Revolution Controller Help Animation List", "EvaluateConditionOnce", "PerformCountdown", "Grant New Move",
    "BreakRoofTopWindow", "ExplodeTetheredEnemy", "ShowGameInfoText", "ShowGameObjectiveText", "SetGameObjectiveText",
    "NextCutsceneConversationLine", "Fade Screen", "Fire Projectile", "DrivingEndRace", "MoveNodeToPlane",
    "PlayMusicStream", "SetAudioPackages", "SetMusicSubStreamVolume", "PlaySpeech", "StopSpeech",
    "PlaySound3DExtendedDistance",
    "AnimEvent_SwitchOnEffect", "AnimEvent_SwitchOffEffect", "AnimEvent_EmitParticles", "StartBoingEffect", "FootDown",
    "AnimEvent_SwitchOnEffectRecursive", "AnimEvent_SwitchOffEffectRecursive", "Switch On Effect Recursive",
    "Switch Off Effect Recursive", "Make Effect Intermittent", "Start Pooled Effect", "AnimEvent_StartPooledEffect",
    "SynchroniseAnimation", "PlayAnimAdvanced", "Env Map Colour Flash", "Env Map Colour Fade", "Env Map Shimmer",
    "Lightning Sky Set Intervals", "Sky Dome Set Ambient Colour", "DistanceScaledCameraWobble", "Screen Blur Set Alpha",
    "Screen Blur Set Scale", "Set Effect Intensity", "PlaySinglePlayerAnim", "Set Effect Duration", "Add New Bloom",
    "Remove Bloom", "Set Prop Texture Animation", "PlayAnimTreeAnim", "FadeMeshAlpha", "AnimEvent_SwitchOffStunnedEffect",
    "SetSplineTubeEffectAlpha", "SetSplineTubeEffectTexture",
};

// The length of this table is also written as the literal 35 in the first test, so a name added
// here needs that literal changed too. The names then feed both the registry lookups and the run
// that cuts each condition's block at every byte.
const char* const kConditions[] = {
    "IsCharacterDefeated", "IsGroupDefeated", "IsCutsceneActive", "IsAnimating", "IsHUDObjectiveComplete",
    "AreNumObjectivesFromGroupAchieved", "HudObjectiveCollected", "IsConversationActive", "HasConversationPlayed",
    "HasMiniGameFinished", "HasWonMiniGame", "PlacedPieceInCorrectBucket", "PlacedPieceInWrongBucket",
    "CombinationWrong", "HasClearedFloor", "AsteroidDestroyed", "ShieldHasBeenHit", "NotDetectedByTheBunlet",
    "PickupCollectedBeforeHittingTheFloor", "SquashedByBunlet", "VaseHitTheFloor", "IsObjectMoverLocked",
    "IsMotionControlledObjectLocked", "HasDrivingCountdownFinished", "AreCutsceneBarsOnScreen", "IsVehicleBoosting",
    "Is Screen Faded", "HasPowerBeenGenerated", "IsPowerFullyGenerated", "IsHitChargerFullyCharged",
    "IsCharacterWinching", "CollectedNPickupsOfType", "CollectedAllPickupsOfType", "CollectedPickup", "CompareLapNumber",
};

/// An entry of the row with every field of numbers set to v (a nested list empty).
WsActionEntry Filled(const qftools::WsBlockRow& row, double v) {
  // The row's slots text is a list of words parted by spaces, each a field name, a colon and a
  // kind letter. With v = 3, "a:S b:L c:N" gives a the text "x", leaves b unset and gives c the
  // numbers {3, 3, 3, 3}.
  WsActionEntry e(row.ident);
  std::string slots = row.slots;
  size_t at = 0;
  // After the last word end is npos, so at becomes npos too and the next search finds nothing,
  // which ends the loop. Runs of spaces and an empty slots text are skipped the same way.
  while ((at = slots.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = slots.find(' ', at);
    const std::string slot = slots.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
    // Searching from the right keeps any earlier colon as part of the field name. Each word needs
    // a colon with a kind letter behind it.
    const size_t colon = slot.rfind(':');
    const std::string name = slot.substr(0, colon);
    const char kind = slot[colon + 1];
    // Four numbers are given whatever the field's width, which is not looked up here. A name that
    // already has a value keeps it, so a repeated slot does not overwrite the first.
    if (kind == 'S')
      e.Text(name, "x");
    else if (kind != 'L' && !e.values.count(name))
      e.values[name].numbers = {v, v, v, v};
  }
  return e;
}

// Adds nothing to ScriptTest; it only gives these tests a suite name of their own.
class GameBlocks : public ScriptTest {};

// Both tables go through one loop, with isAction choosing which registry must hold the name.
TEST_F(GameBlocks, EveryNameIsRegisteredAndItsBlockIsReadFromAScript) {
  struct Kind {
    const char* const* names;
    size_t count;
    int isAction;
  } kinds[] = {{kActions, sizeof kActions / sizeof *kActions, 1}, {kConditions, sizeof kConditions / sizeof *kConditions, 0}};
  // Literal counts catch slips in the tables that would still compile: with a comma missing
  // between two names, the compiler joins the strings and the count drops to 85.
  EXPECT_EQ(kinds[0].count, 86u);
  EXPECT_EQ(kinds[1].count, 35u);
  // Shared by both tables, so a name may not be an action and a condition at once.
  std::set<std::string> seen;
  for (const Kind& k : kinds) {
    for (size_t i = 0; i < k.count; ++i) {
      const char* name = k.names[i];
      SCOPED_TRACE(name);
      EXPECT_TRUE(seen.insert(name).second) << "listed once";
      const qftools::WsBlockRow* row = qftools::WsFindBlockRow(name);
      // A fatal check, because the row is dereferenced next; it ends the whole test, so later
      // names are not looked at.
      ASSERT_NE(row, nullptr);
      EXPECT_STREQ(row->ident, name) << "the exact name";
      EXPECT_EQ(row->isAction, k.isAction);
      // The registries are searched by key, not by text. Comparing ident afterwards catches two
      // names that share a key, where the entry found would belong to the other one.
      const unsigned int key = fSimpleActionKey(name);
      if (k.isAction) {
        TFSimpleActionRegistryEntry* a = fFindSimpleAction(key);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->ident, name);
      } else {
        TFSimpleFunctionRegistryEntry* c = fFindSimpleFunction(key);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->ident, name);
      }
      for (bool binary : {false, true}) {
        BlockPtr b = Read(Filled(*row, 1), binary);
        ASSERT_TRUE(b);
        EXPECT_STREQ(b->GetObjectName(), name);
      }
    }
  }
}

TEST_F(GameBlocks, MalformedRecordsAreReadAndRunSafely) {
  // Every game action as a list entry: cut at every byte, of another layout, and with token counts
  // that do not match; whatever is read runs against the level and is freed.
  const int kinds = 4;
  for (const char* name : kActions) {
    SCOPED_TRACE(name);
    const qftools::WsBlockRow* row = qftools::WsFindBlockRow(name);
    ASSERT_NE(row, nullptr);
    // Kind 0 is a well-formed record to be cut, 1 has another layout, 2 has a token count that
    // cannot match its row, and 3 has every number at -7.
    for (int kind = 0; kind < kinds; ++kind) {
      WsActionEntry e = Filled(*row, kind == 3 ? -7 : 3);
      if (kind == 1) e.layoutCRC = 0x12345678;
      if (kind == 2) e.tokenCount = row->tokens + 5;
      WorldScript s;
      qftools::WriteActionList(s, {e, WsActionEntry("faShowNode")});
      // The low bit of kind picks the form: 0 and 2 are written as text, 1 and 3 as binary. The
      // reader below must be given the same choice.
      const std::vector<unsigned char> whole = worldtest::Form(s, kind & 1);
      // For a form of 200 bytes, kind 0 makes 201 passes, from empty to whole, while the other
      // kinds step by the full size and make two: empty and whole. The step needs a form that is
      // not empty, or it would be zero.
      for (size_t cut = 0; cut <= whole.size(); cut += (kind == 0 ? 1 : whole.size())) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
        worldtest::Reader r(part, kind & 1);
        r.parser.vwtVersion = 124;
        // The 2 equals the number of entries written above and is not lowered for a cut form, so
        // the parser is asked for more than the bytes hold.
        CFActionListEntry* list = r.parser.fParseActionList(2);
        EXPECT_LE(r.parser.vwtPos, r.parser.vwtEnd);
        // Fixup comes before the run, and the free comes last because the run still uses the list.
        // The results are not compared; the test passes by getting through every case with the
        // read position within bounds.
        fPostLoadFixupActionList(list, level);
        fCurrentActionNode = player;
        frExecCompleteActionList(list);
        frFreeActionList(&list);
        g_scriptCallLog.Clear();
      }
    }
  }
  // Every game condition's block cut at every byte.
  for (const char* name : kConditions) {
    SCOPED_TRACE(name);
    const qftools::WsBlockRow* row = qftools::WsFindBlockRow(name);
    ASSERT_NE(row, nullptr);
    WorldScript s;
    ASSERT_TRUE(qftools::WriteBlockFields(s, name, Filled(*row, 5).values));
    for (bool binary : {false, true}) {
      // Unlike the actions above, conditions are cut at every byte in both the text and the binary
      // form.
      const std::vector<unsigned char> whole = worldtest::Form(s, binary);
      for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
        worldtest::Reader r(part, binary);
        r.parser.vwtVersion = 124;
        TFSimpleFunctionRegistryEntry* c = fFindSimpleFunction(fSimpleActionKey(name));
        // The factory hands over a new block that this loop owns: it is parsed, fixed up,
        // evaluated, emptied with FreeData and then deleted, in that order.
        CFFunctionActionParms* b = c->pbFactory();
        b->Parse(&r.parser);
        EXPECT_LE(r.parser.vwtPos, r.parser.vwtEnd);
        b->PostLoadFixup(level);
        // The answer is dropped, since a block cut short has no particular right result.
        c->function(b);
        b->FreeData();
        delete b;
      }
    }
  }
}

TEST_F(GameBlocks, EnumerationsOutOfRangeActAsTheirRulesSay) {
  struct Case {
    const char* what;
    WsActionEntry entry;
    // Left null for the conditions, whose result of 0 is checked in the loop instead.
    std::function<void()> check;
  };
  // Starts from zero so that the check for 0 after a move of 40 shows that no flag was set.
  player->m_nMoveFlags = 0;
  // Equals the lapNumber of the comparison case, so a test for equality would hold; the expected 0
  // shows that type 9 is not taken as one.
  lapTimer->m_nLapNumber = 3;
  // The checks capture by reference and so see the state after their own case has run, not the
  // state when the table is built.
  const std::vector<Case> cases = {
      {"a move of 40", WsActionEntry("Grant New Move").Set("move", {40}).Set("enable", {1}),
       [&] {
         EXPECT_EQ(player->m_nMoveFlags, 0u);
         EXPECT_TRUE(Calls().empty());
       }},
      {"hold states of no state keep the current ones",
       WsActionEntry("SetHoldStates").Set("gameObjects", {3}).Set("player", {-2}).Set("enemies", {1000}).Set("splineManager", {1}),
       [&] { EXPECT_EQ(g_globalData.GetHoldStateFlags(), 0xEFFFFFFFu); }},
      {"a pickup type of 200", WsActionEntry("CollectedNPickupsOfType").Set("pickupType", {200}), nullptr},
      {"a lap comparison of 9", WsActionEntry("CompareLapNumber").Set("compareType", {9}).Set("lapNumber", {3}), nullptr},
      {"a fade flag of 5", WsActionEntry("Fade Screen").Set("fadeOut", {5}).Set("time", {1}),
       [&] { EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT) << "any set flag fades out"; }},
  };
  // Every bit starts set, so hold states that are kept show up as ones. The expected 0xEFFFFFFF
  // differs from this in a single bit, 0x10000000.
  level->m_uUpdateFlags.allFlags = 0xFFFFFFFFu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the check that no calls were logged could see those of an earlier case.
    g_scriptCallLog.Clear();
    const qftools::WsBlockRow* row = qftools::WsFindBlockRow(c.entry.action);
    ASSERT_NE(row, nullptr);
    if (row->isAction) {
      // Error output is captured and thrown away. GoogleTest allows one stderr capture at a time,
      // so each must be collected before the next case starts another.
      testing::internal::CaptureStderr();
      RunAction(c.entry);
      testing::internal::GetCapturedStderr();
    } else {
      testing::internal::CaptureStderr();
      EXPECT_EQ(Test(c.entry), 0);
      testing::internal::GetCapturedStderr();
    }
    // Calling an empty std::function would throw, hence the test first.
    if (c.check) c.check();
  }
}

TEST_F(GameBlocks, EvaluateConditionOnceRunsTheConditionAndPutsItsStateBack) {
  // A disabled condition node on a slow cadence whose expression is one game condition (true while
  // no fade runs) and whose then-list hits the player.
  qftools::ConditionRecordDesc desc;
  desc.execSchedule = 1;
  desc.interval = 100;
  desc.expression.operatorType = 1;
  qftools::WsOperand clear = qftools::WsCondition("Is Screen Faded");
  clear.values["fadedOut"].numbers = {0};
  desc.expression.operands = {clear};
  WsActionEntry hit("HitPlayer");
  hit.Set("damage", {3});
  desc.thenActions = {hit};
  WorldScript s;
  // The node record has to come before the condition record, as ParseNode reads both from one
  // stream.
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteConditionRecord(s, desc, 124);
  const std::vector<unsigned char> script = worldtest::Form(s, false);
  CFWorldNodeCondition* rule = AddBare(new ("File", 0, 0x1001) CFWorldNodeCondition(), "rule");
  level->fSetData(script.data(), (unsigned int)script.size());
  // These settings must agree with how the script was written: text form, and the same 124 that
  // was passed to WriteConditionRecord. The parse status is set by hand for the read and put back
  // at the end of the test.
  level->binaryFile = 0;
  level->vwtVersion = 124;
  level->parseStatus = EFPARSESTATUS_PARSING;
  rule->ParseNode(level);
  rule->PostLoadFixup(level, 0);
  // Disabled only after parsing and fixup, so neither can undo it, and before the snapshot, so the
  // flags compared later include the disabled state.
  rule->nodeFlags.enabled = 0;
  const unsigned int flags = rule->nodeFlags.allFlags;
  const int state = rule->state, schedule = rule->execSchedule;
  // No fade is running, so "Is Screen Faded" with fadedOut at 0 holds and the then-list is due to
  // run.
  fade->m_fFade = 0.0f;
  g_scriptCallLog.Clear();
  RunAction(WsActionEntry("EvaluateConditionOnce").Set("conditionNode", {Nd("rule")}));
  // The whole log is compared, so a second evaluation, or any other logged call, would fail here
  // as surely as a missing hit. The closing 3 is the damage set in the then-list.
  EXPECT_EQ(Calls(), std::vector<std::string>{F("CPropMainCharacter::Hit(%08X, 0, 00000000, 0 0 0, none, 3)", N("player"))})
      << "evaluated at once although disabled and not due";
  EXPECT_EQ(rule->nodeFlags.allFlags, flags);
  EXPECT_EQ(rule->state, state);
  EXPECT_EQ(rule->execSchedule, schedule);
  level->parseStatus = EFPARSESTATUS_NOTPARSED;
}

}  // namespace
