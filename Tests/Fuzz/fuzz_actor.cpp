// "ACTR" images made from an in-memory package (the second time refused as fixed up already), every
// node, segment and track of a made actor walked and its tracks evaluated, and the actor instanced with
// a queue and with an animation tree and played for some frames, and played as a camera actor.
#define QF_FUZZ_KERNEL
#include <string.h>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bActor/animTree.h"
#include "bKernel/crc.h"
#include "fuzzSupport.h"
#include "sampleCharacterActors.h"
#include "sampleWorldWriter.h"

namespace {

using namespace qftools;

ActorKey Key(uint16_t frame, float x, float y, float z, float w = 1) {
  ActorKey k;
  k.time = frame;
  k.v[0] = x, k.v[1] = y, k.v[2] = z, k.v[3] = w;
  return k;
}

ActorNodeDesc Node(const std::string& name, int parent, uint8_t type = 0) {
  ActorNodeDesc n;
  n.name = name;
  n.parent = parent;
  n.type = type;
  return n;
}

// A quad as a strip of four vertices in the batch list.
void AddQuad(ActorMeshDesc& mesh, std::vector<ActorBatch>& part, uint32_t texture) {
  const uint16_t first = (uint16_t)mesh.vertices.size();
  for (int i = 0; i < 4; ++i) {
    ActorVertex v;
    v.pos[0] = (float)(i & 1), v.pos[1] = (float)(i >> 1);
    v.uv[0] = (float)(i & 1), v.uv[1] = (float)(i >> 1);
    mesh.vertices.push_back(v);
  }
  ActorPrim p;
  p.kind = 4;
  p.noofVertices = 4;
  p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
  ActorBatch b;
  b.texture1 = texture;
  b.prims.push_back(p);
  part.push_back(b);
}

void AddSegments(ActorDesc& d, int nodes) {
  for (int s = 0; s < 2; ++s) {
    ActorSegmentDesc seg;
    seg.name = s ? "run" : "walk";
    seg.type = "move";
    seg.endFrame = 10;
    ActorAnim a;
    a.position = {Key(0, 0, 0, 0), Key(10, 1, 2, 3)};
    a.orientation = {Key(0, 0, 0, 0, 1), Key(5, 0, 0.7f, 0, 0.7f)};
    a.scale = {Key(0, 1, 1, 1)};
    seg.anims.assign((size_t)nodes, a);
    d.segments.push_back(seg);
  }
}

// A mesh root in the display-list form with a child holding an event, a sibling soft bone, segments.
std::vector<uint8_t> DisplayListActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  d.paletteSize = 2;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  d.nodes.push_back(Node("child", 0));
  d.nodes.push_back(Node("bone", -1, BACTORNODETYPE_SOFTBONE));
  d.nodes[2].paletteIndex = 1;
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = true;
  AddQuad(m, m.solid, 0);
  AddQuad(m, m.alpha, 0x1234u);
  ActorEventDesc e;
  e.frame = 3;
  e.name = "hit";
  e.argument = "x";
  d.nodes[1].events = {e};
  AddSegments(d, 3);
  return BuildActor(d);
}

// The display-list actor as a level's own character has it: the maker's flags (its textures' frames set
// by the resource showing it, the light-map fix) and an action-list event on a footfall's frame.
std::vector<uint8_t> MakersFlagsActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  d.flags = 0x2000 | 0x4000;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  d.nodes.push_back(Node("legl", 0));
  ActorMeshDesc& m = d.nodes[0].mesh;
  m.displayList = true;
  AddQuad(m, m.solid, 0);
  d.nodes[1].events = {SampleActionEvent(2, WsActionEntry("FootDown").Set("leftFoot", {1}).Set("strength", {0}))};
  AddSegments(d, 2);
  return BuildActor(d);
}

