// Entity classes of the tests' own: a class with two values and a layout CRC, and a class that logs
// its resource and data calls; the fixture builds the tables from them.
#pragma once
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"
#include "world_support.h"

namespace worldtest {

constexpr int kValuesClassId = 1;
constexpr int kLoggingClassId = 2;
constexpr int kDerivedClassId = 55;  // the game's classes hold every id: a test of them clears these first
constexpr int kRenderStatesClassId = 352;
constexpr unsigned int kValuesLayout = 0x00C0FFEE;

inline std::vector<std::string>& ClassLog() {
  static std::vector<std::string> log;
  return log;
}

/// Values: a float and an int (defaults 45.0 and 3); counts its InitEntityClass calls; Parse
/// reports a problem when the int is negative.
class CIECTestValues : public CFEntityClass {
 public:
  CIECTestValues() {
    classIdent = "TestValues";
    classCrc = bkStringLwrCRC(classIdent, 0);
    classContentsCrc = kValuesLayout;
    classEnum = kValuesClassId;
    classFlags.global = 1;
    InitEntityClass();
    inits = 0;
  }
  int Parse(CFWorldFileParser* p) override {
    fov = p->fGetNextFloat();
    count = p->fGetNextInt();
    return count < 0;
  }
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CIECTestValues(); }
  void InitEntityClass() override {
    fov = 45.0f;
    count = 3;
    ++inits;
  }
  void CopyEntityClass(CFEntityClass* src) override {
    fov = static_cast<CIECTestValues*>(src)->fov;
    count = static_cast<CIECTestValues*>(src)->count;
  }
  float fov;
  int count;
  int inits;
};

class CIECTestLogging : public CFEntityClass {
 public:
  CIECTestLogging() {
    classIdent = "TestLogging";
    classCrc = bkStringLwrCRC(classIdent, 0);
    classEnum = kLoggingClassId;
    classFlags.global = 1;
  }
  ~CIECTestLogging() override { ClassLog().push_back("destroy"); }
  void UnregisterResourceClients() override {
    ClassLog().push_back("unregister");
    CFEntityClass::UnregisterResourceClients();
  }
  void FreeData() override { ClassLog().push_back("free"); }
};

/// A class that derives from the values class.
class CIECTestDerived : public CIECTestValues {
 public:
  CIECTestDerived() {
    classIdent = "TestDerived";
    classCrc = bkStringLwrCRC(classIdent, 0);
    classEnum = kDerivedClassId;
  }
  int HasParentClass(EFEntityClassId id) const override { return id == kValuesClassId; }
};

/// A render-state block class.
class CIECTestRenderStates : public CECBaseRenderStateBlock {
 public:
  CIECTestRenderStates() {
    classIdent = "TestRenderStates";
    classCrc = bkStringLwrCRC(classIdent, 0);
    classEnum = kRenderStatesClassId;
    classFlags.global = 1;
  }
};

inline CFEntityClass* EntityClassFactory_TestValues() { return new ("File", 0, 0x1001) CIECTestValues(); }
inline CFEntityClass* EntityClassFactory_TestLogging() { return new ("File", 0, 0x1001) CIECTestLogging(); }
inline CFEntityClass* EntityClassFactory_TestDerived() { return new ("File", 0, 0x1001) CIECTestDerived(); }
inline CFEntityClass* EntityClassFactory_TestRenderStates() { return new ("File", 0, 0x1001) CIECTestRenderStates(); }

/// A fresh heap and entity-class tables built from the test classes.
class EntityClassTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    ClassLog().clear();
    frClearEntityClassDescriptors();
    frAddEntityClassDescriptor(kValuesClassId, "TestValues", EntityClassFactory_TestValues);
    frAddEntityClassDescriptor(kLoggingClassId, "TestLogging", EntityClassFactory_TestLogging);
    frAddEntityClassDescriptor(kDerivedClassId, "TestDerived", EntityClassFactory_TestDerived);
    frAddEntityClassDescriptor(kRenderStatesClassId, "TestRenderStates", EntityClassFactory_TestRenderStates);
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  }
  void TearDown() override {
    frShutdownEntityClassTables();
    frClearEntityClassDescriptors();
  }
  static CIECTestValues* Shared() { return static_cast<CIECTestValues*>(fGlobalEntityClasses[kValuesClassId]); }
};

}  // namespace worldtest
