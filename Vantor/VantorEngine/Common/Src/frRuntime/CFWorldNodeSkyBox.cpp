// The sky box: its record, its textures, the faces drawn in the background pass and the sun, glare
// and lens flares drawn in the foreground pass.
#include "frRuntime/CFWorldNodeSkyBox.h"

#include <cmath>
#include <cstring>

#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/resource.h"
#include "bMaths/matrix.h"
#include "feCore/CFCamera.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"
#include "NodeRecordReader.h"

// Draws a textured box round the camera as the sky, and over the scene a sun, a full-screen glare
// and a row of lens flares. ParseNode reads the record and bakes the box into a vertex buffer,
// Load finds the textures, and the two render passes use both. The background pass draws just the
// textured faces that lie towards the view. The foreground pass projects a point in the sun's
// direction to the screen and derives the position and strength of its effects from it.
_TFSkyboxLensFlare fSkyboxLensFlares[7] = {
    {30.0f, 1.5f, 0, 127, 127, 127},  {60.0f, 1.2f, 1, 127, 127, 127},  {50.0f, 0.5f, 2, 127, 127, 127},
    {40.0f, 0.4f, 3, 127, 127, 127},  {70.0f, -0.7f, 0, 127, 127, 127}, {90.0f, -1.0f, 1, 127, 127, 127},
    {40.0f, -1.3f, 2, 127, 127, 127},
};