// A vertex-buffer mesh with a patch block and a morph header.
std::vector<uint8_t> VertexBufferActor() {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1, BACTORNODETYPE_MESH));
  AddQuad(d.nodes[0].mesh, d.nodes[0].mesh.solid, 0);
  AddQuad(d.nodes[0].mesh, d.nodes[0].mesh.colourKey, 0);
  ActorPatchDesc patch;
  for (int i = 0; i < 16; ++i) {
    ActorVertex v;
    v.pos[0] = (float)(i % 4), v.pos[2] = (float)(i / 4);
    patch.controls.push_back(v);
  }
  d.nodes[0].patches = {patch};
  d.nodes.push_back(Node("morphed", 0));
  d.nodes[1].morph = true;
  d.nodes[1].morphDesc.weightKeyTimes = {0, 5};
  AddSegments(d, 2);
  return BuildActor(d);
}

// A soft skin of two bones in the display-list form.
std::vector<uint8_t> SkinnedActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST;
  d.paletteSize = 2;
  d.softSkin = true;
  d.nodes.push_back(Node("hip", -1, BACTORNODETYPE_SOFTBONE));
  d.nodes.push_back(Node("knee", 0, BACTORNODETYPE_SOFTBONE));
  d.nodes[1].paletteIndex = 1;
  ActorSkinDesc& s = d.skin;
  s.bonesPerVertex = 2;
  for (int i = 0; i < 4; ++i) {
    ActorVertex v;
    v.pos[0] = (float)(i & 1), v.pos[1] = (float)(i >> 1);
    v.bones[0] = 0, v.bones[1] = 1;
    v.weights[0] = 0.5f, v.weights[1] = 0.5f;
    s.vertices.push_back(v);
  }
  ActorPrim p;
  p.kind = 4;
  p.indices = {0, 1, 2, 3};
  p.matrices = {0, 1};
  ActorBatch b;
  b.prims.push_back(p);
  s.solid.push_back(b);
  AddSegments(d, 2);
  return BuildActor(d);
}

// A one-bone skin whose display list gives each vertex its matrix slot.
std::vector<uint8_t> OneBoneSkinnedActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_DISPLAYLIST_1BONE_INDEXED;
  d.paletteSize = 2;
  d.softSkin = true;
  d.nodes.push_back(Node("hip", -1, BACTORNODETYPE_SOFTBONE));
  d.nodes.push_back(Node("knee", 0, BACTORNODETYPE_SOFTBONE));
  d.nodes[1].paletteIndex = 1;
  ActorSkinDesc& s = d.skin;
  for (int i = 0; i < 4; ++i) {
    ActorVertex v;
    v.pos[0] = (float)(i & 1), v.pos[1] = (float)(i >> 1);
    v.bones[0] = (uint8_t)(i & 1);
    s.vertices.push_back(v);
  }
  ActorPrim p;
  p.kind = 4;
  p.indices = {0, 1, 2, 3};
  p.matrices = {0, 1};
  ActorBatch b;
  b.prims.push_back(p);
  s.solid.push_back(b);
  AddSegments(d, 2);
  return BuildActor(d);
}

// A vertex-buffer skin whose second primitive is the control mesh of the skin's one 4 x 4 patch.
std::vector<uint8_t> PatchedSkinActor() {
  ActorDesc d;
  d.vertexType = BVERTTYPE_BLENDEDSINGLE;
  d.paletteSize = 1;
  d.softSkin = true;
  d.nodes.push_back(Node("hip", -1, BACTORNODETYPE_SOFTBONE));
  ActorSkinDesc& s = d.skin;
  s.displayList = false;
  ActorPatchDesc patch;
  for (int i = 0; i < 20; ++i) {
    ActorVertex v;
    v.pos[0] = (float)(i & 3), v.pos[1] = (float)(i >> 2);
    s.vertices.push_back(v);
    if (i >= 4) patch.controls.push_back(v);
  }
  s.patches = {patch};
  ActorPrim quad, control;
  quad.kind = 4;
  quad.noofVertices = 4;
  quad.matrices = {0};
  control.kind = BSOFTSKINPRIM_PATCH - 1;
  control.noofVertices = 16;
  control.matrices = {0};
  ActorBatch b;
  b.prims = {quad, control};
  s.solid.push_back(b);
  AddSegments(d, 1);
  return BuildActor(d);
}

