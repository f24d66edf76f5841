// The game's sound-effect manager over a world's sound context: tracking, stopping by name, id or
// resource, the bounded clean-up of finished sounds, volumes, pitch shifts and missing contexts.
#include "Game/CSFXManager.h"
#include "bank_support.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFMode_World.h"

namespace {

using soundtest::BankTest;
using soundtest::Part;
using soundtest::Patch;

// Each test gets its own world, sound context and manager. The manager keeps its tracking list,
// m_xSFXList, while the context keeps the list of live sounds, so tests check both to see that a
// stopped sound has left the two of them.
class SFXManager : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    world = new ("File", 0, 0x1001) CFMode_World(0, "World");
    context = new ("File", 0, 0x100D) CFSoundContext("CFSoundContext");
    world->SetSoundContext(context);
    sfx = new ("File", 0, 0x1001) CSFXManager(world);
  }
  void TearDown() override {
    // The manager was built on the world, so it is deleted while the world still exists.
    delete sfx;
    world->Release();
    BankTest::TearDown();
  }
  int ContextSounds() const {
    int n = 0;
    // The list is circular and soundList itself is its head, so the walk ends on coming back to
    // the head. An empty list counts 0.
    for (CFSoundResource* s = context->soundList.contextNext; s != &context->soundList; s = s->contextNext) ++n;
    return n;
  }
  CFMode_World* world = nullptr;
  CFSoundContext* context = nullptr;
  CSFXManager* sfx = nullptr;
};

const unsigned int kBeep = 0xBEE9u;
const unsigned int kId = 0x1D1Du;

}  // namespace

TEST_F(SFXManager, AFlatAdvancedSoundIsTrackedUnderItsOwnCRCAsId) {
  // The null position makes the sound flat, and a flat sound ignores the id argument: kId goes in,
  // kBeep comes out as the id.
  CFSoundResource* flat = sfx->PlayAdvancedSound(kBeep, 200, 0, nullptr, nullptr, 0, 0, kId, 0, 0.0f);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->id, kBeep);
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 1);
  EXPECT_EQ(sfx->StopSoundByID(kId), 0) << "the id argument is not the flat sound's id";
  EXPECT_EQ(sfx->StopSoundByID(kBeep), 1);
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 0);
  // A positional one keeps the id it was given.
  float at[4] = {1, 2, 3, 1};
  CFSoundResource* placed = sfx->PlayAdvancedSound(kBeep, 200, 0, nullptr, at, 1, 0, kId, 0, 250.0f);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->id, kId);
  EXPECT_TRUE(placed->soundFlags.tracking);
  EXPECT_EQ(placed->fadeInTime, 250.0f);
  EXPECT_EQ(placed->position[2], 3.0f);
  EXPECT_EQ(sfx->IsSoundPlayingByID(kId), 1);
  // The name CRC still finds a sound whose id is kId, as name and id are separate keys.
  EXPECT_EQ(sfx->StopSound(kBeep), 1);
  EXPECT_EQ(sfx->IsSoundPlaying(kBeep), 0);
}

TEST_F(SFXManager, FinishedUnpreservedEntriesLeaveSixteenAtATimeAndPreservedOnesStay) {
  for (int i = 0; i < 20; ++i) ASSERT_NE(sfx->PlayAdvancedSound(kBeep + i, 100, 0, nullptr, nullptr, 0, 0, 0, 0, 0), nullptr);
  // The third argument, 1 here and 0 for the twenty before, marks the sound as preserved.
  CFSoundResource* kept = sfx->PlayAdvancedSound(kId, 100, 1, nullptr, nullptr, 0, 0, 0, 0, 0);
  ASSERT_EQ(sfx->m_xSFXList.GetNumEntries(), 21);
  // Clearing the playing flag by hand makes the 21 sounds look finished without mixing audio.
  for (CFSoundResource* s = context->soundList.contextNext; s != &context->soundList; s = s->contextNext)
    s->soundFlags.playing = 0;
  sfx->RefreshSoundList();
  // One refresh drops at most 16 finished entries: 21 - 16 = 5. The next drops the four
  // unpreserved ones left, and the preserved one remains.
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 5);
  sfx->RefreshSoundList();
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 1);
  sfx->RefreshSoundList();
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 1) << "a preserved sound stays tracked";
  EXPECT_EQ(sfx->StopSound(kept), 1);
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 0);
  EXPECT_EQ(ContextSounds(), 0);
}

