// Actor lights: the scene's directional, point and spot lights and the global ambient colour. A
// switched-on light takes one of six hardware light slots; the library keeps the hardware light
// objects, the two colour channels and the ambient colour in step with the lights, and recomputes
// every active light for each view because the hardware wants them in view space.
#pragma once
#include "bKernel/bTypes.h"
#include "sdk/gx.h"

enum EBLightsourceTypes {
  BLIGHTTYPE_INVALID = 0,
  BLIGHTTYPE_DIRECTIONAL = 1,
  BLIGHTTYPE_POINT = 2,
  BLIGHTTYPE_SPOT = 3,
};

enum EBLightColourChannel {
  BLIGHTCOLOURCHANNEL_DEFAULT = 0,
  BLIGHTCOLOURCHANNEL_0 = 1,
  BLIGHTCOLOURCHANNEL_1 = 2,
};

/// Light flags; the bits above these are the caller's.
#define BLIGHTFLAG_ON 0x1
#define BLIGHTFLAG_ALLOCATED 0x2   // the library allocated the record and frees it
#define BLIGHTFLAG_SPECULAR 0x4
#define BLIGHTFLAG_COLOURWAITING 0x8  // a colour set before the light had a type

/// The most lights switched on at once (the hardware slots).
#define BMAXACTIVELIGHTS 6

struct _TBLightsourceSpecInfo {
  GXLightObj light;
  s32 id;             // hardware slot 0 to 5, -1 when none
  s32 colourChannel;  // EBLightColourChannel
};

struct _TBLightParmsDirectional {
  float direction[4];
  float unitDirection[4];
};
struct _TBLightParmsPoint {
  float position[4];
  float attenuation;
  float invAttenuation;
};
struct _TBLightParmsSpot {
  float position[4];
  float direction[4];
  float unitDirection[4];
  float attenuation;
  float outerCone;
  float outerConeCos;
};

struct _TBLightsource {
  s32 type;  // EBLightsourceTypes
  _TBLightsource* next;  // links of the active or the inactive list; NULL until it is a library light
  _TBLightsource* prev;
  float specularIntensity;  // specular lights: the shininess is (1 - this) x 256
  u32 flags;
  s32 colour[3];  // red, green, blue, 0 to 127
  _TBLightsourceSpecInfo specInfo;
  union {
    _TBLightParmsDirectional directional;
    _TBLightParmsPoint point;
    _TBLightParmsSpot spot;
  };
};

// --- Module state ---
extern _TBLightsource bActiveLights, bInactiveLights;  // list heads
extern s32 bNoofActiveLights;
extern s32 bMaxActiveLights;
extern s32 bActiveLight[BMAXACTIVELIGHTS];  // slot-busy words
extern s32 bLights;                         // busy slots
extern const u32 bLightChannelLUT[8];
extern s32 bAmbientLight[3];
extern s32 bSpecularEnabled;
extern s32 bLightAlpha;
extern GXLightObj defaultLight;

/// What the library last sent to the colour channels (one record per channel: colour 0, colour 1),
/// kept so that the configuration can be read back.
struct _TBLightChannelState {
  int enable;
  u32 lightMask;
  GXDiffuseFn diffuseFn;
  GXAttnFn attnFn;
};
extern _TBLightChannelState bLightChannelState[2];
extern int bLightNumChans;
extern GXColor bLightAmbientColour[2];  // ambient colours of GX_COLOR0A0 and GX_COLOR1A1

/// GXSetChanCtrl and GXSetChanAmbColor that also keep the records above (the shader modes use them).
void bLightSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 mask,
                       GXDiffuseFn diffuse, GXAttnFn attn);
void bLightSetChanAmbColor(GXChannelID chan, GXColor colour);

// --- Interfaces ---
/// Platform start-up (default light in hardware light 7, both channels unlit), then both lists empty.
int bInitLights();
void bShutdownLights();
/// Makes the record (a new one when NULL) an inactive, untyped light of colour (127, 127, 127).
/// Returns it, NULL when it had to be allocated and the heap is full.
_TBLightsource* baCreateLight(_TBLightsource* light, u32 flags);
/// Switches the light off, unlinks it and frees it when the library allocated it.
void baDeleteLight(_TBLightsource* light);
void baSetDirectionalLight(_TBLightsource* light, const float lightVec[4]);
void baSetPointLight(_TBLightsource* light, const float position[4], float attenuation);
void baSetSpotLight(_TBLightsource* light, const float position[4], const float focus[4], float attenuation,
                    float coneAngle);
/// Switches the light on (a slot of its own while fewer than bMaxActiveLights are on) or off.
void baEnableLight(_TBLightsource* light, int newState);
/// The global ambient colour (0 to 127 scale).
void baSetAmbientLight(int red, int green, int blue);
void baSetLightColour(_TBLightsource* light, int red, int green, int blue);
/// Recomputes every active light for the current view.
void bUpdateAllLights();
/// One or two colour channels (the second for specular lights).
void bSetNoofColourChannels(int channels, int specularEnable);
/// Sets the colour channels from the active lights and the lighting render state.
void bUpdateColourChannelStatus();

// Internal, shared by the common and the platform part.
int bInitLightsPlatformSpecific();
void bShutdownLightsPlatformSpecific();
void bInitSpecLightsource(_TBLightsource* light);
void bSetSpecLightInfo(_TBLightsource* light);
int bFindFreeLight();
void bEnableSpecLight(_TBLightsource* light, int newState);
void bSetAmbientSpecLight();
void bUpdateLightColour(_TBLightsource* light);
void bUpdateLight(_TBLightsource* light);
