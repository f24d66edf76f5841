// The sample disc's test world: its source compiles to both forms that load to the same world, and
// the executable loads it headless from the disc. The disc's scripted world runs in the executable:
// its figure walks, a cart rides through a gate and the gate's condition shows a second figure; set
// QF_REGEN_GOLDEN=1 to write its frames afresh (then look at them before keeping them).
#include "feCore/CFCamera.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "load_support.h"
#include "qfgolden.h"
#include "worldScriptSource.h"

using namespace worldtest;

namespace {

// Reads the text source from the source tree, not from the built disc that the executable tests
// use.
std::string SampleSource() { return qftest::ReadFile(std::string(QF_SOURCE_DIR) + "/Data/packages/lv/testworld_vwtm/testworld.vwtm.txt"); }

}  // namespace

// Loads one parsed script twice, as text and as binary, and makes the same checks on each world.
// The named checks pin what the world should hold; the comparison of the two descriptions at the
// end catches differences between the forms that no named check looks at.
TEST_F(LoadTest, TheSampleWorldLoadsTheSameInBothForms) {
  qftools::WorldScript script;
  std::string error;
  ASSERT_TRUE(qftools::ParseWorldScriptSource(SampleSource(), &script, &error)) << error;
  std::string described[2];
  // The flag doubles as the index into described: text goes to 0 and binary to 1.
  for (bool binary : {false, true}) {
    NewWorld(Form(script, binary));
    Load();
    // The later checks dereference nodes of the loaded world, so a failed load has to stop the
    // test here.
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    EXPECT_EQ(world->noofSectors, 3);
    ASSERT_NE(world->worldSector, nullptr);
    CFWorldNode* lamp = world->FindNodeByCrc(bkStringLwrCRC("lamp", 0), nullptr, 1);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->transform->position[0], 2.5f);
    // The lookup's result is turned into a CFWorldNode* before the cast to the room type; the
    // dynamic casts below take the same step.
    EXPECT_EQ(lamp->room, (CFWorldNodeRoom*)(CFWorldNode*)world->FindNodeByCrc(bkStringLwrCRC("hall", 0), nullptr, 1));
    // Two linked navigation meshes and a route across the link.
    auto* meshA = dynamic_cast<CFWorldNodeNavMesh*>((CFWorldNode*)world->FindNodeByCrc(bkStringLwrCRC("mesha", 0), nullptr, 1));
    auto* meshB = dynamic_cast<CFWorldNodeNavMesh*>((CFWorldNode*)world->FindNodeByCrc(bkStringLwrCRC("meshb", 0), nullptr, 1));
    ASSERT_TRUE(meshA && meshB);
    // The link has to be known from both ends, and both meshes must share one route finder, or the
    // search below could not be asked to cross from one to the other.
    EXPECT_EQ(meshA->meshLinks[0].otherMesh, meshB);
    EXPECT_EQ(meshB->meshLinks[0].otherMesh, meshA);
    _CFNavMeshRouteFinder* finder = meshA->assignedRouteFinder;
    ASSERT_TRUE(finder && meshB->assignedRouteFinder == finder);
    // The start is at x 35 and the target at x 5. The route comes back target first, so Point(0)
    // is at 5 and the last of the six points at 35.
    const float from[3] = {35, 0, 5}, to[3] = {5, 0, 5};
    finder->Reset(from, to, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CFWorldNodeNavMesh::SearchRoute(finder, -1), 1);
    _TFNavMeshRoute* route = finder->InitRoute(0);
    finder->GetRoute(route);
    EXPECT_EQ(route->noofPoints, 6);
    EXPECT_EQ(route->Point(0)[0], 5.0f);
    EXPECT_EQ(route->Point(route->noofPoints - 1)[0], 35.0f);
    // The route is a heap block that the caller frees, so the point checks have to come before
    // this.
    bkHeapFree(route);
    CFWorldNode* gate = world->FindNodeByCrc(bkStringLwrCRC("gate", 0), nullptr, 1);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->type, EFWORLDNODETYPE_TRIGGER);
    EXPECT_TRUE(gate->nodeFlags.timerActive);
    // This package does not exist on the disc, yet the parse status above is SUCCESS: a missing
    // audio package does not fail the load. The executable's log shows the same pair of events
    // further down.
    EXPECT_STREQ(world->worldAudioPackagePath, "lv\\nosuchaudio");
    // Three rooms in a row joined by two portals, the second closed; a marker rides the spline.
    const auto find = [&](const char* name) -> CFWorldNode* { return world->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1); };
    CFWorldNodeRoom* hall = dynamic_cast<CFWorldNodeRoom*>(find("hall"));
    CFWorldNodeRoom* gallery = dynamic_cast<CFWorldNodeRoom*>(find("gallery"));
    CFWorldNodeRoom* vault = dynamic_cast<CFWorldNodeRoom*>(find("vault"));
    CFWorldNodePortal* ab = dynamic_cast<CFWorldNodePortal*>(find("doorab"));
    CFWorldNodePortal* bc = dynamic_cast<CFWorldNodePortal*>(find("doorbc"));
    // A dynamic cast gives null both for a node that is missing and for one of another class, so
    // this one check covers both before the pointers are used.
    ASSERT_TRUE(hall && gallery && vault && ab && bc);
    // The doors chain the rooms: hall, doorab, gallery, doorbc, vault. Only the gallery touches
    // both doors, hence its two portals, with doorbc second.
    EXPECT_EQ(ab->roomInFront, hall);
    EXPECT_EQ(ab->roomBehind, gallery);
    EXPECT_EQ(bc->roomBehind, vault);
    EXPECT_FALSE(bc->portalFlags.transparentFromFront);
    EXPECT_EQ(gallery->noofPortals, 2);
    EXPECT_EQ(gallery->portal[1], bc);
    EXPECT_EQ(find("statue")->room, gallery);
    EXPECT_TRUE(world->worldFlags.usingPortalVisibility);
    CFWorldNodeSpline* track = dynamic_cast<CFWorldNodeSpline*>(find("track"));
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->speedBasedLength, 30.0f);
    CFWorldNodeCamera* eye = dynamic_cast<CFWorldNodeCamera*>(find("eye"));
    // The splineTransform flag is checked first because the static_cast on the next line does no
    // check of its own.
    ASSERT_TRUE(eye && eye->nextTransform && eye->nextTransform->flags.splineTransform);
    EXPECT_EQ(static_cast<CFSplineTransform*>(eye->nextTransform)->spline, track);
    EXPECT_FLOAT_EQ(eye->nextTransform->position[2], -5.0f) << "at the start of the track";
    ASSERT_NE(eye->camera, nullptr);
    // The camera points at the node's own transform object, not at a copy with equal values.
    EXPECT_EQ(eye->camera->transform, eye->transform);
    EXPECT_NEAR(eye->camera->clipFarDist, 500.0f, 1e-3);
    EXPECT_EQ(find("glow")->type, EFWORLDNODETYPE_LIGHT);
    described[binary] = Describe(world);
  }
  EXPECT_EQ(described[0], described[1]);
}

