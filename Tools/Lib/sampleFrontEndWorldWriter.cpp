// The sample disc's front-end and language-choice worlds (see sampleFrontEndWorldWriter.h).
#include "sampleFrontEndWorldWriter.h"

#include <ctype.h>
#include <stdio.h>

#include <map>

#include "actorWriter.h"
#include "overlayNodeWriter.h"
#include "packageWriter.h"
#include "sampleLevelRace.h"
#include "sampleLevelWorlds.h"
#include "sampleMiniAsteroids.h"
#include "textureWriter.h"
#include "toolImage.h"
#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterNodes.h"

namespace qftools {

namespace {

/// A hint or title line, which the menus set the text of.
WsNode Text(const char* name, float x, float y) { return OverlayPauseFontTextNode(name, x, y, 200.0f); }

/// The camera "Eye" made active by its own action, and the room "Hall" around the given nodes.
std::vector<WsNode> Stage(std::vector<WsNode> inRoom) {
  WsNode eye = MenuWorldCameraNode("Eye", 0, 0, -6, 500.0f);
  WsNode hall = SamplePlacedNode("room", "Hall", 0, 0, 0);
  WriteRoomRecord(hall.kindData, RoomRecordDesc());
  inRoom.insert(inRoom.begin(), eye);
  hall.children = std::move(inRoom);
  return {hall};
}

WsWorld OneSectorWorld(int r, int g, int b, std::vector<WsNode> nodes) {
  WsWorld w;
  const float bounds[6] = {-1000, -100, -1000, 1000, 100, 1000};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;  // the textures
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = r, main.clear[1] = g, main.clear[2] = b, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  main.nodes = std::move(nodes);
  w.sectors = {main};
  return w;
}

PackageFile Texture(const std::string& name, int w, int h, uint32_t from, uint32_t to) {
  return GradientTexture(name, w, h, from, to, GradientAxis::kAcross);
}

/// The shared writer with the name in lower case, as the engine finds a package's files by the CRC of
/// their lower-case names.
bool BuildLowerCaseWorldPackages(const std::string& path, const std::string& worldName, const WsWorld& world,
                                 const std::vector<PackageFile>& files, std::vector<SampleWorldPackage>* out,
                                 std::string* error) {
  std::string lower;
  for (char c : worldName) lower += (char)tolower((unsigned char)c);
  return BuildWorldPackages(path, lower, world, files, out, error);
}

// The front end's bonus pictures, by the names the front end asks for.
const char* const kBonusNames[] = {
    "bonus_quillfin_1", "bonus_quillfin_2", "bonus_quillfin_3", "bonus_quillfin_4", "bonus_tobble_1",
    "bonus_tobble_2",   "bonus_tobble_3",   "bonus_tobble_4",   "bonus_nimbrel_1",  "bonus_nimbrel_2",
    "bonus_nimbrel_3",  "bonus_nimbrel_4",  "bonus_skin_1",     "bonus_skin_2",     "bonus_skin_3",
    "bonus_skin_4",     "bonus_skin_5",     "bonus_effect_1",   "bonus_effect_2",   "bonus_effect_3",
    "bonus_effect_4",   "bonus_effect_5",   "bonus_locked",     "bonus_char_quillfin", "bonus_char_tobble",
    "bonus_char_nimbrel", "bonus_char_giantnimbrel", "bonus_effect", "bonus_skin"};

// --- The bubble menus ---

using Values = std::map<std::string, WsFieldValue>;

double NodeRef(const std::string& name) { return (double)StringLwrCRC(name); }
constexpr double kDeployWorld = 1;  // the world sector's package

// Option types and controller channels, as the menus' classes number them.
constexpr double kSubMenu = 0, kLoadLevel = 1, kShowOptions = 4, kStartNewGame = 5, kCharacterEntry = 7,
                 kStartCredits = 8, kContinueGame = 9, kEnterShop = 10, kOpenBonusScreen = 11;

/// One bubble of a menu: its node name, its class (a plain or a locked bubble), what it does and the
/// texts or nodes that says it with.
struct BubbleDesc {
  const char* name;
  bool locked;
  double type;
  const char* subMenu = "";
  const char* level = "";
  int miniGame = 0;
};

/// A bubble prop showing the inside actor with its shell round it; the menu places it on its ring.
WsNode Bubble(const BubbleDesc& b) {
  WsNode n = SamplePlacedNode("prop", b.name, 0, -300, 250);
  n.className = b.locked ? "CPropLockedFrontEndMenuBubble" : "CPropFrontEndMenuBubble";
  n.record.isStatic = 0;
  PropRecordDesc prop;
  prop.lods = {{kSampleFrontEndBubbleActor, 0.0f}};
  prop.animQueueLength = 2;
  WritePropRecord(n.kindData, prop);
  Values v;
  v["outsideMesh"].numbers = {NodeRef(kSampleFrontEndShellActor), kDeployWorld};
  v["menuOptionType"].numbers = {b.type};
  if (b.subMenu[0]) v["subMenu"].numbers = {NodeRef(b.subMenu)};
  if (b.level[0]) {
    v["levelToLoad"].text = b.level;
    v["loadingTransWorld"].text = kSampleFrontEndTransWorld;
  }
  v["miniGame"].numbers = {(double)b.miniGame};
  v["wobbleMin"].numbers = {5.0};
  v["wobbleVar"].numbers = {5.0};
  v["wobbleTimeMin"].numbers = {0.25};
  v["wobbleTimeVar"].numbers = {0.5};
  v["moveForce"].numbers = {0.4};
  v["moveInertia"].numbers = {0.06};
  if (b.locked) v["lockedColour"].numbers = {255, 255, 255, 255};
  n.entityClass = EntityClassRecord(
      *WsFindEntityClassRow(b.locked ? "Prop Locked Frontend Menu Bubble" : "Prop FrontEnd Menu Bubble"), v);
  return n;
}

/// A menu group over its bubbles, read from the pad "Menu Pad"; a sub-menu names its parent.
WsNode Menu(const char* name, const std::vector<BubbleDesc>& bubbles, const char* parent, const char* defaultBubble,
            int startActive) {
  WsNode g;
  g.keyword = "group";
  g.name = name;
  g.className = "CGroupFrontEndMenu";
  g.record.isStatic = 0;
  std::vector<uint32_t> members;
  for (const BubbleDesc& b : bubbles) members.push_back(StringLwrCRC(b.name));
  WriteGroupRecord(g.kindData, (int)members.size(), members);
  Values v;
  v["controller"].numbers = {NodeRef("Menu Pad")};
  v["startActive"].numbers = {(double)startActive};
  if (parent[0]) v["parentMenu"].numbers = {NodeRef(parent)};
  v["groupRadius"].numbers = {80.0};
  v["distanceFromCamera"].numbers = {250.0};
  v["zTilt"].numbers = {30.0};
  v["controllerActivateButton"].numbers = {2};  // SELECT
  if (defaultBubble[0]) v["defaultBubble"].numbers = {NodeRef(defaultBubble)};
  v["selectedScale"].numbers = {1.2};
  v["unSelectedScale"].numbers = {1.0};
  v["previousItemScale"].numbers = {1.1};
  v["nextItemScale"].numbers = {1.1};
  v["menuOffset"].numbers = {0, 0, 0};
  v["showSelectString"].numbers = {1};
  v["showRotateString"].numbers = {1};
  v["showBackString"].numbers = {parent[0] ? 1.0 : 0.0};
  g.entityClass = EntityClassRecord(*WsFindEntityClassRow("Group FrontEnd Menu"), v);
  return g;
}

/// The menus' pad, its channels in the menus' order: the stick's x (and the d-pad), its y, A to
/// choose, B to go back, START, and X for a stream of bubbles. A binding's gain is a percentage of
/// the input: the ring turns only for a value past its dead zone (a hundredth of full), so the
/// d-pad's channels read at full gain.
WsNode MenuPad() {
  WsNode pad = SamplePlacedNode("controller", "Menu Pad", 0, 0, 0);
  ControllerRecordDesc controller;
  controller.channels = {WsChannel("move x", {{224 /* right */, 223 /* left */, 100, 0}}),
                         WsChannel("move y", {{225 /* up */, 226 /* down */, 100, 0}}),
                         WsChannel("select", {{231 /* A */, 0, 1, 0}}),
                         WsChannel("back", {{232 /* B */, 0, 1, 0}}),
                         WsChannel("start", {{242 /* START */, 0, 1, 0}}),
                         WsChannel("bubbles", {{239 /* X */, 0, 1, 0}})};
  WriteControllerRecord(pad.kindData, controller);
  return pad;
}

// The menu tree: the top level opens at load; story mode and the worlds are its sub-menus.
const std::vector<BubbleDesc>& TopBubbles() {
  static const std::vector<BubbleDesc> b = {
      {"1 Main Menu Story Mode", false, kSubMenu, kSampleFrontEndStoryMenu},
      {"2 Main Menu Worlds", false, kSubMenu, kSampleFrontEndWorldsMenu},
      {"3 Main Menu Options", false, kShowOptions},
      {"4 Main Menu Code Entry", false, kCharacterEntry},
      {"5 Main Menu Bonus Items", false, kOpenBonusScreen},
      {"6 Main Menu Shop", false, kEnterShop},
      {"7 Main Menu Credits", false, kStartCredits}};
  return b;
}
const std::vector<BubbleDesc>& StoryBubbles() {
  static const std::vector<BubbleDesc> b = {{"1 Story Mode New Game", false, kStartNewGame},
                                            {"2 Story Mode Continue", true, kContinueGame}};
  return b;
}
const std::vector<BubbleDesc>& WorldBubbles() {
  // The asteroids bubble of the sample's own name, which no unlockable locks, opens the mini-game
  // world; the game's own "Asteroids Easy Option" stays locked until that world has once been loaded.
  static const std::vector<BubbleDesc> b = {{"Race World Option", false, kLoadLevel, "", kSampleRaceWorld},
                                            {kSampleFrontEndAsteroidsBubble, false, kLoadLevel, "", kSampleAsteroidsWorld, 1},
                                            {"Asteroids Easy Option", true, kLoadLevel, "", kSampleAsteroidsWorld, 1}};
  return b;
}

std::vector<WsNode> MenuNodes() {
  return {MenuPad(), Menu(kSampleFrontEndTopMenu, TopBubbles(), "", "1 Main Menu Story Mode", 1),
          Menu(kSampleFrontEndStoryMenu, StoryBubbles(), kSampleFrontEndTopMenu, "", 0),
          Menu(kSampleFrontEndWorldsMenu, WorldBubbles(), kSampleFrontEndTopMenu, "", 0)};
}

std::vector<WsNode> BubbleNodes() {
  std::vector<WsNode> nodes;
  for (const auto* list : {&TopBubbles(), &StoryBubbles(), &WorldBubbles()})
    for (const BubbleDesc& b : *list) nodes.push_back(Bubble(b));
  return nodes;
}

/// The bubbles' actors: the inside a small gold block on the node "joint1" that the menus scale,
/// bobbing in its "breathe" loop and drawn in the alpha pass; the shell a pale blue cage round it (its
/// twelve edges), through which the inside shows.
bool BubbleActors(std::vector<PackageFile>* files, std::string* error) {
  std::string shell = "form displaylist\nnode joint1 -\n";
  const float r = 7.0f, t = 0.6f;  // the cage's half size and its bars' half thickness
  char line[160];
  for (int axis = 0; axis < 3; ++axis)
    for (int a = -1; a <= 1; a += 2)
      for (int b = -1; b <= 1; b += 2) {
        float lo[3], hi[3];
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        lo[axis] = -r, hi[axis] = r;
        lo[u] = a * r - t, hi[u] = a * r + t;
        lo[v] = b * r - t, hi[v] = b * r + t;
        snprintf(line, sizeof line, "box joint1 solid 90d0ffff %g %g %g %g %g %g\n", lo[0], lo[1], lo[2], hi[0], hi[1],
                 hi[2]);
        shell += line;
      }
  shell += "segment breathe breathe 0 40\nkey breathe joint1 position 0 0 0 0\nkey breathe joint1 position 40 0 0 0\n"
           "bounds -8 8 -8 8 -8 8 14\n";
  const std::string sources[2][2] = {
      {kSampleFrontEndBubbleActor,
       "form displaylist\n"
       "node joint1 -\n"
       "box joint1 solid f0c040ff -4 -4 -4 4 4 4\n"
       "segment breathe breathe 0 40\n"
       "key breathe joint1 position 0 0 0 0\n"
       "key breathe joint1 position 20 0 1.5 0\n"
       "key breathe joint1 position 40 0 0 0\n"
       "bounds -6 6 -6 6 -6 6 10\n"
       "flags 2000\n"},
      {kSampleFrontEndShellActor, shell}};
  for (const auto& source : sources) {
    ActorDesc d;
    if (!ParseActorSource(source[1], &d, error)) return false;
    files->push_back(ActorFile(source[0].c_str(), d));
  }
  return true;
}

}  // namespace

WsWorld SampleFrontEndWorld() {
  std::vector<WsNode> nodes;
  // The waves: bands across the screen, each faded in and out in turn by the front end.
  for (int i = 0; i < 8; ++i) {
    const std::string name = "bg wave " + std::to_string(i + 1);
    nodes.push_back(OverlayPictureNode(name.c_str(), "bg_wave", 0.0f, -210.0f + 60.0f * (float)i, 640.0f, 80.0f, 0));
  }
  nodes.push_back(OverlayPictureNode("Durnel Logo", "durnel_logo", -200.0f, 180.0f, 160.0f, 64.0f, 127));
  nodes.push_back(OverlayPictureNode("Quill Logo", "quill_logo", 200.0f, 180.0f, 160.0f, 64.0f, 127));
  nodes.push_back(Text("SelectString", -220.0f, -200.0f));
  nodes.push_back(Text("BackString", -80.0f, -200.0f));
  nodes.push_back(Text("RotateString", 80.0f, -200.0f));
  nodes.push_back(Text("PlayString", 220.0f, -200.0f));
  nodes.push_back(Text("Menu Label Overlay", 0.0f, 120.0f));
  std::vector<WsNode> inRoom;
  for (const char* effect : {"Bubble Burst", "Bubble Spawn"}) {
    WsNode e = SamplePlacedNode("effect", effect, 0, 0, 0);
    e.record.isStatic = 0;
    e.record.enabled = 0;
    e.record.visible = 0;
    EffectRecordDesc timing;
    timing.duration = 1.0f;
    WriteEffectRecord(e.kindData, timing);
    inRoom.push_back(e);
  }
  for (const char* debris : {"debris1", "debris2", "debris3"}) {
    WsNode d = SamplePlacedNode("refpoint", debris, 0, 0, 40);
    d.record.isStatic = 0;
    inRoom.push_back(d);
  }
  inRoom.push_back(SamplePlacedNode("refpoint", "pos1", 0, -20, 60));
  for (WsNode& bubble : BubbleNodes()) inRoom.push_back(std::move(bubble));
  std::vector<WsNode> all = Stage(inRoom);
  all.push_back(OverlaySetNode("Front End Screen", nodes));
  for (WsNode& menu : MenuNodes()) all.push_back(std::move(menu));
  return OneSectorWorld(8, 24, 56, all);
}

bool BuildSampleFrontEndWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  std::vector<PackageFile> files = {Texture("bg_wave", 64, 16, 0x3060C0FFu, 0x80C0F0FFu),
                                    Texture("durnel_logo", 64, 32, 0xF0C040FFu, 0xC06020FFu),
                                    Texture("quill_logo", 64, 32, 0x40C0A0FFu, 0x2080C0FFu)};
  for (const char* name : kBonusNames) files.push_back(Texture(name, 8, 8, 0x808080FFu, 0xC0C0C0FFu));
  if (!BubbleActors(&files, error)) return false;
  return BuildLowerCaseWorldPackages(path, worldName, SampleFrontEndWorld(), files, out, error);
}

