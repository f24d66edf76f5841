// The actor writer: builds "ACTR" images (the 244-byte header, node rings, segments in type groups,
// animation records with quantised key tracks, events with their string pool, meshes in the
// vertex-buffer and the display-list form with batches and primitives, soft skins with one-, two- or
// three-bone records and a palette, patches and morph headers), big-endian with every pointer a byte
// offset from the image's start. The layout of what was written is returned too, so tests can break
// one field of a good image.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

/// A key of a three-component track (position, scale) or of an orientation track, before quantising.
struct ActorKey {
  uint16_t time = 0;  // whole frame
  float v[4] = {0, 0, 0, 1};
};

/// One node's tracks in one segment; a track left empty is absent (no key array).
struct ActorAnim {
  std::vector<ActorKey> position, scale, orientation;
  bool emptyPosition = false;  // a key array of 0 keys
};

struct ActorEventDesc {
  int32_t frame = 0;
  std::string name;
  std::string argument;
  uint8_t type = 0;  // 0 named event, 1 action list
};

struct ActorPrim {
  uint8_t kind = 4;   // primitive kind: 0 points .. 3 triangles, 4 triangle strip, 5 fan, 6 quads
  uint8_t flags = 0;  // bit 0 clamp U, bit 1 clamp V (soft skin: bit 2 not outlined)
  std::vector<uint16_t> indices;  // display-list form: the vertices it draws
  uint16_t noofVertices = 0;      // vertex-buffer form: vertices consumed
  // Soft skin: the palette entries of its matrix slots.
  std::vector<uint8_t> matrices;
};

struct ActorBatch {
  uint32_t texture1 = 0, texture2 = 0;  // name CRCs, 0 for none
  std::vector<ActorPrim> prims;
};