TEST(WorldScriptSource, TokensTakeTheirTypeFromHowTheyLook) {
  qftools::WorldScript s;
  std::string error;
  // One token of each look, in order. 2e3 is a float though it has no point; 0x with eight digits
  // is hex, while the short 0x12 falls back to a word; the escaped quotes stay inside the string
  // and do not end it.
  ASSERT_TRUE(qftools::ParseWorldScriptSource("# c\n12 -3 0x0000002a 1.5 2e3 word \"a \\\"q\\\"\" 0x12\n", &s, &error));
  std::vector<qftools::WsKind> kinds;
  // Line ends and comments are tokens as well, so they are left out here to keep the expected list
  // to the values.
  for (const auto& t : s.Tokens())
    if (t.kind != qftools::WsKind::LineEnd && t.kind != qftools::WsKind::Comment) kinds.push_back(t.kind);
  using K = qftools::WsKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::S32, K::S32, K::Hex, K::Float, K::Float, K::Word, K::String, K::Word}));
  // The newline that closes the source is kept as a token of its own.
  EXPECT_EQ(s.Tokens().back().kind, qftools::WsKind::LineEnd);
  qftools::WorldScript bad;
  // The string opens on the third line and never closes, and the message has to name that line.
  EXPECT_FALSE(qftools::ParseWorldScriptSource("1\n2\n\"open\n", &bad, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST(SampleWorld, TheExecutableLoadsItHeadless) {
  const std::string dir = qftest::MakeTempDir("world");
  // The run's stderr goes to a file in its own output directory so that a failed exit code can
  // print it.
  const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                          "/disc --frames 40 world=lv/testworld package=sample 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  // Each search starts where the previous line was found, so a line that is in the log but comes
  // too early fails just as a missing one does. The missing audio package is expected between
  // LOADINGPACKAGE and SUCCESS.
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'testworld' path 'lv\\'", "lv\\testworld_vwtm loaded",
                           "world 'testworld': PARSING", "world 'testworld': LOADINGPACKAGE",
                           "package lv\\nosuchaudio not found", "world 'testworld': SUCCESS",
                           "Resource list is clean"}) {
    const size_t p = log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = p;
  }
  // The search starts from the top of the log, so a failure reported at any stage counts.
  EXPECT_EQ(log.find("failed to load"), std::string::npos);
  // Beside it the sample package, with its scenery set.
  EXPECT_NE(log.find("CFPackage::fFixup: sample loaded"), std::string::npos) << log;
  EXPECT_EQ(log.find("bLoadSetByCRC"), std::string::npos) << "the set is neither refused nor missing\n" << log;
}

