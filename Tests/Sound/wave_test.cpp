// The platform wave layer and the channels: rate, levels, pans, sends, modes, reverb, status.
#include "sdk/ai.h"
#include "sdk/mix.h"
#include "sound_support.h"

namespace {

using soundtest::SoundTest;

class Wave : public SoundTest {
 protected:
  _TBSample* Short() { return Load(soundtest::Pcm16(100)); }
  AXVPB* Voice(int channel) { return bSoundChannel[channel].hal.soundBuffer; }
};

TEST_F(Wave, TheDefaultInitFlagsGiveThirtyTwoKilohertz) {
  EXPECT_EQ(bSoundInfo.DSPRate, 32000);
  EXPECT_EQ(AIGetDSPSampleRate(), AI_SAMPLERATE_32KHZ);
  EXPECT_EQ(PLAXFramePairs(), 160u);
  EXPECT_EQ(bSoundInfo.valid, 1);
  EXPECT_EQ(bSoundInfo.support3DSound, 0);
  EXPECT_EQ(bSoundInfo.soundMode, BSSOUNDMODE_STEREO);
}

class Wave48 : public Wave {
  unsigned int InitFlags() const override { return 0x204u; }
};

TEST_F(Wave48, InitFlagsWithBit31ClearGiveFortyEightKilohertz) {
  EXPECT_EQ(bSoundInfo.DSPRate, 48000);
  EXPECT_EQ(AIGetDSPSampleRate(), AI_SAMPLERATE_48KHZ);
  EXPECT_EQ(PLAXFramePairs(), 240u);
}

TEST_F(Wave, TheDecibelTableAndTheMixerLevelsAndPans) {
  const int entries[][2] = {{0, -10000}, {1, -4813}, {64, -1200}, {128, -598}, {254, 0}, {255, 0}};
  for (const auto& e : entries) {
    EXPECT_EQ(bByteToDecibelLUT[e[0]], e[1]) << e[0];
    EXPECT_EQ(bLinearToMillibelsLUT[e[0]], e[1]) << e[0];
  }
  EXPECT_EQ(bSoundMixerInput(255), 0) << "full level at full global volume is entry 254";
  EXPECT_EQ(bSoundMixerInput(0), -1000);
  const int pans[][2] = {{-255, 0}, {0, 63}, {255, 127}};
  for (const auto& p : pans) EXPECT_EQ(bSoundMixerPan(p[0]), p[1]) << p[0];
  // Through a play: the voice's mixer channel gets them.
  _TBSample* s = Short();
  const int ch = bsPlaySample(s, 255, 255, 0, 0);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(MIXGetInput(Voice(ch)), 0);
  EXPECT_EQ(MIXGetPan(Voice(ch)), 127);
  bsSetChannelPan(ch, -255);
  EXPECT_EQ(MIXGetPan(Voice(ch)), 0);
  ASSERT_EQ(bsSetSoundMode(BSSOUNDMODE_MONO), 1);
  EXPECT_EQ(MIXGetPan(Voice(ch)), 64) << "the mode change re-sends every channel";
  for (int pan : {-255, 0, 255}) EXPECT_EQ(bSoundMixerPan(pan), 64);
  bsSetGlobalSampleVolume(128);
  EXPECT_EQ(MIXGetInput(Voice(ch)), bByteToDecibelLUT[(255 * 128) >> 8] / 10);
}

TEST_F(Wave, ReverbSendsFollowTheLevelAndPlayFlag200TurnsThemOff) {
  _TBSample* s = Short();
  int ch = bsPlaySample(s, 255, 0, 0, 0);
  EXPECT_EQ(MIXGetAuxA(Voice(ch)), -904) << "reverb off";
  EXPECT_EQ(MIXGetAuxB(Voice(ch)), -904);
  TBGlobalReverbSetting setting = {BSREVERBTYPE_HALL, 0, 10, 20};
  bsEnableGlobalReverb(&setting);
  EXPECT_EQ(MIXGetAuxA(Voice(ch)), -904) << "a playing channel keeps its send";
  bsSetGlobalReverbLevel(0);
  EXPECT_EQ(MIXGetAuxA(Voice(ch)), -460) << "entry 150, passed unchanged";
  bsSetGlobalReverbLevel(255);
  EXPECT_EQ(MIXGetAuxA(Voice(ch)), 0);
  const int dry = bsPlaySample(s, 255, 0, 0, 0x200);
  EXPECT_EQ(MIXGetAuxA(Voice(dry)), -904);
  EXPECT_EQ(MIXGetAuxB(Voice(dry)), -904);
  bsSetGlobalReverbLevel(0);
  EXPECT_EQ(MIXGetAuxA(Voice(dry)), -904) << "a play without effects keeps none";
  TBGlobalReverbSetting got;
  bsGetGlobalReverb(&got);
  EXPECT_EQ(got.reverbType, BSREVERBTYPE_HALL);
  EXPECT_EQ(got.level, 0);
  EXPECT_EQ(got.delay, 10);
  EXPECT_EQ(got.feedback, 20);
  bsDisableGlobalReverb();
  bsSetGlobalReverbLevel(99);
  EXPECT_EQ(bGlobalReverbLevel, 0) << "off: nothing changes";
  bsGetGlobalReverb(&got);
  EXPECT_EQ(got.level, 0);
}

TEST_F(Wave, TheReverbAllocatesThroughTheHeapOnceAndRefusesTypesWithoutParameters) {
  PLSoundLogEnable(1);
  TBGlobalReverbSetting setting = {BSREVERBTYPE_CAVE, 200, 0, 0};
  bsEnableGlobalReverb(&setting);
  EXPECT_GE(PLSoundLogFind("AXFXReverbStdInit(time 1.421", 0), 0);
  AXFXAlloc alloc;
  AXFXFree freeHook;
  AXFXGetHooks(&alloc, &freeHook);
  EXPECT_EQ(alloc, bAXFXAllocHook);
  EXPECT_EQ(freeHook, bAXFXFreeHook);
  ASSERT_NE(globalReverb.state, nullptr);
  EXPECT_EQ(bkIsHeapBlock(globalReverb.state), 1);
  AXAuxCallback cb;
  void* context;
  AXGetAuxACallback(&cb, &context);
  EXPECT_EQ(cb, AXFXReverbStdCallback);
  EXPECT_EQ(context, &globalReverb);
  setting.reverbType = BSREVERBTYPE_PADDEDCELL;
  bsEnableGlobalReverb(&setting);
  EXPECT_GE(PLSoundLogFind("AXFXReverbStdSettings(time 0.045", 0), 0) << "a second enable only sets";
  EXPECT_EQ(PLSoundLogFind("AXFXReverbStdInit", (u32)PLSoundLogFind("AXFXReverbStdSettings", 0)), -1);
  for (int type : {(int)BSREVERBTYPE_CUSTOM, (int)BSREVERBTYPE_MAX, -1}) {
    setting.reverbType = type;
    bsEnableGlobalReverb(&setting);
    EXPECT_EQ(bGlobalReverbType, BSREVERBTYPE_PADDEDCELL) << type;
    EXPECT_FLOAT_EQ(globalReverb.time, 0.045140706f) << type;
  }
  EXPECT_NE(Log().find("bsEnableGlobalReverb: reverb type 39 has no parameters; refused\n"), std::string::npos);
  bsDisableGlobalReverb();
  EXPECT_EQ(globalReverb.state, nullptr);
  AXGetAuxACallback(&cb, &context);
  EXPECT_EQ(cb, nullptr);
}

TEST_F(Wave, AModeChangeWithTheReverbOnReconfiguresItAndABadModeIsRefused) {
  TBGlobalReverbSetting setting = {BSREVERBTYPE_ROOM, 128, 0, 0};
  bsEnableGlobalReverb(&setting);
  PLSoundLogEnable(1);
  ASSERT_EQ(bsSetSoundMode(BSSOUNDMODE_SURROUND), 1);
  EXPECT_GE(PLSoundLogFind("AXFXReverbStdShutdown", 0), 0);
  EXPECT_GE(PLSoundLogFind("AXFXReverbHiDpl2Init(time 0.161", 0), 0);
  EXPECT_GE(PLSoundLogFind("MIXSetSoundMode(3)", 0), 0);
  EXPECT_GE(PLSoundLogFind("AXSetMode(2)", 0), 0);
  EXPECT_EQ(bGlobalReverbEnabled, 1);
  EXPECT_EQ(bGlobalReverbLevel, 128);
  AXAuxCallback cb;
  void* context;
  AXGetAuxACallback(&cb, &context);
  EXPECT_EQ(cb, AXFXReverbHiCallbackDpl2);
  EXPECT_EQ(context, &globalReverbPL2);
  ASSERT_EQ(bsSetSoundMode(BSSOUNDMODE_STEREO), 1);
  AXGetAuxACallback(&cb, &context);
  EXPECT_EQ(cb, AXFXReverbStdCallback);
  EXPECT_EQ(globalReverbPL2.state, nullptr);
  for (int mode : {3, -1, 99}) {
    EXPECT_EQ(bsSetSoundMode((EBSoundMode)mode), 0) << mode;
    EXPECT_EQ(bSoundInfo.soundMode, BSSOUNDMODE_STEREO);
  }
  EXPECT_EQ(MIXGetSoundMode(), (u32)MIX_SOUND_MODE_STEREO);
}

TEST_F(Wave, AFinishedOneShotReadsIdleByTheSecondPoll) {
  _TBSample* s = Short();
  const int ch = bsPlaySample(s, 255, 0, 0, 0);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PLAYING);
  PLAXAdvance(2000, nullptr);
  PLAXVoiceState v;
  ASSERT_TRUE(PLAXGetVoiceState(Voice(ch)->index, &v));
  EXPECT_EQ(v.state, AX_PB_STATE_STOP) << "the one-shot stopped itself";
  EXPECT_EQ(v.samplesPlayed, 112u) << "every sample of its rounded length";
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PLAYING) << "the first poll frees the voice";
  EXPECT_EQ(Voice(ch), nullptr);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_IDLE);
  // A channel with flag 0x100 keeps its stopped voice.
  const int kept = bsPlaySample(s, 255, 0, 0, 0x100);
  PLAXAdvance(2000, nullptr);
  EXPECT_EQ(bsGetChannelStatus(kept), BSCHSTATUS_PLAYING);
  EXPECT_NE(Voice(kept), nullptr);
  bsStopChannel(kept);
  EXPECT_EQ(bsGetChannelStatus(kept), BSCHSTATUS_IDLE);
  EXPECT_EQ(bSoundChannel[kept].sample, nullptr);
}