/// A vertex of the vertex-buffer form (BVERTTYPE_SINGLE) or of the display-list arrays.
struct ActorVertex {
  float pos[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  uint8_t rgba[4] = {255, 255, 255, 255};
  float uv[2] = {0, 0};
  // Soft skin: palette entries and weights of up to three bones.
  uint8_t bones[3] = {0, 0, 0};
  float weights[3] = {1, 0, 0};
};

struct ActorMeshDesc {
  bool displayList = false;
  std::vector<ActorVertex> vertices;
  std::vector<ActorBatch> solid, colourKey, alpha;
  bool colours = true;  // display-list form: write the colour array
};

struct ActorPatchDesc {
  int32_t type = 0;  // 0 Bezier, 1 B-spline
  int32_t uControls = 4, vControls = 4, degree = 3;
  uint8_t tessU = 4, tessV = 4;
  uint32_t texture = 0;
  std::vector<ActorVertex> controls;  // uControls x vControls, row by row
};

/// A morph vertex record: the base position and normal (block 0) or a target's offsets.
struct ActorMorphVertex {
  float pos[3] = {0, 0, 0};
  uint32_t index = 0;  // destination vertex (read from block 0 only)
  float normal[3] = {0, 0, 0};
};

struct ActorMorphDesc {
  int32_t targets = 1;
  int32_t verts = 1;
  std::vector<uint16_t> weightKeyTimes;  // non-empty: a weight track of keys at these frames
  uint8_t weightKeyTarget = 1;           // the block each weight key names
  // Empty: zero records with indices 0, 1, 2, ...; else (targets + 1) x verts records, block by block.
  std::vector<ActorMorphVertex> blocks;
  int32_t first = 0, last = -1;  // the destination range touched; last -1: verts
};

/// A chosen quantisation of one kind of track: component = base + stored value x scale.
struct ActorQuant {
  bool chosen = false;  // false: made from the range of the node's keys
  float base[4] = {0, 0, 0, 0};
  float scale[4] = {0, 0, 0, 0};
};

struct ActorNodeDesc {
  std::string name;
  ActorQuant positionQuant, orientationQuant, scaleQuant;
  int parent = -1;   // index of the parent in ActorDesc::nodes, -1 for the root ring
  uint8_t type = 0;  // EBActorNodeType
  uint8_t flags = 0;
  std::vector<ActorEventDesc> events;
  ActorMeshDesc mesh;  // kinds 2, 4, 5, 6
  float invBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // soft bone
  int32_t paletteIndex = 0;
  std::vector<ActorPatchDesc> patches;  // a patch block hung off the node
  bool emptyPatchBlock = false;         // a patch block of 0 patches
  bool morph = false;
  ActorMorphDesc morphDesc;
};

struct ActorSegmentDesc {
  std::string name;
  std::string type;  // type group name; "" for none
  int32_t startFrame = 0, endFrame = 0;  // whole frames (stored x 1024)
  int32_t ticksPerFrame = 1024;
  uint16_t flags = 0;
  int noofNodes = -1;             // entries of the node table, -1: the node count
  std::vector<ActorAnim> anims;   // by node index; missing or all empty: no record
};

/// A soft skin. In the display-list form each vertex of a primitive carries the hardware slot of its
/// first bone among the primitive's matrices when the actor's vertex type has matrix indices (and a
/// texture-matrix slot 30 + that for the environment-mapped types).
struct ActorSkinDesc {
  bool displayList = true;
  uint8_t bonesPerVertex = 1;
  std::vector<ActorVertex> vertices;
  std::vector<ActorBatch> solid, colourKey, alpha;
  uint16_t flags = 0;                   // extra skin flags (8: environment-mapped)
  std::vector<ActorPatchDesc> patches;  // a patch block hung off the skin
};

struct ActorDesc {
  std::vector<ActorNodeDesc> nodes;
  std::vector<ActorSegmentDesc> segments;  // type groups are consecutive runs of one type
  uint32_t flags = 0;                      // extra actor flags (0x4000 light-map fix)
  uint8_t vertexType = 0;                  // BVERTTYPE_SINGLE (0) or BVERTTYPE_DISPLAYLIST (13)
  uint8_t paletteSize = 0;
  float bounds[6] = {-1, 1, -1, 1, -1, 1};  // xMin, xMax, yMin, yMax, zMin, zMax
  float maxRadius = 2;
  uint16_t groupId = 0;
  uint32_t nodeNames = 0;  // kept as stored
  bool softSkin = false;
  ActorSkinDesc skin;
};

/// Where the writer put things (byte offsets), for tests that break one field.
struct ActorLayout {
  std::vector<uint32_t> nodes;     // node records, by ActorDesc::nodes index
  std::vector<uint32_t> segments;  // segment records
  std::vector<uint32_t> events;    // event arrays, by node
  std::vector<uint32_t> animRecords;  // every animation record written
  uint32_t segmentTable = 0, nodeTable = 0, eventPool = 0;
  uint32_t displayList = 0;  // the first mesh's display list
  uint32_t skinPrims = 0;
  std::vector<uint32_t> morphs;  // morph headers, by node (0 for none)
};

/// The image; *layout receives where things went when given.
std::vector<uint8_t> BuildActor(const ActorDesc& desc, ActorLayout* layout = nullptr);

/// A camera actor ("CamActor"): a root node and, unless withCameraNode is false, the node "cameranode"
/// under it, whose tracks in one segment named take give the camera's placement; the x of its scale keys
/// is the zoom (1 for 70 degrees). Empty tracks are left out.
struct CamActorTake {
  std::string name = "take";
  int32_t endFrame = 10;
  std::vector<ActorKey> position, orientation, scale;
};
ActorDesc CamActorDesc(const CamActorTake& take, bool withCameraNode = true);

/// A character's actor for an animation tree: a root mesh (a quad carrying morph targets for the eye
/// and mouth shapes), under it the bones the overlays are limited to ("neck", "spine", "spine2",
/// "rshoulder", "lshoulder"), the flappy-mouth bone "jaw" and the node "origin", and one short segment
/// (frames 10k .. 10k + 8, the root moving along x) per animation a character's overlays and move sets
/// name, in CharacterAnimationNames' order, then one for each further name given.
ActorDesc CharacterActorDesc(const std::vector<std::string>& moreAnimations = {});
/// The segment names CharacterActorDesc writes.
const std::vector<std::string>& CharacterAnimationNames();
/// Gives the actor a segment for every name of CharacterAnimationNames it does not have yet and
/// `leaveOut` does not name, each `frames` long and holding the pose of the first keys of its segment
/// `pose` (so every overlay and move animation a character's states play finds its animation on an
/// actor of another build). False, the actor unchanged, when there is no such segment or `frames` is
/// below 1.
bool AddCharacterAnimations(ActorDesc* actor, const std::string& pose, int frames,
                            const std::vector<std::string>& leaveOut = {});

/// The display-list command of one primitive kind (0 .. 6) in vertex format 1.
uint8_t ActorDrawOpcode(int kind);

/// Byte offsets inside an "ACTR" image.
namespace actr {
constexpr size_t kRootNode = 160, kFlags = 164, kAnimSegments = 180, kNumAnimSegments = 184, kPaletteSize = 216,
                 kVertexType = 217, kEventData = 220, kNodeNames = 228, kNodePtrs = 236, kNoofNodes = 241,
                 kHeaderSize = 244;
// Within a node record.
constexpr size_t kNodeType = 112, kNodeIndex = 116, kNodeEvents = 124, kNodeMesh = 128, kPaletteIndex = 192,
                 kNext = 272, kPrev = 276, kParent = 280, kChildren = 284, kEventsAt = 288, kPatchData = 296,
                 kNodeSize = 308;
// Within a mesh record (add kNodeMesh).
constexpr size_t kMeshBatches = 8, kMeshSolid = 20, kMeshFirstCKeyPrim = 32, kMeshFlags = 76, kMeshPositions = 80,
                 kMeshDisplayList = 96, kMeshDisplayListSize = 100, kMeshSegments = 104;
// Within a segment record.
constexpr size_t kSegStart = 4, kSegEnd = 8, kSegTicks = 12, kSegTypeIndex = 28, kSegAnimsOfType = 29,
                 kSegNoofNodes = 32, kSegAnimNode = 40;
}  // namespace actr

}  // namespace qftools

namespace qftools {

struct PackageFile;

/// Reads the text source of an actor (see Data/README.md): its form, nodes, textured quads, segments,
/// keys and events. False with *error naming the line.
bool ParseActorSource(const std::string& text, ActorDesc* out, std::string* error);
/// Compiles every "NAME.actr.txt" among a package folder's files into an "ACTR" image packed as NAME
/// with the tag "ACTR". False with *error naming the file.
bool CompileActorSources(std::vector<PackageFile>* files, std::string* error);

}  // namespace qftools
