// The class-factory registry and the reference counts of the classes it creates.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFFlyAroundCamera.h"
#include "feCore/CFPivotCamera.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFController.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFFactoryClass.h"
#include "frRuntime/CFMode_World.h"
#include "qftest.h"

namespace {

// Bumped by the destructor of Counted, so a test can tell that an object is gone without touching
// freed memory. It adds up within one test, and SetUp puts it back to 0.
int gDeleted = 0;
// Which factory ran last: 1 for MakeFirst, 2 for MakeSecond, 0 when neither has run since SetUp.
int gMadeBy = 0;

class Counted : public CFFactoryClass {
 public:
  explicit Counted(const char* name) : CFFactoryClass(name) {}
  ~Counted() override { ++gDeleted; }
};

// The object starts with one reference, which belongs to whoever called feCreateClass and is
// dropped with Release.
CFFactoryClass* MakeFirst() {
  gMadeBy = 1;
  return new ("File", 0, 0x100D) Counted("First");
}
CFFactoryClass* MakeSecond() {
  gMadeBy = 2;
  return new ("File", 0, 0x100D) Counted("Second");
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    // The table is global, so names left by an earlier test would still be found. Setting the
    // count to 0 is enough to empty it.
    noofRegisteredClasses = 0;
    gDeleted = gMadeBy = 0;
  }
  void TearDown() override { noofRegisteredClasses = 0; }
};

TEST_F(Registry, RegisteringANameAgainReplacesItsFactoryAndKeepsTheFirstName) {
  feRegisterClass("CFController", MakeFirst);
  feRegisterClass("CFCONTROLLER", MakeSecond);
  ASSERT_EQ(noofRegisteredClasses, 1);
  // The spelling of the first call stays while its factory is replaced. className below is
  // "Second" because it comes from the object's constructor, not from the table.
  EXPECT_STREQ(registeredClasses[0].name, "CFController");
  CFFactoryClass* made = feCreateClass("cfcontroller");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(gMadeBy, 2);
  EXPECT_STREQ(made->className, "Second");
  made->Release();
}

TEST_F(Registry, EveryNameIsFoundWhateverTheOrderOfRegistration) {
  // Names sorted by descending CRC, so every registration lands at the front of the table.
  static std::vector<std::string> names;  // the registry keeps the name pointers
  // The vector is static, so a repeated run in the same process would otherwise start with the 40
  // old names.
  names.clear();
  for (int i = 0; i < 40; ++i) names.push_back("Class" + std::to_string(i));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return bkStringLwrCRC(a.c_str(), 0) > bkStringLwrCRC(b.c_str(), 0);
  });
  // Register only once the vector is full and sorted: growing or sorting it moves the strings, and
  // pointers from c_str() taken earlier could dangle.
  for (const std::string& n : names) feRegisterClass(n.c_str(), MakeFirst);
  ASSERT_EQ(noofRegisteredClasses, 40);
  // Strictly less also rules out two entries with the same CRC.
  for (int i = 1; i < noofRegisteredClasses; ++i)
    EXPECT_LT(registeredClasses[i - 1].nameCrc, registeredClasses[i].nameCrc) << "sorted, unsigned";
  for (const std::string& n : names) {
    std::string upper = n;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    CFFactoryClass* made = feCreateClass(upper.c_str());
    EXPECT_NE(made, nullptr) << n;
    if (made) made->Release();
  }
  // The loop above made Class0 to Class39, so this is the first name that was not registered.
  EXPECT_EQ(feCreateClass("Class40"), nullptr);
  EXPECT_EQ(feCreateClass(0u), nullptr);
}

TEST_F(Registry, AnEmptyRegistryCreatesNothing) {
  EXPECT_EQ(feCreateClass("CFCamera"), nullptr);
  EXPECT_EQ(gMadeBy, 0);
}

TEST_F(Registry, SortingComparesCrcsUnsigned) {
  // As a signed 32-bit value 0x80000000 is negative and would sort before 1; compared unsigned it
  // comes after.
  const TFRegisteredClass low = {"low", 0x00000001u, nullptr}, high = {"high", 0x80000000u, nullptr};
  EXPECT_EQ(SortRegisteredClasses(&low, &high), -1);
  EXPECT_EQ(SortRegisteredClasses(&high, &low), 1);
  EXPECT_EQ(SortRegisteredClasses(&low, &low), 0);
}

