// Textures, the console part: the TEV defaults, binding a texture to a stage (TEV order, stage 0's
// colour and alpha operations, the uv offset, wrap and filter), the upload into a texture object,
// texture-coordinate generation and texture matrices.
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/texture.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "sdk/gx.h"

namespace {

// Keeps the graphics processor's texture and TEV settings in step with bRenderState, which holds
// each stage's bound texture, colour channel, coordinate, generation type and scroll flag. After
// bTextureInit has set the defaults, bdSetTexture answers repeat binds itself and hands the others
// to bSetTexture, which compares the new bind with the recorded state, writes only the TEV
// settings that differ and calls bUploadTexture when the texture object must be rebuilt. The
// forced entry points skip that comparison. Scrolling textures use the same generation and matrix
// functions that callers can use directly, with matrix slots chosen by stage.
struct GCFormat {
  int format;
  u32 gxFormat;  // GXTexFmt, or GXCITexFmt for the palette formats
  int palette;   // entries, 0 for none
  GXTlutFmt tlutFormat;
};

// A format without a row here is refused by bUploadTexture. The last column is read only when the
// palette count is not 0, so GX_TL_IA8 in the other rows has no effect.
const GCFormat kFormats[] = {
    {BTEXTUREFORMAT_TILE_8888ARGB, GX_TF_RGBA8, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_5A3ARGB, GX_TF_RGB5A3, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_256PALETTE_RGB565, GX_TF_C8, 256, GX_TL_RGB565},
    {BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3, GX_TF_C8, 256, GX_TL_RGB5A3},
    {BTEXTUREFORMAT_TILE_16PALETTE_RGB565, GX_TF_C4, 16, GX_TL_RGB565},
    {BTEXTUREFORMAT_TILE_16PALETTE_RGB5A3, GX_TF_C4, 16, GX_TL_RGB5A3},
    {BTEXTUREFORMAT_TILE_S3TC, GX_TF_CMPR, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_I4, GX_TF_I4, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_565RGB, GX_TF_RGB565, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_I8, GX_TF_I8, 0, GX_TL_IA8},
    {BTEXTUREFORMAT_TILE_A8, GX_TF_I8, 0, GX_TL_IA8},  // alpha textures are uploaded as intensity
};

const GCFormat* FindFormat(int format) {
  for (const GCFormat& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

// Minification and magnification filters of the texture filter values 1 to 5.
const GXTexFilter kMinFilter[5] = {GX_NEAR, GX_LINEAR, GX_NEAR_MIP_NEAR, GX_LIN_MIP_NEAR, GX_LIN_MIP_LIN};
// Magnification has no mipmap variants in GX, so values 3 to 5 fall back to plain near or linear.
// Value 4, for instance, reads index 3: GX_LIN_MIP_NEAR when shrinking, GX_LINEAR when enlarging.
const GXTexFilter kMagFilter[5] = {GX_NEAR, GX_LINEAR, GX_NEAR, GX_LINEAR, GX_LINEAR};

u32 CurrentFilter() { return bdGetRenderState(BDRENDERSTATE_TEXTUREFILTER, nullptr); }

inline bool ValidStage(int stage) { return stage >= 0 && stage < BDMAX_TEXTURE_STAGES; }

inline GXTevStageID Tev(int stage) { return (GXTevStageID)(GX_TEVSTAGE0 + stage); }

void SetNumTexGens() {
  // The hardware takes a count of generators starting from 0, not a set of them, so gaps are
  // counted too. Generation on stage 2 alone gives highest = 2 and a count of 3; with none active
  // the count is still 1.
  int highest = -1;
  for (int s = 0; s < BDMAX_TEXTURE_STAGES; ++s)
    if (bRenderState.textureGeneration[s]) highest = s;
  GXSetNumTexGens((u8)(highest + 1 > 1 ? highest + 1 : 1));
}

// Stage 0's colour: the rasterised colour alone (scale 1).
void StageZeroRasterColour() {
  // The TEV computes d + (1 - c) * a + c * b. With a, b and c zero only d is left, here the
  // rasterised colour.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

}  // namespace

int bTextureInit() {
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  StageZeroRasterColour();
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  for (int s = 0; s < BDMAX_TEXTURE_STAGES; ++s) {
    // Each stage starts with the coordinate of its own number; bEnableTextureGeneration may point
    // it at another, and bDisableTextureGeneration restores this pairing.
    bRenderState.textureCoord[s] = (GXTexCoordID)s;
    bRenderState.currentTexture[s] = nullptr;
    bRenderState.currentTextureFilterMode[s] = 0;
    bRenderState.currentChannelID[s] = (GXChannelID)255;
    bRenderState.textureGeneration[s] = 0;
    bRenderState.uvScrolling[s] = 0;
    bRenderState.textureAlphaEnable[s] = 1;
  }
  const GXColor white = {255, 255, 255, 255};
  // Constant inputs read as one in every TEV stage until some other selection is made: the colour
  // through this white register, the alpha through the fixed 8/8 value.
  GXSetTevKColor(GX_KCOLOR1, white);
  for (int s = 0; s < GX_MAX_TEVSTAGE; ++s) {
    GXSetTevKColorSel((GXTevStageID)s, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel((GXTevStageID)s, GX_TEV_KASEL_8_8);
  }
  GXSetNumTexGens(1);
  GXSetNumTevStages(1);
  return 1;
}

// GXDrawDone waits until the graphics processor has worked through everything queued before it.
// Until then it may still be reading texels or palettes from main memory.
void bBlockUntilIdle() { GXDrawDone(); }

// Fills the texture object stored in the handle and loads it for the stage. It does not touch
// bRenderState, so the caller records the binding and the filter. With no handle, a bad stage or
// an unusable format, the stage keeps what was loaded before.
void bUploadTexture(int stage, _TBTexture* handle, GXTexWrapMode uWrap, GXTexWrapMode vWrap) {
  if (!handle || !ValidStage(stage)) return;
  const GCFormat* f = FindFormat(handle->format);
  if (!f || !handle->frames) {
    bkPrintf("Unsupported Texture format: %d\n", handle->format);
    return;
  }
  // Animation frames lie one after another, each bTextureFrameBytes long: with 8192 bytes a frame,
  // frame 3 starts at byte 24576. curFrameNumber must name an existing frame.
  u8* texels = handle->frames + (size_t)bTextureFrameBytes(handle) * handle->curFrameNumber;
  const GXBool mipmap = handle->mipLevels > 1 ? GX_TRUE : GX_FALSE;
  if (f->palette && handle->palette) {
    GXInitTlutObj(&handle->tlutFormat, handle->palette, f->tlutFormat, (u16)f->palette);
    // Each stage has its own palette slot, so palette textures on different stages do not
    // overwrite each other's colours. The texture object below must name the same slot.
    GXLoadTlut(&handle->tlutFormat, (u32)(GX_TLUT0 + stage));
    GXInitTexObjCI(&handle->textureFormat, texels, (u16)handle->xDim, (u16)handle->yDim, (GXCITexFmt)f->gxFormat,
                   uWrap, vWrap, mipmap, (u32)(GX_TLUT0 + stage));
  } else {
    GXInitTexObj(&handle->textureFormat, texels, (u16)handle->xDim, (u16)handle->yDim, (GXTexFmt)f->gxFormat, uWrap,
                 vWrap, mipmap);
  }
  u32 filter = CurrentFilter();
  // Values outside 1 to 5 become 2, plain linear, which also keeps the index filter - 1 inside
  // both tables.
  if (filter < 1 || filter > 5) filter = 2;
  // The LOD counts from 0, so four mip levels give a maximum of 3.
  const float maxLod = handle->mipLevels > 1 ? (float)(handle->mipLevels - 1) : 0.0f;
  // This must follow the GXInitTexObj calls, since they put default filter and LOD values into the
  // object.
  GXInitTexObjLOD(&handle->textureFormat, kMinFilter[filter - 1], kMagFilter[filter - 1], 0.0f, maxLod,
                  bRenderState.textureLod, GX_FALSE, GX_TRUE, GX_ANISO_1);
  // The load sends the object's present contents to the hardware, so it comes last; later changes
  // to the object take effect only with another load.
  GXLoadTexObj(&handle->textureFormat, (GXTexMapID)(GX_TEXMAP0 + stage));
}

int bSetTexture(int stage, _TBTexture* texture, GXChannelID channelID, int force) {
  if (!ValidStage(stage)) return 1;
  _TBTexture* const bound = bRenderState.currentTexture[stage];
  // What the bind compares against: under force a texture is applied as if the stage were empty,
  // and a clear runs as if the stage had a texture.
  bool hadTexture = bound != nullptr;
  if (force) hadTexture = texture == nullptr;
  const bool prevIsThis = !force && bound == texture;

  if (!texture) {
    // The scroll matrix goes first because bdDisableTextureMatrix writes a TEV order of its own
    // that names a texture map. The null order below has to be the last one written.
    if (bRenderState.uvScrolling[stage]) {
      bdDisableTextureMatrix(stage);
      bRenderState.uvScrolling[stage] = 0;
    }
    GXSetTevOrder(Tev(stage), GX_TEXCOORD_NULL, GX_TEXMAP_NULL, channelID);
    if (stage == 0 && hadTexture) {
      StageZeroRasterColour();
      if (bound && bound->unsetCallback) bound->unsetCallback.get()(bound, 0, bound->unsetContext);
      if (bRenderState.textureAlphaEnable[0]) {
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
      }
    }
    bRenderState.currentTexture[stage] = nullptr;
    bRenderState.currentChannelID[stage] = channelID;
    return 1;
  }

  const bool scrolls = texture->uScroll != 0.0f || texture->vScroll != 0.0f;
  // Going from a scrolling to a still texture: the disable call resets the order to the main
  // colour channel, so the order is written again with the caller's channel.
  if (bRenderState.uvScrolling[stage] && !scrolls) {
    bdDisableTextureMatrix(stage);
    GXSetTevOrder(Tev(stage), bRenderState.textureCoord[stage], (GXTexMapID)(GX_TEXMAP0 + stage), channelID);
    bRenderState.uvScrolling[stage] = 0;
  } else if (!(hadTexture && bRenderState.currentChannelID[stage] == channelID)) {
    // Needed when the stage was empty or the channel differs. Exchanging one texture for another
    // on the same channel leaves the order alone, as it names the map and not the texture.
    GXSetTevOrder(Tev(stage), bRenderState.textureCoord[stage], (GXTexMapID)(GX_TEXMAP0 + stage), channelID);
  }

  // The operations depend on whether there is a texture, not on which one, so they are set on the
  // change from empty to textured, or under force. A new modulate setting is picked up here only
  // at those moments.
  if (stage == 0 && !hadTexture) {
    if (bdGetRenderState(BDRENDERSTATE_TEXTUREMODULATE, nullptr)) {
      // Texture times raster colour, doubled: a raster value of 128 of 255, about one half, leaves
      // the texel nearly unchanged, and higher values brighten it.
      GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
      GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    } else {
      GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
      GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    }
    if (bRenderState.textureAlphaEnable[0]) {
      GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
      GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    }
  }

  if (scrolls) {
    // Generation that is already active on the stage is kept; only its matrix is replaced below.
    if (!bRenderState.textureGeneration[stage]) bdEnableTextureMatrix(stage, BTEXTUREMATRIXTYPE_TEXTURECOORD);
    TBMatrix m;
    bmVanillaMatTranslate(m, texture->uScroll, texture->vScroll, 0.0f);
    bdSetTextureMatrix(stage, m, nullptr);
    // Set after bdEnableTextureMatrix, which clears it. The flag tells a later clear or still
    // texture to take the matrix off again.
    bRenderState.uvScrolling[stage] = 1;
  }

  const int wrap = bRenderState.wrapMode[stage];
  // Scrolling moves coordinates outside 0 to 1, where clamping would only smear the edge texels,
  // so it forces repeat on both axes. Otherwise bit 0 of wrapMode is S and bit 1 is T: a value of
  // 2 clamps S and repeats T.
  const GXTexWrapMode wrapS = (scrolls || (wrap & 1)) ? GX_REPEAT : GX_CLAMP;
  const GXTexWrapMode wrapT = (scrolls || (wrap & 2)) ? GX_REPEAT : GX_CLAMP;
  const u32 filter = CurrentFilter();
  // Both axes must match for the texture object to be reused: a change of one axis re-uploads.
  bool upload = !prevIsThis || bRenderState.currentTextureFilterMode[stage] != filter ||
                GXGetTexObjWrapS(&texture->textureFormat) != wrapS ||
                GXGetTexObjWrapT(&texture->textureFormat) != wrapT || texture->changed;
  texture->changed = 0;

  texture->lastFlipUsed = bFlipCount;
  // The old texture's callback runs while bRenderState still names it, the new one's after the
  // change. A forced bind of the same texture runs both, unset first.
  if (bound && bound->unsetCallback) bound->unsetCallback.get()(bound, stage, bound->unsetContext);
  bRenderState.currentTexture[stage] = texture;
  bRenderState.currentChannelID[stage] = channelID;
  // A set callback that returns 0 suppresses the upload.
  if (texture->setCallback && !texture->setCallback.get()(texture, stage, texture->setContext)) upload = false;

  if (upload) {
    bUploadTexture(stage, texture, wrapS, wrapT);
    // Recorded only with an upload, so after a suppressed one the comparison above still sees the
    // old filter.
    bRenderState.currentTextureFilterMode[stage] = filter;
  }
  return 1;
}

int bdSetTexture(int stage, _TBTexture* handle) {
  if (!ValidStage(stage) || !bRenderState.textureEnable[stage]) return 0;
  // A repeat bind stops here: the set callback runs, its result is ignored, and nothing is
  // compared or uploaded. bForceSetTexture takes the full path for the same handle.
  if (bRenderState.currentTexture[stage] == handle) {
    if (handle) {
      if (handle->setCallback) handle->setCallback.get()(handle, stage, handle->setContext);
      handle->lastFlipUsed = bFlipCount;
    }
    return 1;
  }
  return bSetTexture(stage, handle, bMainColourChannel, 0);
}

int bForceSetTexture(int stage, _TBTexture* handle, GXChannelID channelID) {
  if (!ValidStage(stage) || !bRenderState.textureEnable[stage]) return 0;
  return bSetTexture(stage, handle, channelID, 1);
}

int bForceSetCurrentTexture(int stage) {
  if (!ValidStage(stage)) return 0;
  // With nothing bound this passes null and so forces a clear. The channel becomes the main one,
  // whatever was recorded.
  return bForceSetTexture(stage, bRenderState.currentTexture[stage], bMainColourChannel);
}

// --- texture-coordinate generation and texture matrices ------------------------------------------------

int bEnableTextureGeneration(int stage, EBTextureMatrixType type, int coord) {
  if (!ValidStage(stage) || coord < 0 || coord >= BDMAX_TEXTURE_STAGES) return 0;
  bRenderState.textureCoord[stage] = (GXTexCoordID)coord;
  const GXTexCoordID dst = (GXTexCoordID)coord;
  // Matrix names count rows, and a 3x4 matrix takes three: stage 2 uses GX_TEXMTX0 + 6. The slot
  // follows the stage even when coord differs, which matches bdSetTextureMatrix.
  const u32 mtx = GX_TEXMTX0 + 3 * (u32)stage, post = GX_PTTEXMTX0 + 3 * (u32)stage;
  const GXTexGenSrc tex = (GXTexGenSrc)(GX_TG_TEX0 + stage);
  GXChannelID channel = bMainColourChannel;
  switch (type) {
    case BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, GX_TG_POS, mtx, GX_FALSE, GX_PTIDENTITY); break;
    case BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, GX_TG_NRM, mtx, GX_FALSE, GX_PTIDENTITY); break;
    // The _ANDPOST types normalise the first matrix's result and then apply the post matrix. That
    // one is loaded only when bdSetTextureMatrix is given pm.
    case BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION_ANDPOST: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, GX_TG_POS, mtx, GX_TRUE, post); break;
    case BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL_ANDPOST: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, GX_TG_NRM, mtx, GX_TRUE, post); break;
    case BTEXTUREMATRIXTYPE_TEXTURECOORD: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, tex, mtx, GX_FALSE, GX_PTIDENTITY); break;
    case BTEXTUREMATRIXTYPE_TEXTURECOORD_ANDPOST: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, tex, mtx, GX_TRUE, post); break;
    case BTEXTUREMATRIXTYPE_TEXTURECOORD_NOMATRIX: GXSetTexCoordGen2(dst, GX_TG_MTX3x4, tex, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY); break;
    case BTEXTUREMATRIXTYPE_CARTOON:
      // GX_TG_SRTG takes s and t from the red and green of the lit colour, so lighting looks up
      // the texture; the order below therefore names colour channel 0.
      GXSetTexCoordGen2(dst, GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
      channel = GX_COLOR0A0;
      break;
    default: return 0;
  }
  // SetNumTexGens and bSetTexture test this for nonzero, so it serves as the active flag as well
  // as the type.
  bRenderState.textureGeneration[stage] = type;
  bRenderState.uvScrolling[stage] = 0;
  SetNumTexGens();
  GXSetTevOrder(Tev(stage), bRenderState.textureCoord[stage], (GXTexMapID)(GX_TEXMAP0 + stage), channel);
  bRenderState.currentChannelID[stage] = channel;
  return 1;
}