namespace {
const float kPi = 3.14159265358979f;
// The corners of each face of the unit cube, in the order of its triangle strip, and its outward normal.
const float boxFaceAxes[EFSKYBOXSIDE_NOOF][4][3] = {
    {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},
    {{-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}, {-1, -1, 1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
};
// Face number f selects the same face in this table, in the corner table, in the texture arrays
// and in the vertex buffer, so all of them must keep one order.
const float faceNormals[EFSKYBOXSIDE_NOOF][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

void PutVertex(_TBPrimVertex* v, float x, float y, float z, unsigned char r, unsigned char g, unsigned char b,
               unsigned char a, float u, float tv) {
  // Clearing the whole vertex first leaves no field undefined beyond those set here.
  memset(v, 0, sizeof *v);
  v->x = x, v->y = y, v->z = z;
  v->rgba[0] = r, v->rgba[1] = g, v->rgba[2] = b, v->rgba[3] = a;
  v->u = u, v->v = tv;
}
}  // namespace

CFWorldNodeSkyBox::CFWorldNodeSkyBox()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_BACKGROUND, EFWORLDNODESUBTYPE_SKYBOX),
      CFResourceClient(0, 0u, EFRESCLIENT_SKYBOX),
      skyboxDeployLocation((EFDeployLocation)0),
      skyVB(nullptr),
      sunBearing(0.0f),
      sunElevation(45.0f),
      glareColour{127, 127, 127, 127},
      sunSize(25.0f),
      vMin(0.0f),
      vMax(1.0f),
      rotationTime(0.0f),
      colour{127, 127, 127, 127},
      sunCRC(0),
      lensFlareCRC(0),
      lensFlareTexture(nullptr),
      sunTexture(nullptr),
      lensFlareInfo(fSkyboxLensFlares),
      noofLensFlares(7) {
  skyboxFlags.allFlags = 0;
  memset(textureCRCs, 0, sizeof textureCRCs);
  memset(texturePtrs, 0, sizeof texturePtrs);
  // The box surrounds the camera wherever it goes, so the node is marked visible from the start
  // and its visibility test is turned off.
  pollFlags.renderBackground = 1;
  pollFlags.visibleThisFrame = 1;
  pollFlags.testVisibility = 0;
}

CFWorldNodeSkyBox::~CFWorldNodeSkyBox() {
  if (skyVB) bdVertexBufferDestroy(skyVB);
  skyVB = nullptr;
  if (clientFlags.registered && feResourceHandler) feResourceHandler->UnregisterClient(this);
}

// Reads the whole record into locals and stores it in the members only after each check has
// passed, so a rejected record leaves the sky box fields as they were. The order of the reads is
// the layout of the record and can't be changed alone.
void CFWorldNodeSkyBox::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  const float vMinIn = in.Float(), vMaxIn = in.Float(), rotationIn = in.Float();
  int c[4], g[4];
  for (int& b : c) b = in.Int();
  const int sun = in.Int();
  const float sunSizeIn = in.Float();
  const int autoBearing = in.Int();
  const float bearing = in.Float(), elevation = in.Float();
  const int glare = in.Int();
  for (int& b : g) b = in.Int();
  const int lensFlare = in.Int();
  const int deploy = in.Int();
  unsigned int crcs[EFSKYBOXSIDE_NOOF];
  for (unsigned int& t : crcs) t = in.Hex8();
  const unsigned int sunIn = in.Hex8(), flareIn = in.Hex8();
  // One test after the last read covers the whole sequence, so no value is used before it.
  if (!in.ok) return world->fFailParse("sky box record cut short or of the wrong token types");
  for (int i = 0; i < 4; ++i)
    if (c[i] < 0 || c[i] > 255 || g[i] < 0 || g[i] > 255) return world->fFailParse("sky box colour out of range");
  if (deploy < 0 || deploy >= EFDEPLOYLOCATION_NOOF) return world->fFailParse("sky box deploy location out of range");
  vMin = vMinIn, vMax = vMaxIn, rotationTime = rotationIn;
  colour = {(unsigned char)c[0], (unsigned char)c[1], (unsigned char)c[2], (unsigned char)c[3]};
  glareColour = {(unsigned char)g[0], (unsigned char)g[1], (unsigned char)g[2], (unsigned char)g[3]};
  // Only the lowest bit of each switch counts: 1 and 3 turn it on, 0 and 2 leave it off.
  skyboxFlags.sun = sun & 1;
  sunSize = sunSizeIn;
  skyboxFlags.autoBearing = autoBearing & 1;
  sunBearing = bearing, sunElevation = elevation;
  skyboxFlags.glare = glare & 1;
  skyboxFlags.lensFlare = lensFlare & 1;
  skyboxDeployLocation = (EFDeployLocation)deploy;
  memcpy(textureCRCs, crcs, sizeof crcs);
  sunCRC = sunIn, lensFlareCRC = flareIn;
  SetClientCRC(crc);
  // autoBearing alone is enough to request the foreground pass, which then returns without drawing
  // because none of its three effects is on.
  if (skyboxFlags.allFlags) pollFlags.renderForeground = 1;
  // This has to follow the assignments above, as vMin, vMax and the colour are copied into the
  // vertices. A later change to any of them shows only after another BuildBox.
  BuildBox();
}

// Builds 24 vertices, four for each of the six faces, since neighbouring faces need their own
// texture coordinates at a shared corner. A previous buffer is destroyed first, so the method can
// be called again.
void CFWorldNodeSkyBox::BuildBox() {
  if (skyVB) bdVertexBufferDestroy(skyVB);
  skyVB = nullptr;
  if (!bdVertexBufferCreate(&skyVB, 24, BVERTTYPE_SINGLE, 0x10, 1) || !skyVB) {
    skyVB = nullptr;
    return;
  }
  _TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(skyVB, 0);
  if (!v) return;
  for (int f = 0; f < EFSKYBOXSIDE_NOOF; ++f)
    for (int k = 0; k < 4; ++k) {
      float u, tv;
      // The top and bottom faces show their whole texture, while the four sides run from vMin at
      // the upper edge to vMax at the lower one.
      if (f == EFSKYBOXSIDE_TOP) {
        u = (float)(k % 2), tv = (float)(k / 2);
      } else if (f == EFSKYBOXSIDE_BOTTOM) {
        // The bottom strip lists its corners in another order than the top, so its coordinates
        // come from a table: u grows with x, and v falls as z grows.
        static const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
        u = uv[k][0], tv = uv[k][1];
      } else {
        u = (float)(k % 2), tv = k < 2 ? vMin : vMax;
      }
      const float* a = boxFaceAxes[f][k];
      PutVertex(v + 4 * f + k, a[0] * SKYBOX_SCALE, a[1] * SKYBOX_SCALE, a[2] * SKYBOX_SCALE, colour.r, colour.g,
                colour.b, colour.a, u, tv);
    }
  bdVertexBufferUnlock(skyVB);
}

void CFWorldNodeSkyBox::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  fRegisterResourceClientEx(this, worldPtr, globalPackageCRC, localPackageCRC, skyboxDeployLocation, 0);
}