TEST_F(Registry, TheNineEngineClassesAreRegistered) {
  feRegisterEngineClasses();
  EXPECT_EQ(noofRegisteredClasses, 9);
  struct Case {
    const char* name;
    bool (*isRightClass)(CFFactoryClass*);
  } cases[] = {
      {"CFCamera",
       [](CFFactoryClass* o) {
         // dynamic_cast also accepts a class derived from the one named, so the className check in
         // the loop below is needed to pin down the exact class.
         CFCamera* c = dynamic_cast<CFCamera*>(o);
         return c && c->cameraFlags.allFlags == 0xE0000000u;
       }},
      {"CFFlyAroundCamera", [](CFFactoryClass* o) { return dynamic_cast<CFFlyAroundCamera*>(o) != nullptr; }},
      {"CFPivotCamera", [](CFFactoryClass* o) { return dynamic_cast<CFPivotCamera*>(o) != nullptr; }},
      {"CFController", [](CFFactoryClass* o) { return dynamic_cast<CFController*>(o) != nullptr; }},
      {"CFMode_World", [](CFFactoryClass* o) { return dynamic_cast<CFMode_World*>(o) != nullptr; }},
      {"CFDisplayContext", [](CFFactoryClass* o) { return dynamic_cast<CFDisplayContext*>(o) != nullptr; }},
      {"CFCameraContext", [](CFFactoryClass* o) { return dynamic_cast<CFCameraContext*>(o) != nullptr; }},
      {"CFLightingContext", [](CFFactoryClass* o) { return dynamic_cast<CFLightingContext*>(o) != nullptr; }},
      {"CFSoundContext", [](CFFactoryClass* o) { return dynamic_cast<CFSoundContext*>(o) != nullptr; }},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    CFFactoryClass* made = feCreateClass(c.name);
    // End the capture before any ASSERT can leave the loop body, since gtest allows only one
    // stderr capture at a time. The text itself is dropped.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_TRUE(c.isRightClass(made)) << c.name;
    EXPECT_STREQ(made->className, c.name);
    EXPECT_EQ(made->classNameCrc, bkStringLwrCRC(c.name, 0));
    EXPECT_EQ(made->fRefCount, 1);
    // Release returns the references left, so 0 means the object is deleted and must not be used
    // again.
    EXPECT_EQ(made->Release(), 0);
  }
}

TEST_F(Registry, TheGameReplacesAnEngineClassByName) {
  feRegisterEngineClasses();
  feRegisterClass("CFCameraContext", MakeSecond);
  EXPECT_EQ(noofRegisteredClasses, 9);
  CFFactoryClass* made = feCreateClass("CFCameraContext");
  EXPECT_EQ(gMadeBy, 2);
  made->Release();
}

TEST_F(Registry, The257thDistinctNameIsRefusedWithALogLine) {
  // Static because the registry keeps pointers to these names. The extra row holds the name that
  // no longer fits.
  static char names[FE_MAX_REGISTERED_CLASSES + 1][16];
  for (int i = 0; i < FE_MAX_REGISTERED_CLASSES; ++i) {
    snprintf(names[i], sizeof names[i], "Name%d", i);
    ASSERT_EQ(feRegisterClass(names[i], MakeFirst), 1) << i;
  }
  snprintf(names[FE_MAX_REGISTERED_CLASSES], sizeof names[0], "OneTooMany");
  testing::internal::CaptureStderr();
  EXPECT_EQ(feRegisterClass(names[FE_MAX_REGISTERED_CLASSES], MakeFirst), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("OneTooMany"), std::string::npos) << log;
  EXPECT_EQ(noofRegisteredClasses, FE_MAX_REGISTERED_CLASSES);
  EXPECT_EQ(feCreateClass("OneTooMany"), nullptr);
  // Matches "Name7" regardless of case, so the entry is reused and no free slot is needed.
  EXPECT_EQ(feRegisterClass("name7", MakeSecond), 1) << "a full table still replaces a known name";
  CFFactoryClass* made = feCreateClass("Name7");
  EXPECT_EQ(gMadeBy, 2);
  made->Release();
}

TEST_F(Registry, ReleaseDeletesAtTheLastReference) {
  CFFactoryClass* one = new ("File", 0, 0x100D) Counted("One");
  EXPECT_EQ(one->fRefCount, 1);
  EXPECT_EQ(one->Release(), 0);
  EXPECT_EQ(gDeleted, 1);

  CFFactoryClass* two = new ("File", 0, 0x100D) Counted("Two");
  two->AddRef();
  EXPECT_EQ(two->Release(), 1);
  EXPECT_EQ(gDeleted, 1) << "still alive with one reference";
  // Reading the object is still valid here, as the reference from new remains after AddRef and one
  // Release.
  EXPECT_EQ(two->fRefCount, 1);
  EXPECT_EQ(two->Release(), 0);
  EXPECT_EQ(gDeleted, 2);
}

}  // namespace
