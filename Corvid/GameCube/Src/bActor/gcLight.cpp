// The hardware side of the actor lights: the default light in hardware light 7, the light objects of
// the six slots (colour, attenuation, view-space position and direction) and the two colour channels.
#include <math.h>
#include <string.h>

#include "bActor/actorLight.h"
#include "bDisplay/display.h"

// Turns actor lights into GX light objects and routes them into the two hardware colour channels.
// bSetSpecLightInfo fills in colour and attenuation, then hands the light to bUpdateLight, which
// adds view-space position and direction and loads it. bUpdateColourChannelStatus walks
// bActiveLights and turns the occupied slots into one light mask per channel. The channel count,
// main channel and specular flag are globals shared with the shader modes. Loaded lights are in
// view space, so a moved camera needs bUpdateLight again.
s32 bColourChannels = 1;
GXChannelID bMainColourChannel = GX_COLOR0A0;
s32 bSpecularEnabled = 1;
s32 bLightAlpha = 1;
GXLightObj defaultLight;
_TBLightChannelState bLightChannelState[2];
int bLightNumChans = 1;
GXColor bLightAmbientColour[2];

void bLightSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 mask,
                       GXDiffuseFn diffuse, GXAttnFn attn) {
  GXSetChanCtrl(chan, enable, ambSrc, matSrc, mask, diffuse, attn);
  // Alpha-only ids give -1 and are not recorded, so bLightChannelState describes the colour
  // channels alone.
  const int index = chan == GX_COLOR1A1 || chan == GX_COLOR1 ? 1 : chan == GX_COLOR0A0 || chan == GX_COLOR0 ? 0 : -1;
  if (index >= 0) bLightChannelState[index] = {enable ? 1 : 0, mask, diffuse, attn};
}

void bLightSetChanAmbColor(GXChannelID chan, GXColor c) {
  GXSetChanAmbColor(chan, c);
  bLightAmbientColour[chan == GX_COLOR1A1 || chan == GX_COLOR1 ? 1 : 0] = c;
}

namespace {

void SetChannel(int index, GXChannelID chan, GXBool enable, u32 mask, GXDiffuseFn diffuse, GXAttnFn attn) {
  (void)index;
  bLightSetChanCtrl(chan, enable, GX_SRC_REG, GX_SRC_VTX, mask, diffuse, attn);
}

void SetAmbient(int index, GXColor c) { bLightSetChanAmbColor(index ? GX_COLOR1A1 : GX_COLOR0A0, c); }

void SetNumChans(int n) {
  GXSetNumChans((u8)n);
  // The count is kept beside the hardware call; code that calls GXSetNumChans directly must store
  // bLightNumChans as well.
  bLightNumChans = n;
}

/// World to view space as the hardware's view matrix has it (the view looks down -z).
void ToViewPoint(float out[3], const float p[4]) {
  const TBMatrix& m = bViewInfo.worldToView;
  // Row vector times matrix: row 3 is the translation, and p[3] is not read. With an identity
  // view, (1, 2, 5) comes out as (1, 2, -5).
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
  out[2] = -out[2];
}
void ToViewDir(float out[3], const float d[4]) {
  const TBMatrix& m = bViewInfo.worldToView;
  for (int j = 0; j < 3; ++j) out[j] = d[0] * m[0][j] + d[1] * m[1][j] + d[2] * m[2][j];
  out[2] = -out[2];
}

}  // namespace