// The route test mode plans across the link between the sample world's two meshes in the executable,
// and logs the same points on every run.
TEST(SampleWorld, TheRouteTestModePlansAcrossTheLinkTheSameOnEveryRun) {
  // Holds the route lines of each run, joined in log order, so that one string comparison covers
  // the number of points, their order and their printed coordinates.
  std::string routes[2];
  for (std::string& route : routes) {
    const std::string dir = qftest::MakeTempDir("route");
    const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                            "/disc --frames 40 mode=CRouteTestMode world=lv/testworld package=sample routemesh=mesha"
                            " routefrom=35,0,5 routeto=5,0,5 2>" + dir + "/stderr.txt";
    ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
    const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
    // Takes the text from each prefix up to and including its newline, then searches on from one
    // character later. Keeping the newline lets the check below match "route of 6 points" as a
    // whole line ending.
    for (size_t at = log.find("CRouteTestMode: "); at != std::string::npos; at = log.find("CRouteTestMode: ", at + 1))
      route += log.substr(at, log.find('\n', at) - at + 1);
  }
  // Two runs that logged nothing would also be equal; the checks for the six points and both ends
  // rule that out.
  EXPECT_EQ(routes[0], routes[1]);
  // The route runs from the target back to the start: six points, the first at x 5, the last at x 35.
  EXPECT_NE(routes[0].find("CRouteTestMode: route of 6 points\n"), std::string::npos) << routes[0];
  EXPECT_NE(routes[0].find("CRouteTestMode: point 0 (5.000, "), std::string::npos) << routes[0];
  EXPECT_NE(routes[0].find("CRouteTestMode: point 5 (35.000, "), std::string::npos) << routes[0];
}

TEST(SampleWorld, TheRouteTestModeRefusesAMalformedPointOrAMissingMesh) {
  // The first case has only two numbers, the second has a stray character after its third, and the
  // last has good points but names a mesh the world does not hold.
  struct Case {
    const char* args;
    const char* line;
  } cases[] = {
      {"routemesh=mesha routefrom=35,0 routeto=5,0,5", "'routefrom' must be three numbers x,y,z, not '35,0'"},
      {"routemesh=mesha routefrom=35,0,5 routeto=5,0,5x", "'routeto' must be three numbers x,y,z, not '5,0,5x'"},
      {"routemesh=nosuchmesh routefrom=35,0,5 routeto=5,0,5", "no navigation mesh 'nosuchmesh' in the world"},
  };
  for (const Case& c : cases) {
    const std::string dir = qftest::MakeTempDir("route");
    const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                            "/disc --frames 40 mode=CRouteTestMode world=lv/testworld package=sample " + c.args +
                            " 2>" + dir + "/stderr.txt";
    // A refused route is reported in the log only: the executable still ends with exit code 0, so
    // the exit code cannot tell these cases from a planned route.
    ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
    const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
    EXPECT_NE(log.find(std::string("CRouteTestMode: ") + c.line), std::string::npos) << c.args << "\n" << log;
    // After the refusal no route may be logged, so the mode must not carry on with a half-read
    // point or another mesh.
    EXPECT_EQ(log.find("CRouteTestMode: route of"), std::string::npos) << c.args;
  }
}

namespace {

/// One headless run of the scripted world; its debug log, and the frames shot before and after the cart
/// crosses the gate.
struct ScriptedRun {
  std::string log;
  qftest::Image before, after;
};

// Runs the executable once and gathers its results. The two numbers in --shots have to match the
// frame file names read below (28 gives frame_00028.png) and lie within the 80 frames of the run.
ScriptedRun RunScriptedWorld(const std::string& dir) {
  ScriptedRun r;
  const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                          "/disc --frames 80 --shots 28,64 world=lv/scriptworld 2>" + dir + "/stderr.txt";
  // GoogleTest's ASSERT macros need a function that returns void, so this helper uses EXPECT and
  // carries on after a failure; the caller stops on an empty image instead.
  EXPECT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  r.log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::ReadPng(dir + "/frame_00028.png", &r.before)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + "/frame_00064.png", &r.after)) << dir;
  return r;
}

}  // namespace

