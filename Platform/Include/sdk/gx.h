// The graphics library of the console, as the system calls it. The stand-in encodes every call into
// the console's command stream (sdk/gxregs.h) and a software rasteriser executes that stream into an
// embedded frame buffer of 640 x 528 pixels. The processor runs as soon as a command is complete, so
// draw syncs and GXDrawDone never wait; memory that the processor reads (arrays, textures, display
// lists) is read when the command is executed, as the console reads it.
//
// Conventions the system relies on:
// - Matrices are those of the console: rows for column vectors, 3 x 4 for positions and texture
//   coordinates, 3 x 3 for normals, 4 x 4 for the projection (GXSetProjection).
// - The projection maps view depth to z/w from -1 (near) to 0 (far); the viewport maps that to
//   nearz..farz of the 24-bit depth range.
// - Front faces run clockwise as seen on the screen.
// - The external frame buffer that GXCopyDisp writes is YUV 4:2:2 (Y0 U Y1 V for two pixels).
// - Textures are decoded when first drawn and kept, as the console's texture cache keeps them, until
//   GXInvalidateTexAll or a copy: texels changed in memory are seen after the next invalidation.
// - The integer arithmetic of the TEV, blending, fog and the 6-bit format is given where it is
//   done (Platform/Src/gx/gxpixel.cpp) and is exact to the bit.
#pragma once
#include "sdk/gxenum.h"
#include "sdk/gxstruct.h"
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Set-up, FIFO and synchronisation -----------------------------------------------------------------
/// Starts the graphics processor with the given FIFO memory and sets every register to its default.
GXFifoObj* GXInit(void* base, u32 size);
GXFifoObj* GXGetCPUFifo(void);
GXFifoObj* GXGetGPFifo(void);
/// Issues a token that the processor stores when it reaches it; tokens retire in order.
void GXSetDrawSync(u16 token);
/// The last token the processor reached.
u16 GXReadDrawSync(void);
typedef void (*GXDrawSyncCallback)(u16 token);
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb);
typedef void (*GXDrawDoneCallback)(void);
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb);
void GXSetDrawDone(void);
void GXWaitDrawDone(void);
/// Waits until everything sent so far has been drawn.
void GXDrawDone(void);
void GXFlush(void);
void GXPixModeSync(void);
void GXTexModeSync(void);
void GXAbortFrame(void);
void GXInvalidateVtxCache(void);
void GXInvalidateTexAll(void);
/// Sends what the write-gather pipe receives to memory at ptr (host-order values) instead of the FIFO.
volatile void* GXRedirectWriteGatherPipe(void* ptr);
void GXRestoreWriteGatherPipe(void);
void GXGetGPStatus(GXBool* overhi, GXBool* underlow, GXBool* readIdle, GXBool* cmdIdle, GXBool* brkpt);
// Metrics: accepted; the counters read zero.
void GXSetGPMetric(GXPerf0 perf0, GXPerf1 perf1);
void GXClearGPMetric(void);
void GXReadGPMetric(u32* cnt0, u32* cnt1);
void GXReadXfRasMetric(u32* xfWaitIn, u32* xfWaitOut, u32* rasBusy, u32* clocks);
void GXClearVCacheMetric(void);
void GXReadVCacheMetric(u32* check, u32* miss, u32* stall);
void GXReadPixMetric(u32* topIn, u32* topOut, u32* bottomIn, u32* bottomOut, u32* clearIn, u32* copyClocks);
void GXClearPixMetric(void);

// --- Vertices ---------------------------------------------------------------------------------------
typedef struct _GXVtxDescList {
  GXAttr attr;
  GXAttrType type;
} GXVtxDescList;
typedef struct _GXVtxAttrFmtList {
  GXAttr attr;
  GXCompCnt cnt;
  GXCompType type;
  u8 frac;
} GXVtxAttrFmtList;

void GXClearVtxDesc(void);
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxDescv(const GXVtxDescList* list);  // ends at GX_VA_NULL
void GXGetVtxDesc(GXAttr attr, GXAttrType* type);
void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
void GXSetVtxAttrFmtv(GXVtxFmt vtxfmt, const GXVtxAttrFmtList* list);  // ends at GX_VA_NULL
/// Points an attribute (or one of the matrix and light arrays) at memory read by index.
void GXSetArray(GXAttr attr, const void* base, u8 stride);
void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts);
void GXEnd(void);

