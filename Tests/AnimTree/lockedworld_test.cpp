// End to end on the executable: a world whose prop shows the sample disc's one-node box actor through
// an animation tree, the box's node carrying the locked flag in the file. The file is in range, so the
// world loads and the tree updates it frame after frame, leaving the locked node alone.
#include <gtest/gtest.h>

#include <math.h>

#include "qfdisc.h"
#include "worldScriptWriterActions.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;

/// A copy of the sample disc with the world "lv\boxworld" beside its own: a prop "Box" in its world
/// sector showing "box" through a tree (or a queue).
std::string LockedBoxDisc(bool tree) {
  WsWorld w;
  WsSector main;
  main.name = "World";
  WsNode box = SamplePlacedNode("prop", "Box", 0.0f, 0.0f, 6.0f);
  box.record.isStatic = 0;
  box.record.actionListEnabled = 1;
  // From the first frame the prop plays "spin" through its tree, looping (or through its queue).
  const WsActionList play = {
      tree ? SampleTimedEntry("PlayAnimTreeAnim", 1).Set("node", {(double)StringLwrCRC("Box")}).Set("animation", {0, (double)StringCRC("spin")}).Set("loop", {1})
           : SampleTimedEntry("faPlayAnim", 1).Set("node", {(double)StringLwrCRC("Box")}).Set("anim", {0, (double)StringCRC("spin")}).Set("loop", {1})};
  box.record.actionCount = (int)play.size();
  WriteActionList(box.record.actions, play);
  PropRecordDesc prop;
  prop.useAnimTree = tree ? 1 : 0;
  prop.animQueueLength = 4;
  prop.lods = {{"box", 0.0f}};
  WritePropRecord(box.kindData, prop);
  main.nodes = {box};
  w.sectors = {main};
  ActorDesc actor = SampleBoxActor();
  ActorSegmentDesc spin;
  spin.name = spin.type = "spin";
  spin.endFrame = 60;
  ActorAnim turn;
  for (int k = 0; k <= 4; ++k) {
    ActorKey key;
    key.time = (uint16_t)(k * 15);
    key.v[1] = sinf(0.3927f * (float)k), key.v[3] = cosf(0.3927f * (float)k);
    turn.orientation.push_back(key);
  }
  spin.anims = {turn};
  actor.segments = {spin};
  actor.nodes[0].flags |= 0x20;  // locked: the node and its subtree are not driven by the tree
  return qftest::DiscWithWorld("lv", "boxworld", w, {ActorFile("box", actor)});
}

}  // namespace

TEST(LockedNodeWorld, TheLockedBoxPlaysThroughATreeForThreeHundredFrames) {
  for (bool tree : {true, false}) {
    const std::string disc = LockedBoxDisc(tree), dir = qftest::MakeTempDir("lockedrun");
    const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + disc +
                            " --frames 300 world=lv/boxworld 2>" + dir + "/stderr.txt";
    ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
    const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
    size_t at = 0;
    for (const char* line : {"lv\\boxworld_vwtm loaded", "lv\\boxworld loaded", "world 'boxworld': SUCCESS",
                             "Resource list is clean"}) {
      const size_t p = log.find(line, at);
      ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << (tree ? " (tree)" : " (queue)") << "\n" << log;
      at = p;
    }
  }
}
