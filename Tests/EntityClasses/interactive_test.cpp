// The interactive props' classes (their identities stand in the identity test's table): the defaults
// the factory gives (the overrides of inherited ones included), the two chars that blend like numbers,
// and a record of a mover's kind read through its every field.
#include "ec_support.h"
#include "qexp_BlowableObject.h"
#include "qexp_HitCharger.h"
#include "qexp_InteractiveBounceButton.h"
#include "qexp_InteractiveBouncePeg.h"
#include "qexp_InteractiveSavePoint.h"
#include "qexp_InteractiveSpawnButton.h"
#include "qexp_MotionControlledObject.h"
#include "qexp_Windmill.h"

using namespace ectest;

// These checks read the instances that stand in fGlobalEntityClasses, one per class id. The table
// still refers to them, so nothing here changes or releases them. Each static_cast relies on the
// id and the type naming the same class, since no runtime check backs it.
TEST_F(EntityClassTest, TheInteractivePropClassesTakeTheirDefaultsAndOverrides) {
  auto* save = static_cast<CECInteractiveSavePoint*>(fGlobalEntityClasses[EFENTITYCLASSID_INTERACTIVE_SAVE_POINT]);
  // Comparing the whole word through allBits also shows that no other flag is set. The single set
  // bit is the topmost one.
  EXPECT_EQ(save->hitType.allBits, 0x80000000u) << "bPlayerMelee";
  EXPECT_EQ(save->triggerType, EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE) << "the button's override";
  auto* spawn = static_cast<CECInteractiveSpawnButton*>(fGlobalEntityClasses[EFENTITYCLASSID_INTERACTIVE_SPAWN_BUTTON]);
  // The spawn button starts with an empty hit word although the save point above has one bit set,
  // so that default is the save point's own. The trigger type is the same in both.
  EXPECT_EQ(spawn->hitType.allBits, 0u);
  EXPECT_EQ(spawn->triggerType, EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE);
  EXPECT_EQ(spawn->iOActivationFlags, EPSEINTERACTIVE_OBJECT_ACTIVATION_TYPES_ACTIVATE);

  auto* blow = static_cast<CECBlowableObject*>(fGlobalEntityClasses[EFENTITYCLASSID_BLOWABLE_OBJECT]);
  // A single bit, 1 << 25, is set here. The full-power word beside it stays empty, so the two hit
  // words have separate defaults.
  EXPECT_EQ(blow->generatePowerHits.allBits, 0x02000000u) << "bPlayerPuff only";
  EXPECT_EQ(blow->generateFullPowerHits.allBits, 0u);
  EXPECT_EQ(blow->minSemitoneShift, -18.0f);
  EXPECT_EQ(blow->maxSemitoneShift, 18.0f);
  EXPECT_EQ(blow->triggerType, EPSEINTERACTIVE_TRIGGER_TYPES_RADIUS);
  EXPECT_EQ(blow->axisOfRotation, EPSEAXIS_Y);

  auto* peg = static_cast<CECInteractiveBouncePeg*>(fGlobalEntityClasses[EFENTITYCLASSID_INTERACTIVE_BOUNCE_PEG]);
  EXPECT_EQ(peg->radius, 500.0f);
  EXPECT_EQ(peg->reset, 1);
  EXPECT_EQ(peg->maxNoOfHits, 3);
  // The same two fields that read 500 and 1 on the peg read 0 on the plain interactive object. A
  // derived class's overrides must be written to its own instance and must not leak into the class
  // whose fields they are.
  auto* object = static_cast<CECInteractiveObject*>(fGlobalEntityClasses[EFENTITYCLASSID_INTERACTIVE_OBJECT]);
  EXPECT_EQ(object->radius, 0.0f) << "the override is the peg's own";
  EXPECT_EQ(object->reset, 0);
  // The fourth component of an offset is 1 by default, not 0, so clearing the whole vector would
  // break this.
  EXPECT_EQ(object->activationEffectOffset[3], 1.0f);

  auto* windmill = static_cast<CECWindmill*>(fGlobalEntityClasses[EFENTITYCLASSID_WINDMILL]);
  EXPECT_EQ(windmill->operatorAction, EPSEOPERATOR_ACTION_BLOW);
  EXPECT_EQ(windmill->hasRewind, 1);
  // The f suffix matters in these exact comparisons: 0.005 has no exact binary form, so a double
  // literal would differ from the stored float. With 0.25 either form would match.
  EXPECT_EQ(windmill->rewindSpeed, 0.005f);
  EXPECT_EQ(windmill->rewindSpeedLimiter, 0.25f);
  EXPECT_EQ(windmill->reductionRate, 0.05f);
  EXPECT_EQ(windmill->operationToPowerRatio, 0.03f);
  // The charger is checked on the same fields as the windmill because every one differs: the
  // rewind is 0 instead of 1, the reduction rate 1 instead of 0.05 and the ratio 100 instead of
  // 0.03.
  auto* charger = static_cast<CECHitCharger*>(fGlobalEntityClasses[EFENTITYCLASSID_HIT_CHARGER]);
  EXPECT_EQ(charger->operatorAction, EPSEOPERATOR_ACTION_STICK_ROTATION) << "the windmill's overrides are its own";
  EXPECT_EQ(charger->hasRewind, 0);
  EXPECT_EQ(charger->reductionRate, 1.0f);
  EXPECT_EQ(charger->operationToPowerRatio, 100.0f);
  EXPECT_EQ(charger->distance, 51.05f);
  EXPECT_EQ(charger->operationSpeed, 0.02f);
  EXPECT_EQ(charger->movableObjects[0].nodeCrc, 0u);

  auto* motion = static_cast<CECMotionControlledObject*>(fGlobalEntityClasses[EFENTITYCLASSID_MOTION_CONTROLLED_OBJECT]);
  EXPECT_EQ(motion->animationPlays, 1);
  EXPECT_EQ(motion->rotationLerp, 0.25f);
  EXPECT_EQ(motion->movementLerp, 0.25f);
}

