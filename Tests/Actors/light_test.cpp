// Actor lights: slots, colours waiting for a type, the ambient colour, spot cones and the colour
// channels that the active lights and the lighting render state give.
#include <math.h>

#include "actorfix.h"
#include "bActor/actorLight.h"

namespace {

using actorfix::ActorTest;

class Lights : public ActorTest {
 protected:
  // The library's light lists link straight into lights_, which dies with the fixture, so the
  // lights are deleted before the base class tears down. The loop also passes entries that were
  // not created and ones a test has deleted already.
  void TearDown() override {
    for (_TBLightsource& l : lights_) baDeleteLight(&l);
    ActorTest::TearDown();
  }
  /// A directional library light in the test's own memory.
  _TBLightsource* Directional(u32 flags = 0) {
    // Entries are handed out in order and not reused, so a test can take at most eight, counting
    // those it takes through used_ itself.
    _TBLightsource* l = &lights_[used_++];
    EXPECT_EQ(baCreateLight(l, flags), l);
    const float dir[4] = {0, 0, 1, 0};
    baSetDirectionalLight(l, dir);
    return l;
  }
  // The colour is read back from the GX light object, which shows what the hardware would be given
  // rather than what the colour field holds.
  static GXColor Colour(const _TBLightsource* l) {
    GXColor c;
    GXGetLightColor(&l->specInfo.light, &c);
    return c;
  }
  // Zeroed from the start, because TearDown deletes the whole array whether or not an entry was
  // used.
  _TBLightsource lights_[8] = {};
  int used_ = 0;
};

TEST_F(Lights, SixSlotsAndTheSeventhLightTakesAFreedOne) {
  _TBLightsource* l[7];
  for (auto& p : l) p = Directional();
  // Slots are given in the order of the calls, 0 to 5. The seventh request is not an error: the
  // light just stays off with the id -1.
  for (auto* p : l) baEnableLight(p, 1);
  EXPECT_EQ(bNoofActiveLights, 6);
  EXPECT_EQ(bLights, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(l[i]->specInfo.id, i);
    EXPECT_TRUE(l[i]->flags & BLIGHTFLAG_ON);
  }
  EXPECT_EQ(l[6]->specInfo.id, -1);
  EXPECT_FALSE(l[6]->flags & BLIGHTFLAG_ON);
  baEnableLight(l[2], 0);
  EXPECT_EQ(l[2]->specInfo.id, -1);
  baEnableLight(l[6], 1);
  // Slot 2 was the one given back, so the light takes that number although it now stands last in
  // the active list. Slot order and list order are separate.
  EXPECT_EQ(l[6]->specInfo.id, 2);
  EXPECT_EQ(bActiveLights.prev, l[6]) << "switched on at the end of the active list";
  // Asking for the state it is in changes nothing.
  baEnableLight(l[6], 1);
  EXPECT_EQ(bNoofActiveLights, 6);
  // Deleting a light that is on also switches it off: the count drops and its slot 0 becomes
  // empty.
  baDeleteLight(l[0]);
  EXPECT_EQ(bNoofActiveLights, 5);
  EXPECT_EQ(bActiveLight[0], 0);
}

TEST_F(Lights, CreatedLightsAndColoursWaitingForTheType) {
  _TBLightsource* own = &lights_[used_++];
  ASSERT_EQ(baCreateLight(own, 0x100), own);
  EXPECT_EQ(own->flags, 0x100u);
  EXPECT_EQ(own->type, BLIGHTTYPE_INVALID);
  EXPECT_EQ(own->colour[0], 127);
  EXPECT_EQ(own->specularIntensity, 0.5f);
  EXPECT_EQ(bInactiveLights.prev, own);
  baSetLightColour(own, 10, 20, 30);
  // Without a type there is no GX light to write to yet, so the flag holds the colour back until
  // baSetPointLight sets one.
  EXPECT_TRUE(own->flags & BLIGHTFLAG_COLOURWAITING);
  const float pos[4] = {1, 2, 3, 1};
  baSetPointLight(own, pos, 0.25f);
  EXPECT_FALSE(own->flags & BLIGHTFLAG_COLOURWAITING);
  const GXColor c = Colour(own);
  // Components are doubled on the way to the GX light, from a range of 0 to 127: 10 becomes 20, 30
  // becomes 60.
  EXPECT_EQ(c.r, 20);
  EXPECT_EQ(c.g, 40);
  EXPECT_EQ(c.b, 60);
  EXPECT_EQ(c.a, 255);
  EXPECT_EQ(own->point.invAttenuation, 4.0f);
  // An attenuation of 0 gives an inverse of 0 rather than a division by zero; 0.25 gave 4.
  baSetPointLight(own, pos, 0.0f);
  EXPECT_EQ(own->point.invAttenuation, 0.0f);
  // A typed light takes a new colour at once.
  baSetLightColour(own, 100, 0, 0);
  EXPECT_EQ(Colour(own).r, 200);
  // Made a library light again: still in one list only.
  baCreateLight(own, 0);
  int n = 0;
  // The list is a ring closed by bInactiveLights itself, so the walk ends on reaching that head
  // again. Only entries equal to this light are counted, as other lights may be listed too.
  for (_TBLightsource* l = bInactiveLights.next; l != &bInactiveLights; l = l->next) n += l == own;
  EXPECT_EQ(n, 1);

  _TBLightsource* allocated = baCreateLight(nullptr, 0x4);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(allocated->flags, 0x4u | BLIGHTFLAG_ALLOCATED);
  // Memory from the library is not part of lights_, so TearDown would not release this one.
  baDeleteLight(allocated);
}

TEST_F(Lights, AmbientColourAndSpotCone) {
  baSetAmbientLight(64, 100, 127);
  EXPECT_EQ(bLightAmbientColour[0].r, 128);
  EXPECT_EQ(bLightAmbientColour[0].g, 200);
  EXPECT_EQ(bLightAmbientColour[0].b, 254);
  EXPECT_EQ(bLightAmbientColour[0].a, 255);
  // Doubling 128 and 200 gives 256 and 400, both held at 255; cut to a byte they would turn into 0
  // and 144.
  baSetAmbientLight(128, 200, 0);
  EXPECT_EQ(bLightAmbientColour[0].r, 255);
  EXPECT_EQ(bLightAmbientColour[0].g, 255);
  EXPECT_EQ(bLightAmbientColour[0].b, 0);

  _TBLightsource* s = &lights_[used_++];
  baCreateLight(s, 0);
  const float pos[4] = {0, 0, 0, 1}, focus[4] = {0, 0, 10, 1};
  baSetSpotLight(s, pos, focus, 0.5f, (float)M_PI / 2);
  // The angle passed is the full cone, so the stored cosine is that of its half: pi / 2 becomes
  // cos(pi / 4).
  EXPECT_FLOAT_EQ(s->spot.outerConeCos, cosf((float)M_PI / 4));
  EXPECT_FLOAT_EQ(s->spot.unitDirection[2], 1.0f);
  EXPECT_EQ(s->spot.direction[3], 0.0f);
}

TEST_F(Lights, ColourChannelsFollowSpecularLightsAndTheLightingState) {
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  // The order of enabling fixes the masks below: this light gets slot 0 (mask 1), the next slot 1
  // (mask 2) and the last slot 2 (mask 4).
  _TBLightsource* plain = Directional();
  baEnableLight(plain, 1);
  EXPECT_EQ(bColourChannels, 1);
  EXPECT_EQ(bLightChannelState[0].enable, 1);
  EXPECT_EQ(bLightChannelState[0].lightMask, 1u);
  EXPECT_EQ(bLightChannelState[1].enable, 0);

  _TBLightsource* specular = Directional(BLIGHTFLAG_SPECULAR);
  baEnableLight(specular, 1);
  EXPECT_EQ(bColourChannels, 2);
  EXPECT_EQ(bLightNumChans, 2);
  EXPECT_EQ(bMainColourChannel, GX_COLOR0A0);
  EXPECT_EQ(bLightChannelState[1].enable, 1);
  EXPECT_EQ(bLightChannelState[1].lightMask, 2u);
  EXPECT_EQ(bLightChannelState[1].attnFn, GX_AF_SPEC);
  EXPECT_EQ(bLightChannelState[1].diffuseFn, GX_DF_NONE);
  EXPECT_EQ(bRenderState.specularActive, 1);
  EXPECT_TRUE(bRenderState.stateActive & BDSTATEACTIVE_SPECULAR);

  _TBLightsource* spec2 = Directional(BLIGHTFLAG_SPECULAR);
  baEnableLight(spec2, 1);
  // A second specular light changes the channel's mode as well as its mask: one light uses the GX
  // specular attenuation without diffuse, two use spot attenuation with clamped diffuse. The mask
  // is 2 | 4 = 6.
  EXPECT_EQ(bLightChannelState[1].attnFn, GX_AF_SPOT);
  EXPECT_EQ(bLightChannelState[1].diffuseFn, GX_DF_CLAMP);
  EXPECT_EQ(bLightChannelState[1].lightMask, 6u);

  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  EXPECT_EQ(bLightChannelState[0].enable, 0);
  EXPECT_EQ(bLightChannelState[0].lightMask, 0u);
  // The lights stay enabled and keep their slots; it is the render state alone that empties the
  // masks.
  EXPECT_EQ(bLightChannelState[1].lightMask, 0u);

  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  baEnableLight(specular, 0);
  baEnableLight(spec2, 0);
  EXPECT_EQ(bColourChannels, 1);
  EXPECT_EQ(bRenderState.specularActive, 0);
  EXPECT_FALSE(bRenderState.stateActive & BDSTATEACTIVE_SPECULAR);
}

TEST_F(Lights, SpecularAttenuationFromTheIntensity) {
  // The light object keeps its attenuation in words 4 to 9 (a0, a1, a2, k0, k1, k2).
  auto word = [](const _TBLightsource* l, int w) {
    float f;
    // The words are copied as bytes, since reading them through a float pointer would break the
    // aliasing rules.
    memcpy(&f, &l->specInfo.light.dummy[w], 4);
    return f;
  };
  _TBLightsource* s = Directional(BLIGHTFLAG_SPECULAR);
  s->specularIntensity = 0.75f;  // shininess 64
  const float dir[4] = {0, 0, 1, 0};
  // The helper has already set the direction with the default intensity. Setting it again is what
  // carries the new intensity into the light object.
  baSetDirectionalLight(s, dir);
  EXPECT_EQ(word(s, 6), 1.0f);
  // k0 is half the shininess, 64 / 2 = 32, and k2 is 1 - 32 = -31. With a2 = 1 the two add up to
  // full strength where the cosine is 1.
  EXPECT_EQ(word(s, 7), 32.0f);
  EXPECT_EQ(word(s, 9), -31.0f);
}

}  // namespace