TEST_F(Wave, AVoiceTakenByAHigherPriorityLeavesItsChannelIdle) {
  _TBSample* s = Load(soundtest::Pcm16(5000));
  std::vector<int> channels;
  for (int i = 0; i < noofSampleChannels; ++i) channels.push_back(bsPlaySample(s, 255, 0, 0, 0));
  EXPECT_EQ(channels.back(), noofSampleChannels - 1);
  EXPECT_EQ(bsPlaySample(s, 255, 0, 0, 0), -1) << "every channel busy";
  std::vector<AXVPB*> others;
  for (int i = 0; i < 8; ++i) others.push_back(AXAcquireVoice(20, nullptr, 1000 + i));
  EXPECT_NE(others.back(), nullptr) << "64 voices";
  EXPECT_EQ(AXAcquireVoice(15, nullptr, 0), nullptr) << "nothing lower to take";
  AXVPB* taken = AXAcquireVoice(31, nullptr, 999);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->userContext, 999u);
  EXPECT_EQ(bSoundChannel[0].status, BSCHSTATUS_IDLE) << "the drop callback read the channel from the voice";
  EXPECT_EQ(bSoundChannel[0].hal.soundBuffer, nullptr);
  EXPECT_EQ(bsGetChannelStatus(1), BSCHSTATUS_PLAYING);
  AXFreeVoice(taken);
  for (AXVPB* v : others) AXFreeVoice(v);
}