void UseActor(_TBActor* actor) {
  qffuzz::Touch(CountActorNodes(actor->rootNode));
  for (u32 i = 0; i < actor->noofNodes && actor->nodePtrs; ++i) {
    _TBActorNode* node = actor->nodePtrs[i];
    if (!node) continue;
    qffuzz::Touch(node->type + (node->name ? (size_t)node->name.get()[0] : 0));
    for (s32 e = 0; e < node->noofActAnimEvents; ++e) {
      const _TBActorAnimEvent& ev = node->actAnimEvents[e];
      qffuzz::Touch(strlen(ev.event.get()) + strlen(ev.argument.get()));
    }
  }
  for (u32 s = 0; s < actor->numAnimSegments; ++s) {
    _TBActorAnimSegment* seg = actor->animSegments[s];
    if (seg->name) qffuzz::Touch(strlen(seg->name.get()));
    for (s32 k = 0; k < seg->noofNodes && actor->nodePtrs; ++k) {
      _TBActorAnimNode* rec = seg->animNode[k];
      _TBActorNode* node = (u32)k < actor->noofNodes ? actor->nodePtrs[k].get() : nullptr;
      if (!rec || !node) continue;
      float v[4];
      for (int t : {seg->startFrame, seg->endFrame, (seg->startFrame >> 1) + (seg->endFrame >> 1)}) {
        if (rec->positionKeys && rec->noofPositionKeys)
          bEvalAnimTrack3(v, &node->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys, t);
        if (rec->scaleKeys && rec->noofScaleKeys)
          bEvalAnimTrack3(v, &node->scaleQuantisationNode, rec->noofScaleKeys, rec->scaleKeys, t);
        if (rec->orientationKeys && rec->noofOrientationKeys)
          bEvalAnimTrack4(v, &node->orientationQuantisationNode, rec->noofOrientationKeys, rec->orientationKeys, t);
      }
    }
  }
}

/// What a game does with a made actor: an instance plays its segments through a queue (normal, looped,
/// blend-state entries, a flush part way), another through an animation tree (each segment a child of
/// the root, every queue call tried on it too), each updated for some frames, then both freed.
void PlayActor(_TBActor* actor) {
  if (!actor->rootNode) return;
  std::vector<_TBActorAnimSegment*> segments;
  for (u32 s = 0; s < actor->numAnimSegments && segments.size() < 6; ++s)
    if (actor->animSegments[s]) segments.push_back(actor->animSegments[s]);
  if (_TBActorInstance* in = baInitActorInstance(nullptr, actor, 4, 0)) {
    for (size_t k = 0; k < segments.size(); ++k)
      baQueueAnim(in, k % 3 == 2 ? BANIMTYPE_BLENDSTATE : BANIMTYPE_NORMAL, segments[k], k % 2 ? -1024 : 1024, -1, 0.25f,
                  k == 0 ? BANIMQUEUEFLAG_LOOP : 0, nullptr, nullptr, k % 2 ? 2 : 1);
    for (int frame = 0; frame < 8; ++frame) {
      qffuzz::Touch((size_t)baUpdateNodes(in, frame % 3 ? 1.0f : 2.5f, nullptr, nullptr));
      if (frame == 4) baFlushAnimQueue(in, 1);
    }
    _TBActorAnimSegment* playing = nullptr;
    qffuzz::Touch((size_t)baIsActorAnimPlaying(in, &playing));
    baFlushAnimQueue(in, 0);
    baFreeActorInstance(in);
  }
  if (_TBActorInstance* in = baInitActorInstance(nullptr, actor, 8, BACTORINSTFLAG_ANIMTREE)) {
    for (size_t k = 0; k < segments.size(); ++k)
      if (_TBAnimTreeNode* n = baAnimTreeAttachNode(in, nullptr, (signed char)k))
        baAnimTreeSetNodeType_Animation(in, n, segments[k], 1.0f, 0.0f, 0, k % 2 ? 2 : -1);
    for (int frame = 0; frame < 8; ++frame) qffuzz::Touch((size_t)baUpdateNodes(in, frame % 3 ? 1.0f : 2.5f, nullptr, nullptr));
    if (!segments.empty()) qffuzz::Touch((size_t)baQueueAnimNormal(in, segments[0], 1024, -1, 0, nullptr, nullptr, 1));
    baFlushAnimQueue(in, 0);
    qffuzz::Touch((size_t)baIsActorAnimPlaying(in, nullptr));
    baAnimTreeFlush(in, nullptr);
    baUpdateNodes(in, 1.0f, nullptr, nullptr);
    baFreeActorInstance(in);
  }
}

