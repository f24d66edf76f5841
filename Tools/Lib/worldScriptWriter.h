// The world-script writer: one token list emitted in the text form (first byte '#', tokens between
// blanks and line ends, '#' comments) and in the binary form (one type byte 0 to 7 and a big-endian
// payload per token), so that a test writes a script once and reads it in both forms. Each integer is
// written with the token type the caller names. Record writers put the records of the world-script
// format together from those tokens.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

namespace qftools {

/// A count the writer takes from what it writes.
constexpr int kWsAutoCount = INT32_MIN;

enum class WsKind { Word, String, S8, U8, S16, U16, S32, Hex, Float, Comment, LineEnd };

struct WsToken {
  WsKind kind;
  std::string text;  // Word, String, Comment
  int64_t value = 0; // S8 to S32 (written in the named width), Hex
  float f = 0.0f;    // Float
};

class WorldScript {
 public:
  WorldScript& Word(const std::string& w) { return Add({WsKind::Word, w, 0}); }
  WorldScript& Str(const std::string& s) { return Add({WsKind::String, s, 0}); }
  WorldScript& S8(int v) { return Add({WsKind::S8, {}, v}); }
  WorldScript& U8(int v) { return Add({WsKind::U8, {}, v}); }
  WorldScript& S16(int v) { return Add({WsKind::S16, {}, v}); }
  WorldScript& U16(int v) { return Add({WsKind::U16, {}, v}); }
  WorldScript& S32(int64_t v) { return Add({WsKind::S32, {}, v}); }
  /// An integer in the type its reader fGetNextInt takes in every record: S32.
  WorldScript& Int(int64_t v) { return S32(v); }
  WorldScript& Hex(uint32_t v) { return Add({WsKind::Hex, {}, (int64_t)v}); }
  WorldScript& Float(float v) {
    WsToken t{WsKind::Float, {}, 0};
    t.f = v;
    return Add(t);
  }
  /// A comment to the end of its line (text form only).
  WorldScript& Comment(const std::string& c) { return Add({WsKind::Comment, c, 0}); }
  /// A line end (text form only).
  WorldScript& LineEnd() { return Add({WsKind::LineEnd, {}, 0}); }
  WorldScript& Append(const WorldScript& other);

  /// The number of tokens a reader sees (comments and line ends not counted).
  int TokenCount() const;
  const std::vector<WsToken>& Tokens() const { return tokens; }

  /// The text form: a first comment line "# world script" unless the list starts with a comment.
  std::string Text() const;
  /// The binary form: words and quoted strings both as STRING tokens.
  std::vector<uint8_t> Binary() const;