TEST_F(Wave, PausingAnAdpcmOneShotInTheSilenceLeavesItsVoiceAlone) {
  _TBSample* s = Load(soundtest::Adpcm(3000));
  const int ch = bsPlaySample(s, 255, 0, 0, 0);
  ASSERT_GE(ch, 0);
  bsPauseChannel(ch, 1);
  EXPECT_EQ(Voice(ch)->pb.state, AX_PB_STATE_STOP);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PAUSED);
  bsPauseChannel(ch, 0);
  EXPECT_EQ(Voice(ch)->pb.state, AX_PB_STATE_RUN);
  // As the mixer reports a voice that has run on into the silence at the bottom of ARAM.
  Voice(ch)->pb.addr.currentAddressHi = 0;
  Voice(ch)->pb.addr.currentAddressLo = 100;
  bsPauseChannel(ch, 1);
  EXPECT_EQ(Voice(ch)->pb.state, AX_PB_STATE_RUN) << "left alone";
  EXPECT_EQ(bSoundChannel[ch].status, BSCHSTATUS_PAUSED) << "still recorded";
  bsPauseAllChannels(0);
  EXPECT_EQ(bSoundChannel[ch].status, BSCHSTATUS_PLAYING);
  bsPauseAllChannels(1);
  EXPECT_EQ(bSoundChannel[ch].status, BSCHSTATUS_PAUSED);
  bsStopAllChannels();
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_IDLE);
}

TEST_F(Wave, ChannelsOutsideTheTableAreIgnored) {
  for (int ch : {-1, 56, 63, 1000}) {
    bsStopChannel(ch);
    bsPauseChannel(ch, 1);
    bsSetChannelVolume(ch, 10);
    bsSetChannelPan(ch, 10);
    bsSetChannelFrequency(ch, 1000);
    bsSetChannelRange(ch, 1, 2);
    bsSetChannelPitchShift(ch, 1, 2);
    EXPECT_EQ(bsGetChannelFrequency(ch), 0) << ch;
    EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_IDLE) << ch;
  }
  EXPECT_EQ(bSoundChannel[56].volume, 0);
}

TEST_F(Wave, ShutdownLeavesNoChannelWithAVoice) {
  _TBSample* s = Short();
  ASSERT_GE(bsPlaySample(s, 255, 0, 0, 0x10), 0);
  bShutdownGenericWave();
  for (int ch = 0; ch < noofSampleChannels; ++ch) EXPECT_EQ(bSoundChannel[ch].hal.soundBuffer, nullptr) << ch;
}

}  // namespace