TEST(SampleWorld, TheScriptedWorldWalksCrossesTheGateAndShowsTheSecondFigure) {
  // Both runs get the same arguments apart from the output directory, so a difference between
  // their frames comes from the run itself.
  const std::string dirs[2] = {qftest::MakeTempDir("scripted"), qftest::MakeTempDir("scripted")};
  const ScriptedRun first = RunScriptedWorld(dirs[0]), second = RunScriptedWorld(dirs[1]);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'scriptworld' path 'lv\\'", "lv\\scriptworld_vwtm loaded",
                           "world 'scriptworld': PARSING", "world 'scriptworld': LOADINGPACKAGE",
                           "lv\\scriptworld loaded", "world 'scriptworld': SUCCESS",
                           "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p;
  }
  EXPECT_EQ(first.log.find("failed to load"), std::string::npos);
  EXPECT_EQ(first.log.find("DUBIOUS"), std::string::npos);
  // If a frame could not be read, its image may be empty, and two empty images would pass the
  // comparison between runs. Stopping here also keeps an empty image away from the golden
  // comparison.
  ASSERT_FALSE(first.before.rgb.empty());
  ASSERT_FALSE(first.after.rgb.empty());
  // The frames must differ within a run but match between runs: the first shows that the crossing
  // changed the picture, the second that it did so in the same way by the same frame.
  EXPECT_NE(first.before.rgb, first.after.rgb) << "the second figure shows after the crossing";
  EXPECT_EQ(first.before.rgb, second.before.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.after.rgb, second.after.rgb) << "the same frames in both runs";
  // Only the first run is held against the golden images, since the second has just been compared
  // with it pixel for pixel.
  qftest::ExpectGolden(first.before, "WorldRuntime", "scriptworld_before", dirs[0] + "/frame_00028.png");
  qftest::ExpectGolden(first.after, "WorldRuntime", "scriptworld_after", dirs[0] + "/frame_00064.png");
}

namespace {

/// One headless run of the physics world; its debug log, and the frames shot while the boxes fall and
/// once they have come to rest.
struct PhysicsRun {
  std::string log;
  qftest::Image falling, resting;
};

// Works as RunScriptedWorld does, with a longer run: frame 20 is shot early, and frame 190 near
// the end of 200 to leave the boxes time to settle.
PhysicsRun RunPhysicsWorld(const std::string& dir) {
  PhysicsRun r;
  const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + QF_BINARY_DIR +
                          "/disc --frames 200 --shots 20,190 world=lv/physicsworld 2>" + dir + "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  r.log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::ReadPng(dir + "/frame_00020.png", &r.falling)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + "/frame_00190.png", &r.resting)) << dir;
  return r;
}

}  // namespace

TEST(SampleWorld, ThePhysicsWorldsBoxFallsAndComesToRestWithItsSwingHinged) {
  const std::string dirs[2] = {qftest::MakeTempDir("physics"), qftest::MakeTempDir("physics")};
  const PhysicsRun first = RunPhysicsWorld(dirs[0]), second = RunPhysicsWorld(dirs[1]);
  // The same ordered search as for the other worlds: each match sets where the next search begins.
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'physicsworld' path 'lv\\'", "lv\\physicsworld_vwtm loaded",
                           "world 'physicsworld': PARSING", "lv\\physicsworld loaded",
                           "world 'physicsworld': SUCCESS", "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p;
  }
  // These words must not appear anywhere in the log, even though the ordered lines above were all
  // found.
  EXPECT_EQ(first.log.find("failed to load"), std::string::npos);
  EXPECT_EQ(first.log.find("DUBIOUS"), std::string::npos);
  ASSERT_FALSE(first.falling.rgb.empty());
  ASSERT_FALSE(first.resting.rgb.empty());
  // A difference shows only that something moved. No check here reads a box's position or the
  // swing's hinge; how they stand at rest is pinned by the golden image of frame 190.
  EXPECT_NE(first.falling.rgb, first.resting.rgb) << "the boxes have moved between the shots";
  EXPECT_EQ(first.falling.rgb, second.falling.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.resting.rgb, second.resting.rgb) << "the same frames in both runs";
  qftest::ExpectGolden(first.falling, "WorldRuntime", "physicsworld_falling", dirs[0] + "/frame_00020.png");
  // The path handed over is the first run's own frame, the file this image was read from.
  qftest::ExpectGolden(first.resting, "WorldRuntime", "physicsworld_resting", dirs[0] + "/frame_00190.png");
}

// Builds the command line itself and checks only that it leads to a loaded world; it takes no
// shots, so 30 frames are enough.
TEST(SampleWorld, TheRunScriptStartsThePhysicsWorld) {
  // The same command line run.sh gives the game headless (it adds the frame count and --headless).
  const std::string dir = qftest::MakeTempDir("runsh");
  const std::string cmd = std::string(QF_GAME_EXE) + " --out " + dir + " --disc " + QF_BINARY_DIR +
                          "/disc --frames 30 --headless world=lv/physicsworld 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  // The exit code alone does not show that the world loaded, so the log has to report SUCCESS for
  // this world by name.
  EXPECT_NE(log.find("world 'physicsworld': SUCCESS"), std::string::npos) << log;
}