/// The sample disc's one-node box with its node locked and a turning segment: the locked node ends the
/// node list, which skipping its subtree in a tree's update must not read past.
std::vector<uint8_t> LockedBoxActor() {
  ActorDesc d = SampleBoxActor();
  d.nodes[0].flags |= 0x20;
  AddSegments(d, 1);
  return BuildActor(d);
}

// The actor used as a camera actor: its "cameranode" found, its first segment played once at half a
// frame a step, and the node's pose read each step.
void ShootActor(_TBActor* actor) {
  if (!actor->rootNode || !actor->numAnimSegments || !actor->animSegments[0]) return;
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 1, 0);
  if (!in) return;
  if (_TBActorNodeInstance* camera = baFindNodeByCRC(in->rootNodeInstance, bkStringCRC("cameranode", 0))) {
    camera->flags |= 0x5C0;
    baFlushAnimQueue(in, 0);
    _TBActorAnimSegment* take = actor->animSegments[0];
    baQueueAnim(in, BANIMTYPE_NORMAL, take, 512, take->startFrame, 0.0f, 0, nullptr, nullptr, 1);
    for (int frame = 0; frame < 6; ++frame) {
      qffuzz::Touch((size_t)baUpdateNodes(in, 4.0f, nullptr, nullptr));
      uint32_t zoom;
      memcpy(&zoom, &camera->animState.scale[0], sizeof zoom);
      qffuzz::Touch((size_t)zoom + (size_t)in->animQueue[in->currentQueue].active);
    }
  }
  baFreeActorInstance(in);
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("fault_locked_last_node", LockedBoxActor());
  seeds.Add("display_list", DisplayListActor());
  seeds.Add("makers_flags_and_action_event", MakersFlagsActor());
  seeds.Add("vertex_buffer", VertexBufferActor());
  seeds.Add("soft_skin", SkinnedActor());
  seeds.Add("soft_skin_one_bone", OneBoneSkinnedActor());
  seeds.Add("soft_skin_patch", PatchedSkinActor());
  CamActorTake take;
  take.position = {Key(0, 0, 0, 0), Key(10, 100, 0, 0)};
  take.orientation = {Key(0, 0, 0, 0, 1), Key(10, 0, 0.7f, 0, 0.7f)};
  take.scale = {Key(0, 0.5f, 1, 1)};
  seeds.Add("camera_actor", BuildActor(CamActorDesc(take)));
  seeds.Add("camera_actor_without_node", BuildActor(CamActorDesc(take, false)));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_ACTOR, "ACTR", data, size,
                            [](_TBResourceInfo* r) {
                              UseActor((_TBActor*)r);
                              PlayActor((_TBActor*)r);
                              ShootActor((_TBActor*)r);
                            });
}