TEST_F(SFXManager, RangedSoundsNeedAPlaceAndCarryTheirRange) {
  EXPECT_EQ(sfx->PlayPositionalRangeSound(kBeep, 90, 0, 5, 50, nullptr, nullptr, 0, 0, 0, 0, 0), nullptr);
  float at[4] = {0, 0, 0, 1};
  CFSoundResource* r = sfx->PlayPositionalRangeSound(kBeep, 90, 0, 5, 50, nullptr, at, 0, 0, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->soundFlags.range);
  EXPECT_EQ(r->minRange, 5.0f);
  EXPECT_EQ(r->maxRange, 50.0f);
  EXPECT_TRUE(r->soundFlags.playing);
  sfx->Shutdown();
  EXPECT_EQ(sfx->m_xSFXList.GetNumEntries(), 0);
  EXPECT_EQ(ContextSounds(), 0);
}

TEST_F(SFXManager, VolumesClampAndFloatVolumesScale) {
  CFSoundResource* r = sfx->PlayAdvancedSound(kBeep, 10, 0, nullptr, nullptr, 0, 0, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  // Floats are clamped to 0..1, scaled by 255 and truncated: 0.5 gives 127.5, stored as 127.
  const struct {
    float value;
    int volume;
  } floats[] = {{1.7f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}};
  for (const auto& f : floats) {
    sfx->SetSoundVolume(r, f.value);
    EXPECT_EQ(r->volume, f.volume) << f.value;
  }
  sfx->SetSoundVolume(r, 300);
  EXPECT_EQ(r->volume, 255);
  // An integer argument selects the 0..255 form and a float the scaled form: -4 clamps to 0, while
  // 0.25f below gives 63.75, stored as 63.
  sfx->SetSoundVolumeByCRC(kBeep, -4);
  EXPECT_EQ(r->volume, 0);
  sfx->SetSoundVolumeByCRC(kBeep, 0.25f);
  EXPECT_EQ(r->volume, 63);
}

TEST_F(SFXManager, APatchShiftsByAtMost24SemitonesEitherWay) {
  LoadBank([] {
    qftools::SoundBankDesc d;
    d.patches.push_back(Patch("three", {Part("tone", 1000)}));
    return d;
  }());
  CFSoundResource r(0, kBeep);
  r.patchPtr = Find("three");
  ASSERT_NE(r.patchPtr, nullptr);
  r.patchHandle = bsPlaySoundPatch(r.patchPtr, 255, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(r.patchHandle, 0u);
  CSFXManager::ShiftSoundResourceFrequency(&r, 30.0f);
  EXPECT_EQ(bPlayingParts[0].userPitchShift, 24.0f);
  CSFXManager::ShiftSoundResourceFrequency(&r, -30.0f);
  EXPECT_EQ(bPlayingParts[0].userPitchShift, -24.0f);
  // A shift replaces the previous one. If it were added to the -24 already set, the result would
  // be -19 and not 5.
  CSFXManager::ShiftSoundResourceFrequency(&r, 5.0f);
  EXPECT_EQ(bPlayingParts[0].userPitchShift, 5.0f);
  // The patch pointer is dropped before r goes out of scope, so its destructor sees no patch.
  r.patchPtr = nullptr;
}

TEST_F(SFXManager, WithoutAContextOrACRCEveryOperationAnswersNothing) {
  CSFXManager none(nullptr);
  float at[4] = {0, 0, 0, 1};
  EXPECT_EQ(none.PlaySound(kBeep, 1, at, 0, 1, 2), 0);
  EXPECT_EQ(none.PlayAdvancedSound(kBeep, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(none.StopSound(kBeep), 0);
  EXPECT_EQ(none.IsSoundPlaying(kBeep), 0);
  none.RefreshSoundList();
  none.ClearSoundList();
  EXPECT_EQ(sfx->PlayAdvancedSound(0, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0), nullptr);
  // The 0u suffix and the cast on the next line choose between the CRC and the pointer overloads.
  EXPECT_EQ(sfx->StopSound(0u), 0);
  EXPECT_EQ(sfx->StopSound((CFSoundResource*)nullptr), 0);
  EXPECT_EQ(sfx->PlaySound(kBeep, 1, nullptr, 0, 0, 0), 0) << "no such sound is loaded";
}