int bInitLightsPlatformSpecific() {
  bColourChannels = 1;
  bMainColourChannel = GX_COLOR0A0;
  memset(&defaultLight, 0, sizeof defaultLight);
  GXInitLightPos(&defaultLight, 0.0f, 0.0f, 0.0f);
  GXInitLightColor(&defaultLight, GXColor{255, 255, 255, 255});
  GXInitLightDir(&defaultLight, 0.0f, 0.0f, -1.0f);
  GXLoadLightObjImm(&defaultLight, GX_LIGHT7);
  for (int c = 0; c < 2; ++c) {
    const GXChannelID chan = c ? GX_COLOR1A1 : GX_COLOR0A0;
    SetAmbient(c, GXColor{255, 255, 255, 255});
    GXSetChanMatColor(chan, GXColor{0, 0, 0, 255});
    SetChannel(c, chan, GX_FALSE, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  }
  SetNumChans(1);
  for (s32& busy : bActiveLight) busy = 0;
  bLights = 0;
  bSpecularEnabled = 1;
  bLightAlpha = 1;
  return 1;
}

void bShutdownLightsPlatformSpecific() {}

void bSetSpecLightInfo(_TBLightsource* light) {
  GXLightObj* lt = &light->specInfo.light;
  // Colours are doubled into a byte: 100 loads as 200, and 127 is the highest value whose double,
  // 254, still fits.
  GXInitLightColor(lt, GXColor{(u8)(2 * light->colour[0]), (u8)(2 * light->colour[1]), (u8)(2 * light->colour[2]), 255});
  light->specInfo.colourChannel = BLIGHTCOLOURCHANNEL_DEFAULT;
  if (light->type == BLIGHTTYPE_INVALID) return;
  if (light->flags & BLIGHTFLAG_SPECULAR) {
    // The distance terms sum to 1, so a surface that faces the half-angle exactly gets 1/1, full
    // strength. Intensity 0.5 gives s = 128 and terms 64, 0, -63; at a cosine of 0.9 that is 0.81
    // / 12.97, about 0.06. Lower intensity thus narrows the highlight.
    const float s = floorf((1.0f - light->specularIntensity) * 256.0f);
    GXInitLightAttn(lt, 0.0f, 0.0f, 1.0f, s / 2.0f, 0.0f, 1.0f - s / 2.0f);
  } else if (light->type == BLIGHTTYPE_DIRECTIONAL) {
    GXInitLightAttn(lt, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  } else if (light->type == BLIGHTTYPE_POINT) {
    // Strength is 1 / (attenuation * distance): with 0.1, a surface 20 units away gets half.
    GXInitLightAttn(lt, 1.0f, 0.0f, 0.0f, 0.0f, light->point.attenuation, 0.0f);
  } else {
    const float c = light->spot.outerConeCos;
    // The angle terms make (cos - c) / (1 - c), 0 at the cone's edge and 1 on its axis: c = 0.5
    // gives -1 and 2, so a cosine of 0.75 yields 0.5. At c = 1 the division has no result, and
    // zero terms leave the light dark.
    if (c == 1.0f)
      GXInitLightAttnA(lt, 0.0f, 0.0f, 0.0f);
    else
      GXInitLightAttnA(lt, -c / (1.0f - c), 1.0f / (1.0f - c), 0.0f);
    GXInitLightAttnK(lt, 0.0f, light->spot.attenuation, 0.0f);
  }
  bUpdateLight(light);
}

void bUpdateLight(_TBLightsource* light) {
  // A light without a slot, or of no valid type, touches no hardware; bSetSpecLightInfo relies on
  // this when it is called for an unplaced light.
  if (light->specInfo.id < 0 || light->specInfo.id >= BMAXACTIVELIGHTS || light->type == BLIGHTTYPE_INVALID) return;
  GXLightObj* lt = &light->specInfo.light;
  const bool specular = (light->flags & BLIGHTFLAG_SPECULAR) != 0;
  float d[3], p[3];
  switch (light->type) {
    case BLIGHTTYPE_DIRECTIONAL: {
      ToViewDir(d, light->directional.unitDirection);
      if (specular) {
        // A directional light's vector points at the light, as the far position below shows, while
        // GXInitSpecularDir wants the way the light travels, hence the negation. The spot case
        // passes its vector as it is, since that one points along the beam.
        GXInitSpecularDir(lt, -d[0], -d[1], -d[2]);
      } else {
        const float far[4] = {light->directional.unitDirection[0] * 1048576.0f,
                              light->directional.unitDirection[1] * 1048576.0f,
                              light->directional.unitDirection[2] * 1048576.0f, 0.0f};
        // A direction transform drops the camera's translation, so the light stays 2^20 units off
        // in a fixed direction wherever the camera moves.
        ToViewDir(p, far);
        GXInitLightPos(lt, p[0], p[1], p[2]);
        GXInitLightDir(lt, d[0], d[1], d[2]);
      }
      break;
    }
    case BLIGHTTYPE_POINT:
      if (specular) {
        GXInitSpecularDir(lt, 0.0f, -1.0f, 0.0f);
      } else {
        ToViewPoint(p, light->point.position);
        GXInitLightPos(lt, p[0], p[1], p[2]);
        GXInitLightDir(lt, 0.0f, -1.0f, 0.0f);
      }
      break;
    default:
      ToViewDir(d, light->spot.unitDirection);
      if (specular) {
        GXInitSpecularDir(lt, d[0], d[1], d[2]);
      } else {
        ToViewPoint(p, light->spot.position);
        GXInitLightPos(lt, p[0], p[1], p[2]);
        GXInitLightDir(lt, d[0], d[1], d[2]);
      }
      break;
  }
  GXLoadLightObjImm(lt, (GXLightID)bLightChannelLUT[light->specInfo.id]);
}

void bSetAmbientSpecLight() {
  auto scale = [](s32 c) { return (u8)(c > 127 ? 255 : c < 0 ? 0 : 2 * c); };
  const GXColor c = {scale(bAmbientLight[0]), scale(bAmbientLight[1]), scale(bAmbientLight[2]), 255};
  SetAmbient(bMainColourChannel == GX_COLOR1A1 ? 1 : 0, c);
}

void bUpdateColourChannelStatus() {
  u32 mask[2] = {0, 0};
  int specularLights = 0;
  const bool lit = bRenderState.renderState[BDRENDERSTATE_LIGHTING][0] != 0;
  if (lit && bActiveLights.next) {
    for (_TBLightsource* l = bActiveLights.next; l != &bActiveLights; l = l->next)
      if (l->flags & BLIGHTFLAG_SPECULAR) ++specularLights;
    int defaultMask = 1;
    // With specular on, channel 1 is kept for specular lights with black ambient and default
    // lights go to channel 0. With it off they go to channel 1, whose mask is cleared below unless
    // two channels are in use.
    if (bSpecularEnabled) {
      if (specularLights) {
        bColourChannels = 2;
        SetAmbient(1, GXColor{0, 0, 0, 255});
      } else {
        bColourChannels = 1;
      }
      bMainColourChannel = GX_COLOR0A0;
      defaultMask = 0;
    }
    for (_TBLightsource* l = bActiveLights.next; l != &bActiveLights; l = l->next) {
      if (l->specInfo.id < 0) continue;
      const u32 bit = bLightChannelLUT[l->specInfo.id];
      if (l->flags & BLIGHTFLAG_SPECULAR) {
        if (bSpecularEnabled) mask[1] |= bit;
      } else if (l->specInfo.colourChannel == BLIGHTCOLOURCHANNEL_0) {
        mask[0] |= bit;
      } else if (l->specInfo.colourChannel == BLIGHTCOLOURCHANNEL_1) {
        mask[1] |= bit;
      } else {
        mask[defaultMask] |= bit;
      }
    }
  }
  if (bColourChannels < 2) mask[1] = 0;
  SetChannel(0, bLightAlpha ? GX_COLOR0A0 : GX_COLOR0, lit ? GX_TRUE : GX_FALSE, mask[0], GX_DF_CLAMP, GX_AF_SPOT);
  if (specularLights == 1)
    SetChannel(1, bLightAlpha ? GX_COLOR1A1 : GX_COLOR1, mask[1] ? GX_TRUE : GX_FALSE, mask[1], GX_DF_NONE, GX_AF_SPEC);
  else
    SetChannel(1, bLightAlpha ? GX_COLOR1A1 : GX_COLOR1, mask[1] ? GX_TRUE : GX_FALSE, mask[1], GX_DF_CLAMP, GX_AF_SPOT);
  if (!bLightAlpha) {
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  }
  // Comes after the branch above, which may have moved bMainColourChannel.
  bSetAmbientSpecLight();
  SetNumChans(bColourChannels);
  const int specular = bSpecularEnabled ? specularLights : 0;
  bRenderState.specularActive = specular;
  if (specular)
    bRenderState.stateActive |= BDSTATEACTIVE_SPECULAR;
  else
    bRenderState.stateActive &= ~BDSTATEACTIVE_SPECULAR;
}

void bSetNoofColourChannels(int channels, int specularEnable) {
  // An equal count returns before specularEnable is stored, so that argument takes effect only
  // together with a new count.
  if (channels == bColourChannels) return;
  bColourChannels = channels;
  bMainColourChannel = channels > 1 ? GX_COLOR1A1 : GX_COLOR0A0;
  bSpecularEnabled = specularEnable;
  bUpdateColourChannelStatus();
}