void CFWorldNodeSkyBox::UnregisterResourceClients() {
  if (feResourceHandler) feResourceHandler->UnregisterClient(this);
  CFWorldNode::UnregisterResourceClients();
}

// With a package index the face textures are looked up in that package; without one they are
// loaded by CRC. The result is 1 whatever the lookups give, and a face left without a texture is
// simply not drawn.
int CFWorldNodeSkyBox::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  for (int f = 0; f < EFSKYBOXSIDE_NOOF; ++f) {
    // A CRC of 0 means the face has no texture, so its pointer is left alone.
    if (!textureCRCs[f]) continue;
    if (pakIndexIn)
      texturePtrs[f] =
          (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, textureCRCs[f], pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
    else
      texturePtrs[f] = (_TBTexture*)bLoadResourceByCRC(nullptr, textureCRCs[f], EBRESTYPE_TEXTURE, BRESOURCE_KEEPGROUP);
  }
  // The sun and flare sheets are looked up in the package only.
  if (pakIndexIn && sunCRC)
    sunTexture = (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, sunCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  if (pakIndexIn && lensFlareCRC)
    lensFlareTexture =
        (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, lensFlareCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  return 1;
}

// Drops the pointers without releasing the textures here. With no face texture left,
// Render_Background returns before drawing.
void CFWorldNodeSkyBox::Unload() {
  memset(texturePtrs, 0, sizeof texturePtrs);
  sunTexture = nullptr;
  lensFlareTexture = nullptr;
  CFResourceClient::Unload();
}

// Places the box at the camera, so the viewer never gets nearer to its walls, and turns it about
// the vertical axis when rotationTime is not 0.
void CFWorldNodeSkyBox::BoxMatrix(float m[4][4], const float cameraPos[3]) const {
  if (rotationTime != 0.0f) {
    const CFMode_World* world = sector ? sector->world : nullptr;
    const float T = world ? world->timeRunning60ths : 0.0f;
    // rotationTime is the length of a full turn in seconds, while the clock runs in 60ths. With
    // rotationTime 120 and a clock of 1800, turns is 1800 / 7200 = 0.25, a quarter turn. Taking
    // off the floor keeps the angle within one turn, and a negative time turns the box the other
    // way.
    const float turns = T / (rotationTime * 60.0f);
    bmVanillaMatYRotation(m, (turns - floorf(turns)) * 2.0f * kPi);
  } else {
    bmVanillaMatTranslate(m, 0.0f, 0.0f, 0.0f);
  }
  // The position is written last because the calls above fill in the matrix.
  m[3][0] = cameraPos[0], m[3][1] = cameraPos[1], m[3][2] = cameraPos[2];
}

void CFWorldNodeSkyBox::Render_Background(TFRoomViewInfo*) {
  bool any = false;
  for (_TBTexture* t : texturePtrs) any |= t != nullptr;
  if (!any || !fCurrentCamera || !skyVB) return;
  CFTransform* view = fCurrentCamera->GetViewTransform();
  const float pos[3] = {view->position[0], view->position[1], view->position[2]};
  TBMatrix box;
  BoxMatrix(box, pos);
  // The view direction in the box's frame: the camera's forward axis (column 2 of the world-to-camera
  // rotation) taken back through the box's rotation.
  float d[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = 0.0f;
    for (int k = 0; k < 3; ++k) d[i] += box[i][k] * bViewInfo.rotMatrix[k][2];
  }
  bool drawn[EFSKYBOXSIDE_NOOF];
  any = false;
  for (int f = 0; f < EFSKYBOXSIDE_NOOF; ++f) {
    const float* n = faceNormals[f];
    // A face is kept when its outward normal does not point against the view direction; a face
    // exactly edge-on gives 0 and is kept too.
    drawn[f] = texturePtrs[f] && n[0] * d[0] + n[1] * d[1] + n[2] * d[2] >= 0.0f;
    any |= drawn[f];
  }
  // Leaving here keeps the projection, matrix and render states untouched when there is nothing to
  // draw.
  if (!any) return;
  bdSetProjectionMode(1, 0);
  bdSetObjectMatrix(box);
  if (renderStates) {
    if (!nodeFlags.dontSetRenderStates) frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(5, 0, 0);
    bdSetRenderState(3, 0, 0);
    bdSetRenderState(6, 1, 0);
    bdSetRenderState(10, 0, 0);
    bdSetRenderState(8, 0, 0);
  }
  for (int f = 0; f < EFSKYBOXSIDE_NOOF; ++f) {
    if (!drawn[f]) continue;
    bdSetTexture(0, texturePtrs[f]);
    // The start vertex 4 * f relies on BuildBox storing the faces one after another.
    bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, skyVB, 4 * f, 4);
  }
  const CFMode_World* world = sector ? sector->world : nullptr;
  const CFDisplayContext* context = world ? world->displayContext : nullptr;
  // State 8 was switched off for the box in the default setup, so it is set again from the display
  // context's fog flag for whatever is drawn next.
  bdSetRenderState(8, context && context->flags.fog ? 1 : 0, 0);
}

void CFWorldNodeSkyBox::Render_Foreground(TFRoomViewInfo*) {
  if (!fCurrentCamera || !feSystem) return;
  const float vis = GetSunVisibilityFactor();
  if (!skyboxFlags.sun && !skyboxFlags.lensFlare && !skyboxFlags.glare) return;
  CFTransform* view = fCurrentCamera->GetViewTransform();
  const float* cam = view->position;
  // The bearing is recomputed from the node to the camera on each call and overwrites the one from
  // the record. A camera 10 units along +x from the node gives 90 degrees, and one along +z gives
  // 0.
  if (skyboxFlags.autoBearing) {
    const float nx = transform ? transform->position[0] : 0.0f, nz = transform ? transform->position[2] : 0.0f;
    sunBearing = atan2f(cam[0] - nx, cam[2] - nz) * 180.0f / kPi;
  }
  TBMatrix turn;
  bmVanillaMatYXRotation(turn, sunElevation * kPi / 180.0f, sunBearing * kPi / 180.0f);
  // With w = 0 this is a pure direction, which a translation could not shift. The point is then
  // set 100 units from the camera, so the sun moves on the screen only as directions change.
  float dir[4] = {0.0f, 0.0f, -1.0f, 0.0f};
  bmGCMatMultiplyVector(turn, dir);
  const float sunPoint[4] = {cam[0] + dir[0] * 100.0f, cam[1] + dir[1] * 100.0f, cam[2] + dir[2] * 100.0f, 1.0f};
  bdSetProjectionMode(1, 0);
  bdSetIdentityObjectMatrix();
  float s[4];
  bdProjectVertices(s, sunPoint, 1);
  const float sx = s[0], sy = s[1], sz = s[2];
  const float xRes = (float)feSystem->xRes, yRes = (float)feSystem->yRes;
  // A depth outside 0 to 1 ends the pass for the glare and the flares as well as the sun.
  if (sz > 1.0f || sz < 0.0f) return;
  if (fabsf(sx) > xRes + sunSize || fabsf(sy) > yRes + sunSize) return;
  if (renderStates) {
    if (!nodeFlags.dontSetRenderStates) frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(5, 0, 0);
    bdSetRenderState(3, 0, 0);
    bdSetRenderState(6, 1, 0);
    bdSetRenderState(10, 1, 0);
  }
  const float dist = sqrtf(sx * sx + sy * sy);
  const float hx = feSystem->halfXRes, hy = feSystem->halfYRes;
  if (skyboxFlags.glare) {
    // The glare fades linearly with the sun's distance from the screen centre. At 640 by 480 with
    // full visibility, a distance of 280 gives 1 - 840 / 1120 = 0.25, so an alpha of 127 becomes
    // 31; beyond about 373 nothing is drawn.
    const float g = vis * (1.0f - 3.0f * dist / (xRes + yRes));
    if (g > 0.0f) {
      bdSetRenderState(7, 1, 0);
      bdSetProjectionMode(0, 0);
      // No texture is bound, so the quad is plain glare colour across the whole screen.
      bdSetTexture(0, nullptr);
      const unsigned char a = (unsigned char)(int)(g * glareColour.a);
      _TBPrimVertex q[4];
      PutVertex(q + 0, -hx, hy, 0.0f, glareColour.r, glareColour.g, glareColour.b, a, 0, 0);
      PutVertex(q + 1, -hx, -hy, 0.0f, glareColour.r, glareColour.g, glareColour.b, a, 0, 1);
      PutVertex(q + 2, hx, hy, 0.0f, glareColour.r, glareColour.g, glareColour.b, a, 1, 0);
      PutVertex(q + 3, hx, -hy, 0.0f, glareColour.r, glareColour.g, glareColour.b, a, 1, 1);
      bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4);
    }
  }
  if (skyboxFlags.sun) {
    bdSetRenderState(7, 2, 0);
    bdSetProjectionMode(0, 0);
    bdSetTexture(0, sunTexture);
    _TBPrimVertex q[4];
    PutVertex(q + 0, sx - sunSize, sy - sunSize, 1.0f, 255, 255, 255, 127, 0, 0);
    PutVertex(q + 1, sx - sunSize, sy + sunSize, 1.0f, 255, 255, 255, 127, 0, 1);
    PutVertex(q + 2, sx + sunSize, sy - sunSize, 1.0f, 255, 255, 255, 127, 1, 0);
    PutVertex(q + 3, sx + sunSize, sy + sunSize, 1.0f, 255, 255, 255, 127, 1, 1);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, q, 4);
  }
  if (skyboxFlags.lensFlare && lensFlareInfo && noofLensFlares > 0) {
    // The flares fade with the square of the distance. At 640 by 480 with full visibility, a sun
    // 160 from the centre gives 1 - 5 * 25600 / 640000 = 0.8, hence alpha 102, which is halved to
    // 51 for each flare.
    const float f = vis * (1.0f - 5.0f * (sx * sx + sy * sy) / (xRes * xRes + yRes * yRes));
    CFMode_World* world = sector ? sector->world : nullptr;
    if (f > 0.0f && world) {
      const int alpha = (int)(f * 127.99f);
      bdSetRenderState(7, 2, 0);
      bdSetProjectionMode(0, 0);
      bdSetTexture(0, lensFlareTexture);
      int available = 0;
      _TBPrimVertex* out = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 4 * noofLensFlares);
      if (out) {
        int used = 0;
        // A flare is written only if all four of its vertices fit, so the buffer never ends in a
        // partial quad.
        for (int i = 0; i < noofLensFlares && used + 4 <= available; ++i) {
          const _TFSkyboxLensFlare& fl = lensFlareInfo[i];
          // Flares lie on the line through the sun and the screen centre: a factor of 1 is on the
          // sun, 0 is the centre and a negative one is the far side. With the sun at (200, 100), a
          // factor of -0.7 gives (-140, -70).
          const float cx = sx * fl.distanceFromSun, cy = sy * fl.distanceFromSun, h = fl.size;
          // The sheet holds two by two sprites, with bit 0 of the index choosing the column and
          // bit 1 the row: index 2 starts at u = 0, v = 0.5.
          const float uc = 0.5f * (float)(fl.spriteIndex & 1), vc = 0.5f * (float)((fl.spriteIndex >> 1) & 1);
          const unsigned char r = (unsigned char)fl.r, g = (unsigned char)fl.g, b = (unsigned char)fl.b;
          const unsigned char a = (unsigned char)(alpha / 2);
          // These corners go round the quad, as a quad list needs, unlike the zigzag order of the
          // strips above.
          PutVertex(out + used++, cx - h, cy - h, 0.0f, r, g, b, a, uc, vc);
          PutVertex(out + used++, cx - h, cy + h, 0.0f, r, g, b, a, uc, vc + 0.5f);
          PutVertex(out + used++, cx + h, cy + h, 0.0f, r, g, b, a, uc + 0.5f, vc + 0.5f);
          PutVertex(out + used++, cx + h, cy - h, 0.0f, r, g, b, a, uc + 0.5f, vc);
        }
        world->UnlockAndDraw3DVertexBuffer(used, BDPRIMTYPE_QUADLIST_RING, (char*)"Lensflare");
      }
    }
  }
}