// Blending works field by field, and the type alone does not tell whether a field takes part: some
// chars move like numbers while others keep the target's value. The instances come from Fresh so
// that edits stay out of the global table.
TEST_F(EntityClassTest, MaxActivationsAndAnimationPlaysBlendAsNumbers) {
  auto* a = Fresh<CECInteractiveBounceButton>("Interactive Bounce Button");
  auto* b = Fresh<CECInteractiveBounceButton>("Interactive Bounce Button");
  auto* out = Fresh<CECInteractiveBounceButton>("Interactive Bounce Button");
  a->maxActivations = 3, b->maxActivations = 6;
  // The target holds 7, a value found in neither source, so keeping it can be told from copying 0
  // or 1 and from blending the two.
  a->advanceTextureFrame = 0, b->advanceTextureFrame = 1, out->advanceTextureFrame = 7;
  a->radius = 0.0f, b->radius = 10.0f;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->maxActivations, 4) << "4.5 truncated";
  EXPECT_EQ(out->advanceTextureFrame, 7) << "another char keeps its value";
  EXPECT_EQ(out->radius, 5.0f) << "the parent's floats blend";
  // The same pattern for a second class: 1 and 4 at one half give 2.5, stored as 2, while
  // lockAtEnd starts at 5 in the target and must still be 5 afterwards.
  auto* m1 = Fresh<CECMotionControlledObject>("Motion Controlled Object");
  auto* m2 = Fresh<CECMotionControlledObject>("Motion Controlled Object");
  auto* m = Fresh<CECMotionControlledObject>("Motion Controlled Object");
  m1->animationPlays = 1, m2->animationPlays = 4;
  m1->rotationVector[0] = 0.0f, m2->rotationVector[0] = 90.0f;
  m1->lockAtEnd = 0, m2->lockAtEnd = 1, m->lockAtEnd = 5;
  m->BlendValues(m1, m2, 0.5f);
  EXPECT_EQ(m->animationPlays, 2);
  EXPECT_EQ(m->rotationVector[0], 45.0f);
  // Nothing in this test sets the fourth component, and it still has to be 1 after the vector has
  // been blended.
  EXPECT_EQ(m->rotationVector[3], 1.0f);
  EXPECT_EQ(m->lockAtEnd, 5);
  // The casts give the braced list one element type, which a range-for over pointers to different
  // classes needs.
  for (CFEntityClass* c : {(CFEntityClass*)a, (CFEntityClass*)b, (CFEntityClass*)out, (CFEntityClass*)m1,
                           (CFEntityClass*)m2, (CFEntityClass*)m})
    c->Release();
}

TEST_F(EntityClassTest, AHitChargerRecordReadsEveryFieldOfItsChainInBothForms) {
  const qftools::WsEntityClassRow& row = Row("Hit Charger");
  const Values values = DistinctValues(row);
  const std::vector<std::string> fields = qftools::WsEntityClassFields(row);
  // Gives a field's place in the chain counted from 1, the numbering that the expected values
  // below are built on. The parents' fields count too, so adding one to a parent shifts the
  // numbers of those after it without breaking the test.
  auto k = [&](const char* name) { return (int)(std::find(fields.begin(), fields.end(), name) - fields.begin()) + 1; };
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WorldScript script;
    qftools::WriteEntityClassRecord(script, row, values);
    // The word after the record is a sentinel: a class that reads too much swallows it, and one
    // that reads too little leaves something else in front of it.
    Reader reader(script.Word("next"), binary);
    auto* c = static_cast<CECHitCharger*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    EXPECT_EQ(reader.Next(), "next") << "the record is read to its end";
    // The array counts from 0 and the record's field names from 1, so index 2 belongs to
    // movableObject3.
    EXPECT_EQ(c->movableObjects[2].nodeCrc, WordOf(k("movableObject3"), 0));
    EXPECT_EQ(c->moveableObjectGroup.nodeCrc, WordOf(k("moveableObjectGroup"), 0));
    EXPECT_EQ(c->distance, k("distance") + 0.5f);
    EXPECT_EQ(c->activatedEffectOffset, k("activatedEffectOffset") + 0.5f) << "a single float";
    // Component i of a vector holds the field's number plus i plus 0.5, so a field numbered 10 has
    // 12.5 at index 2. The fourth component is not taken from the record and reads 1.
    EXPECT_EQ(c->maxPowerEffectOffset[2], k("maxPowerEffectOffset") + 2.5f);
    EXPECT_EQ(c->maxPowerEffectOffset[3], 1.0f);
    EXPECT_EQ(c->holdWhenAtMax, (char)k("holdWhenAtMax"));
    // An attribute takes two words from the record. Index 1 picks the second one, so swapping the
    // two would show here.
    EXPECT_EQ(c->chargedSfx.attributeCRC, WordOf(k("chargedSfx"), 1));
    c->Release();
  }
}