int bDisableTextureGeneration(int stage) {
  if (!ValidStage(stage)) return 1;
  bRenderState.textureGeneration[stage] = 0;
  bRenderState.textureCoord[stage] = (GXTexCoordID)stage;
  GXSetTexCoordGen2((GXTexCoordID)stage, GX_TG_MTX2x4, (GXTexGenSrc)(GX_TG_TEX0 + stage), GX_IDENTITY, GX_FALSE,
                    GX_PTIDENTITY);
  bRenderState.currentChannelID[stage] = bMainColourChannel;
  GXSetTevOrder(Tev(stage), (GXTexCoordID)stage, (GXTexMapID)(GX_TEXMAP0 + stage), bMainColourChannel);
  // Runs after the type is cleared, so that the generator count can shrink.
  SetNumTexGens();
  return 1;
}

int bdEnableTextureMatrix(int stage, EBTextureMatrixType type) { return bEnableTextureGeneration(stage, type, stage); }

int bdDisableTextureMatrix(int stage) { return bDisableTextureGeneration(stage); }

int bdSetTextureMatrix(int stage, const TBMatrix m, const TBMatrix pm) {
  if (!ValidStage(stage) || !m) return 1;
  TBMatrix gx;
  // GX wants the rows of a 3x4 matrix with the translation in the last column, hence the
  // transpose. The load copies the values at once, which lets gx be reused for pm; without pm the
  // post slot keeps its contents.
  bmGCMatTranspose(gx, m);
  GXLoadTexMtxImm(gx, GX_TEXMTX0 + 3 * (u32)stage, GX_MTX3x4);
  if (pm) {
    bmGCMatTranspose(gx, pm);
    GXLoadTexMtxImm(gx, GX_PTTEXMTX0 + 3 * (u32)stage, GX_MTX3x4);
  }
  return 1;
}