// Immediate writes of vertex attributes, in descriptor order, between GXBegin and GXEnd.
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition2s16(s16 x, s16 y);
void GXPosition3u16(u16 x, u16 y, u16 z);
void GXPosition2u16(u16 x, u16 y);
void GXPosition3s8(s8 x, s8 y, s8 z);
void GXPosition3u8(u8 x, u8 y, u8 z);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x16(u16 index);
void GXNormal1x8(u8 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba);
void GXColor1u16(u16 rgb565);
void GXColor1x16(u16 index);
void GXColor1x8(u8 index);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord1f32(f32 s);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord2s8(s8 s, s8 t);
void GXTexCoord2u8(u8 s, u8 t);
void GXTexCoord1x16(u16 index);
void GXTexCoord1x8(u8 index);
void GXMatrixIndex1u8(u8 index);
void GXMatrixIndex1x8(u8 index);

// --- Display lists -------------------------------------------------------------------------------------
/// Commands from here to GXEndDisplayList go into list (32-byte aligned, size a multiple of 32).
void GXBeginDisplayList(void* list, u32 size);
/// The size of the list, padded to 32 bytes with no-operations; 0 when it overflowed.
u32 GXEndDisplayList(void);
/// Executes nbytes of commands; a malformed list is refused with a logged error where it goes wrong.
void GXCallDisplayList(const void* list, u32 nbytes);

// --- Transform ---------------------------------------------------------------------------------------
void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id);
void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id);
void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id);
void GXLoadPosMtxIndx(u16 mtxIndx, u32 id);
void GXLoadNrmMtxIndx3x3(u16 mtxIndx, u32 id);
void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type);
void GXLoadTexMtxIndx(u16 mtxIndx, u32 id, GXTexMtxType type);
void GXSetCurrentMtx(u32 id);
void GXSetProjection(const f32 mtx[4][4], GXProjectionType type);
void GXSetProjectionv(const f32* ptr);  // type, then six parameters
void GXGetProjectionv(f32* ptr);
void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz);
/// As GXSetViewport; field 0 moves the viewport up by half a line (field rendering).
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field);
void GXGetViewportv(f32* viewport);
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht);
void GXSetScissorBoxOffset(s32 xOffset, s32 yOffset);
void GXSetCullMode(GXCullMode mode);
void GXGetCullMode(GXCullMode* mode);
void GXSetCoPlanar(GXBool enable);
void GXSetTexCoordGen2(GXTexCoordID dstCoord, GXTexGenType func, GXTexGenSrc srcParam, u32 mtx, GXBool normalize,
                       u32 postMtx);
static inline void GXSetTexCoordGen(GXTexCoordID dstCoord, GXTexGenType func, GXTexGenSrc srcParam, u32 mtx) {
  GXSetTexCoordGen2(dstCoord, func, srcParam, mtx, GX_FALSE, GX_PTIDENTITY);
}
void GXSetNumTexGens(u8 nTexGens);

// --- Lighting ---------------------------------------------------------------------------------------
void GXSetNumChans(u8 nChans);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor ambColor);
void GXSetChanMatColor(GXChannelID chan, GXColor matColor);
void GXInitLightColor(GXLightObj* lt, GXColor color);
void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z);
/// The direction the light shines in (from the light into the scene), in view space.
void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2);
void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2);
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn spotFn);
void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn distFn);
/// A specular light shining along (nx, ny, nz); the half-angle vector is taken toward a viewer on +z.
void GXInitSpecularDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz);
void GXInitSpecularDirHA(GXLightObj* lt, f32 nx, f32 ny, f32 nz, f32 hx, f32 hy, f32 hz);
void GXGetLightColor(const GXLightObj* lt, GXColor* color);
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);
void GXLoadLightObjIndx(u32 ltObjIndx, GXLightID light);

// --- Textures ---------------------------------------------------------------------------------------
void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso);
void GXInitTexObjData(GXTexObj* obj, void* image);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode wrapS, GXTexWrapMode wrapT);
void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName);
void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt);
void GXInitTexObjUserData(GXTexObj* obj, void* userData);
void* GXGetTexObjUserData(const GXTexObj* obj);
void* GXGetTexObjData(const GXTexObj* obj);
u16 GXGetTexObjWidth(const GXTexObj* obj);
u16 GXGetTexObjHeight(const GXTexObj* obj);
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj);
GXTexWrapMode GXGetTexObjWrapS(const GXTexObj* obj);
GXTexWrapMode GXGetTexObjWrapT(const GXTexObj* obj);
GXBool GXGetTexObjMipMap(const GXTexObj* obj);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);
void GXInitTlutObj(GXTlutObj* tlutObj, void* lut, GXTlutFmt fmt, u16 nEntries);
void GXLoadTlut(const GXTlutObj* tlutObj, u32 tlutName);
/// Bytes of a texture in the tiled layout, over maxLod levels when mipmap is set.
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod);
/// The last TEV stage's texture changes the depth (GX_TF_Z8, GX_TF_Z16 or GX_TF_Z24X8 texels).
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, u32 bias);