 private:
  WorldScript& Add(const WsToken& t) {
    tokens.push_back(t);
    return *this;
  }
  std::vector<WsToken> tokens;
};

/// How a float is written in the text form: "%f" when that reads back as the same float, else enough
/// digits to do so.
std::string WsFloatText(float f);

// --- Records --------------------------------------------------------------------------------------

/// An entity-class record; none writes "<noentclass>" alone.
struct EntityClassRecordDesc {
  bool none = false;
  std::string name;
  int kind = 0;             // 0 share, 1 private copy, 2 redefine the shared values
  uint32_t runtimeCRC = 0;  // CRC (case kept) of the runtime node class
  uint32_t contentsCRC = 0;
  int tokenCount = -1;      // -1: the values' own count
  WorldScript values;
};
void WriteEntityClassRecord(WorldScript& out, const EntityClassRecordDesc& desc);
/// The record of a private instance (kind 1) of the named class holding the values.
EntityClassRecordDesc WsPrivateClassRecord(const char* name, uint32_t contentsCRC, const WorldScript& values);

/// A placement: position, scale and orientation (x, y, z, w).
struct WsPlacement {
  float position[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float orientation[4] = {0, 0, 0, 1};
};

/// The common node record every node's data starts with.
struct NodeRecordDesc {
  int transformKind = 1;  // 1 placed, 2 spline, anything else: none
  WsPlacement placement;
  uint32_t splineCRC = 0;
  float splineInitialT = 0.0f;
  int customBoundingBox = 0;
  float bounds[6] = {-1, -1, -1, 1, 1, 1};  // x, y, z minimum, x, y, z maximum
  int enabled = 1;
  int visible = 1;
  int isStatic = 1;
  int actionListEnabled = 0;
  uint32_t furtherFlags = 0;  // flag n of the node is bit n of this word
  int timerActive = 0;
  float nodeTimer = 0.0f;
  int nodeCounter = 0;
  int portalTests = 0;
  uint32_t secondRoomCRC = 0;
  int pauseWhenNotVisible = 0, pauseWhenRoomNotVisible = 0, pauseWhenSectorNotVisible = 0;
  int pauseWhenRoomNotCurrent = 0, pauseWhenSectorNotCurrent = 0, pauseWhenNotLoaded = 0;
  int ignorePortalVisibility = 0;
  int actionCount = 0;
  WorldScript actions;  // the action-list record, written as it stands after the count
  int attached = 0;
  std::string attachParent;
  std::string attachActorNode;
  int attachPosition = 1, attachOrientation = 1, attachScale = 1;
  int attachHasOffset = 0;
  WsPlacement attachOffset;
};
void WriteNodeRecord(WorldScript& out, const NodeRecordDesc& desc);

/// The advanced record drawn node kinds read after the common record.
struct AdvancedRecordDesc {
  int priorityGiven[4] = {0, 0, 0, 0};  // background, midground, foreground, extra
  int priority[4] = {0, 0, 0, 0};
  uint32_t lightGroups = 0;
  uint32_t viewportFlags = 0xFFFFFFFFu;
  int maxDistanceGiven = 0;
  float maxDistance = 0.0f;
  EntityClassRecordDesc renderStates = NoEntityClass();
  int hideWhenRoomNotCurrent = 0;
  static EntityClassRecordDesc NoEntityClass() {
    EntityClassRecordDesc none;
    none.none = true;
    return none;
  }
};
void WriteAdvancedRecord(WorldScript& out, const AdvancedRecordDesc& desc);

/// A spline's own record (after the common and advanced records).
struct WsSplineKnot {
  float position[3] = {0, 0, 0};
  WorldScript classValues;  // the knot's class values as the header's rule asks for them
};
struct WsSplineSegment {
  int bezier = 0;
  int entryKnot = 0, exitKnot = 1;
  float delta[3] = {0, 0, 0};  // straight
  float cp1[3] = {0, 0, 0}, cp2[3] = {0, 0, 0};  // Bezier
  float length = 0, twist = 0, speed = 1;
  WorldScript classValues;
};
struct SplineRecordDesc {
  float length = 0;
  EntityClassRecordDesc knotClass = AdvancedRecordDesc::NoEntityClass();
  EntityClassRecordDesc segmentClass = AdvancedRecordDesc::NoEntityClass();
  std::vector<WsSplineKnot> knots;
  std::vector<WsSplineSegment> segments;
  int knotCount = kWsAutoCount, segmentCount = kWsAutoCount;
};
void WriteSplineRecord(WorldScript& out, const SplineRecordDesc& desc);
/// A spline of straight segments through the points, each with its length and the given speed.
SplineRecordDesc WsStraightSpline(const std::vector<std::vector<float>>& points, float speed = 1.0f);

/// A room's own record.
struct RoomRecordDesc {
  int ambient[3] = {0, 0, 0};
  int localAmbient = 0, fogEnabled = 0;
  int fog[3] = {0, 0, 0};
  float fogNear = 0, fogFar = 0, fogFade = 0;
  int localFog = 0;
  int clear[4] = {0, 0, 0, 0};
  std::vector<uint32_t> portals;  // name CRCs
  int portalCount = kWsAutoCount;
  uint32_t simulationCRC = 0;
  std::vector<uint32_t> sectors;  // name CRCs
  int sectorCount = kWsAutoCount;
  int enterCount = 0;
  WorldScript enterActions;
  int exitCount = 0;
  WorldScript exitActions;
};
void WriteRoomRecord(WorldScript& out, const RoomRecordDesc& desc);

/// A portal's own record.
struct PortalRecordDesc {
  float visibility[4] = {-1, -1, 1, 1};  // uMin, vMin, uMax, vMax
  float collision[4] = {-1, -1, 1, 1};
  int plane = 1;
  int transparentFromFront = 1, transparentFromRear = 1, passableFromFront = 1, passableFromRear = 1;
  uint32_t roomBehindCRC = 0;
  int cantSeeBehind = 0;
  uint32_t roomInFrontCRC = 0;
  int cantSeeInFront = 0;
  int hasTransform = 0;
  uint32_t targetCRC = 0;
  int eitherSideCantSee = 0;
  float maxDistance = 0, fadeStart = 0;
  int fadeColour[3] = {0, 0, 0};  // written when fadeStart > 0
};
void WritePortalRecord(WorldScript& out, const PortalRecordDesc& desc);

/// A camera's own record: the horizontal field of view (radians) and the clip distances.
void WriteCameraRecord(WorldScript& out, float fovRadians, float nearClip, float farClip);
/// The values one edge, rectangle or triangle carries after it, by its class record: none for a shared
/// class or no class; the three words and the value tokens for a private class (or a missing one of a
/// kind other than 0).
struct NavItemValues {
  bool present = false;
  uint32_t runtimeCRC = 0, contentsCRC = 0;
  int tokenCount = -1;  // -1: the values' own count
  WorldScript values;
};
struct NavEdgeDesc {
  int end0 = 0, end1 = 0;
  int sideCode = 0;  // 0 x side, 1 positive side, 2 both, 5 diagonal
  float height = 0.0f;
  NavItemValues classValues;
};
/// A rectangle (four corners, four side groups) or a triangle (three corners, three side groups).
struct NavZoneDesc {
  std::vector<int> corners;
  float costMultiplier = 1.0f;
  float yPos = 0.0f;
  std::vector<std::vector<int>> sideGroups;
  NavItemValues classValues;
};
struct NavLinkDesc {
  int edge = 0;
  int otherZone = 0;
  uint32_t otherMeshCRC = 0;
};
/// The navigation-mesh record read after the common node record.
struct NavMeshRecordDesc {
  float maxEdgeHeight = 0, midEdgeHeight = 0, heuristicWeight = 1, boundaryWidth = 0;
  float meshHeight = 2, meshDepth = 1;
  int worldSpace = 0;
  EntityClassRecordDesc zoneClass = AdvancedRecordDesc::NoEntityClass();
  EntityClassRecordDesc edgeClass = AdvancedRecordDesc::NoEntityClass();
  std::vector<float> verts;  // x, z pairs
  int noofSoftEdges = 0;     // the first edges are soft
  std::vector<NavEdgeDesc> edges;
  std::vector<NavZoneDesc> rectangles, triangles;
  std::vector<NavLinkDesc> links;
  // Counts written in place of the real ones (kWsAutoCount: the real ones).
  int vertCount = kWsAutoCount, softCount = kWsAutoCount, hardCount = kWsAutoCount;
  int rectangleCount = kWsAutoCount, triangleCount = kWsAutoCount, linkCount = kWsAutoCount;
};
void WriteNavMeshRecord(WorldScript& out, const NavMeshRecordDesc& desc);
/// A mesh of nx by nz square rectangles of side size from (x0, z0) at height yPos: the edges between
/// them soft, the outline hard. The edge at the outline of rectangle (i, j) on a side (0 left, 1 top,
/// 2 right, 3 bottom) is NavGridEdge(nx, nz, i, j, side); rectangle (i, j) is zone j * nx + i.
NavMeshRecordDesc NavMeshGrid(int nx, int nz, float size, float x0 = 0, float z0 = 0, float yPos = 0);
int NavGridEdge(int nx, int nz, int i, int j, int side);

/// A screen overlay's own record (after the common record): the draw priority when given, the
/// render-state block class, the rectangle (size, pivot) and the clip flag.
struct OverlayRecordDesc {
  int priorityPresent = 0;
  int priority = 80;
  EntityClassRecordDesc renderStates = AdvancedRecordDesc::NoEntityClass();
  float size[2] = {100.0f, 50.0f};
  float pivot[2] = {0.5f, 0.5f};
  int setClipArea = 0;
};
void WriteOverlayRecord(WorldScript& out, const OverlayRecordDesc& desc);

/// An overlay set's own record (after the advanced record): the container's rectangle, its clip
/// flag and the set's mode (0 flat on the screen, 1 a panel in the world, 2 one facing the camera).
struct OverlaySetRecordDesc {
  float size[2] = {640.0f, 480.0f};
  float pivot[2] = {0.5f, 0.5f};
  int setClipArea = 0;
  int mode = 0;
};
void WriteOverlaySetRecord(WorldScript& out, const OverlaySetRecordDesc& desc);

/// A text overlay's own record (after the overlay record): colour, blend mode, alignment, the wrap,
/// preallocate and shadow flags, line spacing, capacity, shadow offset, text scale, character spacing,
/// the font and string table (name and deploy location), the string key and the shadow colour.
struct StringOverlayRecordDesc {
  int colour[4] = {127, 127, 127, 127};
  int blendMode = 1;
  int horzFormat = 0, vertFormat = 0;
  int wrapText = 0, preallocate = 0, hasShadow = 0;
  float lineSpacing = 0.0f;
  int maxStringLength = 0;
  float shadowOffset = 2.0f, textScale[2] = {1.0f, 1.0f}, characterSpacing = 0.0f;
  std::string font = "hudfont";
  int fontDeployLocation = 1;
  std::string stringTable = "hud";
  int stringTableDeployLocation = 1;
  std::string key = "SCORE";
  int shadowColour[4] = {0, 0, 0, 127};
};
void WriteStringOverlayRecord(WorldScript& out, const StringOverlayRecordDesc& desc);

/// A texture overlay's own record (after the overlay record): texture name and deploy location,
/// colour, blend mode and the texture rectangle.
struct TextureOverlayRecordDesc {
  std::string texture = "icon";
  int textureDeployLocation = 1;
  int colour[4] = {127, 127, 127, 127};
  int blendMode = 1;
  float uMin = 0.0f, uMax = 1.0f, vMin = 0.0f, vMax = 1.0f;
};
void WriteTextureOverlayRecord(WorldScript& out, const TextureOverlayRecordDesc& desc);

/// A texture box's own record (after the overlay record): texture name and deploy location, colour,
/// blend mode, the corner size in overlay units and the texture fraction of each corner.
struct TextureBoxOverlayRecordDesc {
  std::string texture = "frame";
  int textureDeployLocation = 1;
  int colour[4] = {128, 128, 128, 128};
  int blendMode = 1;
  float outlineThickness = 5.0f;
  float outlineUV = 0.25f;
};
void WriteTextureBoxOverlayRecord(WorldScript& out, const TextureBoxOverlayRecordDesc& desc);

/// A mesh overlay's own record (after the overlay record): whether an actor is shown; with one, the
/// animation queue length (with a nonzero one, the animation-tree flag and the default animation's
/// CRC), the levels of detail (mesh name, distance) and the deploy location; then the camera's field
/// of view (degrees) and distance (0 = from the actor's size).
struct MeshOverlayRecordDesc {
  int hasActor = 1;
  int queueLength = 0;
  int useAnimTree = 0;
  uint32_t defaultAnimCRC = 0;
  std::vector<std::pair<std::string, float>> lods = {{"pickup", 0.0f}};
  int lodCount = kWsAutoCount;  // or a count written in place of the real one
  int deployLocation = 1;
  float cameraFOV = 45.0f, cameraDistance = 0.0f;
};
void WriteMeshOverlayRecord(WorldScript& out, const MeshOverlayRecordDesc& desc);

/// A sky box's own record (after the advanced record): the side faces' texture v range, seconds per
/// turn, the face colour, the sun (flag, half size, automatic bearing, bearing, elevation), the glare
/// (flag, colour), the lens-flare flag, the deploy location and the texture names (six faces in the
/// order top, bottom, left, right, front, back; the sun; the flare sheet; 0 = none).
struct SkyBoxRecordDesc {
  float vMin = 0.0f, vMax = 1.0f;
  float rotationTime = 0.0f;
  int colour[4] = {127, 127, 127, 127};
  int sun = 0;
  float sunSize = 25.0f;
  int autoBearing = 0;
  float sunBearing = 0.0f, sunElevation = 45.0f;
  int glare = 0;
  int glareColour[4] = {127, 127, 127, 127};
  int lensFlare = 0;
  int deployLocation = 1;
  uint32_t textureCRCs[6] = {0, 0, 0, 0, 0, 0};
  uint32_t sunCRC = 0, lensFlareCRC = 0;
};
void WriteSkyBoxRecord(WorldScript& out, const SkyBoxRecordDesc& desc);

/// A splash screen's own record (after the advanced record): the splash's name CRC and its deploy
/// location.
struct SplashRecordDesc {
  uint32_t splashCRC = 0;
  int deployLocation = 1;
};
void WriteSplashRecord(WorldScript& out, const SplashRecordDesc& desc);

// --- Whole worlds -------------------------------------------------------------------------------

/// One node record of a node list, with its children.
struct WsNode {
  std::string keyword = "node";
  std::string name;
  EntityClassRecordDesc entityClass = AdvancedRecordDesc::NoEntityClass();
  std::string className;
  NodeRecordDesc record;
  AdvancedRecordDesc advanced;  // written for the drawn kinds (see WsKeywordIsAdvanced)
  WorldScript kindData;         // the kind's own record after the common (and advanced) one
  std::vector<WsNode> children;
};
/// Whether nodes of the keyword's kind read the advanced record (the drawn node types).
bool WsKeywordIsAdvanced(const std::string& keyword);
/// A node list: the count, then each record and its children.
void WriteNodeList(WorldScript& out, const std::vector<WsNode>& nodes);
/// The nodes of the list and of every list beneath it.
int64_t WsCountNodes(const std::vector<WsNode>& nodes);

struct WsSprite {
  float position[3] = {0, 0, 0};
  float width = 1, height = 1, angle = 0;
  int uFlip = 0, vFlip = 0;
  int colour[4] = {127, 127, 127, 127};
  float zBias = 0;
  uint32_t crc = 0;
};
struct WsSpriteBatch {
  uint32_t textureCRC = 0;
  int textureDeployLocation = 1;
  int alphaBlendMode = 0;
  std::vector<WsSprite> sprites;
};

struct WsSector {
  std::string name;
  EntityClassRecordDesc entityClass = AdvancedRecordDesc::NoEntityClass();
  std::string className;
  int ambient[3] = {0, 0, 0};
  int localAmbient = 0, fogEnabled = 0;
  int fog[3] = {0, 0, 0};
  float fogNear = 0, fogFar = 0, fogFade = 0;
  int localFog = 0;
  int clear[4] = {0, 0, 0, 0};
  int enabled = 1, visible = 1, packageNeeded = 0, alwaysLoaded = 0, alwaysVisible = 0, hideWhenNotLoaded = 0,
      pauseWhenNotLoaded = 0, pooled = 0, useReservedBlock = 0, customReservedBlock = 0;
  uint32_t reservedGroup = 0;
  float bounds[6] = {0, 0, 0, 0, 0, 0};
  std::vector<WsSpriteBatch> batches;
  std::vector<WsNode> nodes;
  int nodeCount = kWsAutoCount;  // or a count written in place of every node's (nested ones too)
};

struct WsWorldBlock {
  int heapPoolNodes = 0, poolSectorPackages = 0, individualPackages = 0, languagesAsPackages = 0;
  int worldAllocation = 0, sectorAllocation = 0;
  std::string worldGroup, sectorGroup;
  int sectorSlots = 0, worldPackageKB = 0, sectorPackageKB = 0;
  int sprites = 0, spriteEntries = 0, spriteBatches = 0;
  float unitsPerMetre = 1.0f;
  int verts2D = 0, verts3D = 0, lightingRig = 0;
  std::string audioPackage;
  int audioGroups = 0, createAudioGroup = 1, audioHeaps = 0, audioHeapKB = 0;
  std::string audioGroupName;
  float bounds[6] = {0, 0, 0, 0, 0, 0};
  int sectorCount = kWsAutoCount;  // or the count written
};

struct WsWorld {
  int version = 124;
  std::string headerWord = "vwtm";
  int format = 2;
  int memoryEstimate = 0;
  WsWorldBlock world;
  std::vector<WsSector> sectors;
  std::vector<EntityClassRecordDesc> globalClasses;  // written as a "globalclasses" block when not empty
  bool end = true;
};
/// The header, the "world" block, each "sector" block, the "globalclasses" block and "end".
void WriteWorld(WorldScript& out, const WsWorld& world);

}  // namespace qftools