WsWorld SampleLanguageWorld() {
  WsNode pad = SamplePlacedNode("controller", "Controller", 0, 0, 0);
  ControllerRecordDesc controller;
  WsControllerChannel move, unused, accept;
  move.name = "move";
  move.bindings = {{224 /* right */, 223 /* left */, 100, 0}};
  unused.name = "unused";
  accept.name = "accept";
  accept.bindings = {{231 /* A */, 0, 1, 0}};
  controller.channels = {move, unused, accept};
  WriteControllerRecord(pad.kindData, controller);
  std::vector<WsNode> nodes;
  const char* const flags[7] = {"PAL Flag UK", "PAL Flag FR", "PAL Flag GER", "PAL Flag SP",
                                "PAL Flag IT", "PAL Flag SWE", "PAL Flag DUT"};
  for (int i = 0; i < 7; ++i) nodes.push_back(OverlayPictureNode(flags[i], "flag", -240.0f + 80.0f * (float)i, 0.0f, 64.0f, 40.0f, 127));
  std::vector<WsNode> all = Stage({pad});
  all.push_back(OverlaySetNode("Flags", nodes));
  return OneSectorWorld(0, 0, 0, all);
}

bool BuildSampleLanguageWorldPackages(const std::string& path, const std::string& worldName,
                                      std::vector<SampleWorldPackage>* out, std::string* error) {
  return BuildLowerCaseWorldPackages(path, worldName, SampleLanguageWorld(), {Texture("flag", 32, 16, 0x2040C0FFu, 0xC02020FFu)},
                            out, error);
}

WsWorld SampleFrontEndTransitionWorld() {
  WsWorld w;
  const float bounds[6] = {-100, -10, -100, 100, 50, 100};
  for (int i = 0; i < 6; ++i) w.world.bounds[i] = bounds[i];
  WsSector main;
  main.name = "World";
  main.ambient[0] = main.ambient[1] = main.ambient[2] = 127;
  main.clear[0] = 90, main.clear[1] = 30, main.clear[2] = 100, main.clear[3] = 255;
  for (int i = 0; i < 6; ++i) main.bounds[i] = bounds[i];
  main.nodes = Stage({});
  Values values;
  values["speechGroup"].numbers = {10};  // no narration of its own
  main.entityClass = EntityClassRecord(*WsFindEntityClassRow("Transition Sector"), values);
  w.sectors = {main};
  return w;
}

bool BuildSampleFrontEndTransitionWorldPackages(std::vector<SampleWorldPackage>* out, std::string* error) {
  std::string lower;
  for (const char* c = kSampleFrontEndTransWorld; *c; ++c) lower += (char)tolower((unsigned char)*c);
  return AddWorldScriptPackage(lower + "_vwtm", lower, SampleFrontEndTransitionWorld(), out, error);
}

}  // namespace qftools