// --- Texture environment -------------------------------------------------------------------------------
void GXSetNumTevStages(u8 nStages);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID outReg);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID outReg);
void GXSetTevColor(GXTevRegID id, GXColor color);
void GXSetTevColorS10(GXTevRegID id, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevDirect(GXTevStageID stage);
void GXSetNumIndStages(u8 nStages);

// --- Pixels -----------------------------------------------------------------------------------------
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
/// GX_TRUE: depth is tested before texturing (pixels the alpha test drops still write depth).
void GXSetZCompLoc(GXBool beforeTex);
void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op);
void GXSetColorUpdate(GXBool updateEnable);
void GXSetAlphaUpdate(GXBool updateEnable);
/// Every pixel written gets this alpha while enabled.
void GXSetDstAlpha(GXBool enable, u8 alpha);
void GXSetDither(GXBool dither);
void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color);
void GXSetFieldMode(GXBool fieldMode, GXBool halfAspectRatio);
void GXSetFieldMask(GXBool oddMask, GXBool evenMask);
void GXSetLineWidth(u8 width, GXTexOffset texOffsets);  // sixths of a pixel
void GXSetPointSize(u8 size, GXTexOffset texOffsets);
void GXPeekARGB(u16 x, u16 y, u32* color);  // 0xAARRGGBB
void GXPokeARGB(u16 x, u16 y, u32 color);
void GXPeekZ(u16 x, u16 y, u32* z);
void GXPokeZ(u16 x, u16 y, u32 z);

// --- Copies -------------------------------------------------------------------------------------------
void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
/// Sets the vertical scale of the display copy; returns the number of lines it will write.
u32 GXSetDispCopyYScale(f32 vscale);
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale);
void GXSetDispCopyFrame2Field(GXCopyMode mode);
void GXSetCopyClamp(GXFBClamp clamp);
void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetCopyClear(GXColor clearColor, u32 clearZ);
/// Copies the display source into dest (YUV 4:2:2); with clear, clears the source afterwards
/// (colour and alpha as their updates allow, depth when depth updates are on).
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap);
/// Copies the texture source into dest in the tiled layout of the copy format.
void GXCopyTex(void* dest, GXBool clear);

// --- Render modes ---------------------------------------------------------------------------------------
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Int;
extern GXRenderModeObj GXNtsc480IntAa;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXMpal480IntAa;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXPal528Int;
extern GXRenderModeObj GXPal524IntAa;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXEurgb60Hz480Int;
extern GXRenderModeObj GXEurgb60Hz480IntAa;

// --- Write-gather pipe --------------------------------------------------------------------------------
void PLGXPipeWriteU8(u8 v);
void PLGXPipeWriteU16(u16 v);
void PLGXPipeWriteU32(u32 v);
void PLGXPipeWriteF32(f32 v);

#ifdef __cplusplus
}  // extern "C"

// The write-gather port: each assignment appends to the FIFO (or, while redirected, to memory), as
// writes to the console's pipe do: GXWGFifo.u8 = 0x61; GXWGFifo.u32 = value; GXWGFifo.f32 = x;
struct PLWGPipeU8 {
  void operator=(u8 v) const { PLGXPipeWriteU8(v); }
};
struct PLWGPipeS8 {
  void operator=(s8 v) const { PLGXPipeWriteU8((u8)v); }
};
struct PLWGPipeU16 {
  void operator=(u16 v) const { PLGXPipeWriteU16(v); }
};
struct PLWGPipeS16 {
  void operator=(s16 v) const { PLGXPipeWriteU16((u16)v); }
};
struct PLWGPipeU32 {
  void operator=(u32 v) const { PLGXPipeWriteU32(v); }
};
struct PLWGPipeS32 {
  void operator=(s32 v) const { PLGXPipeWriteU32((u32)v); }
};
struct PLWGPipeF32 {
  void operator=(f32 v) const { PLGXPipeWriteF32(v); }
};
struct PLWGPipe {
  PLWGPipeU8 u8;
  PLWGPipeS8 s8;
  PLWGPipeU16 u16;
  PLWGPipeS16 s16;
  PLWGPipeU32 u32;
  PLWGPipeS32 s32;
  PLWGPipeF32 f32;
};
extern PLWGPipe GXWGFifo;
#endif
