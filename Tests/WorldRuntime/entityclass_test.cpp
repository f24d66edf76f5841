// Entity classes: the tables and their open hash, shared and private instances, the entity-class
// record in both forms, reference counting.
#include "entityclass_support.h"

using qftools::EntityClassRecordDesc;
using qftools::WorldScript;
using namespace worldtest;

namespace {

EntityClassRecordDesc Record(const std::string& name, int kind, float fov, int count, unsigned int layout = kValuesLayout) {
  EntityClassRecordDesc d;
  d.name = name;
  d.kind = kind;
  d.runtimeCRC = bkStringCRC("CFWorldNodeTest", 0);
  d.contentsCRC = layout;
  if (kind != 0) d.values.Float(fov).Int(count);
  return d;
}

/// The records written one after the other, then the marker word "next".
WorldScript Records(std::initializer_list<EntityClassRecordDesc> records) {
  WorldScript s;
  for (const EntityClassRecordDesc& r : records) qftools::WriteEntityClassRecord(s, r);
  return s.Word("next");
}

std::string Next(CFWorldFileParser& p) {
  char token[64];
  p.fGetNextToken(token, sizeof token);
  return token;
}

}  // namespace

TEST_F(EntityClassTest, TablesAndTheirHash) {
  EXPECT_EQ(EFENTITYCLASSID_NOOF, 379);
  EXPECT_EQ(EFENTITYCLASSID_INVALID, 380);
  EXPECT_EQ(fNoofEntityClasses, 379);
  const unsigned int slots = 2 * 379;
  // Every class stands at or after its home with no free entry between; the last entry is free.
  int placed = 0;
  for (unsigned int i = 0; i < slots + 2; ++i) {
    const TFEntityClassCRC& e = fGlobalEntityClassCRCs[i];
    if (!e.crc) continue;
    ++placed;
    const unsigned int home = e.crc % slots;
    ASSERT_LE(home, i);
    for (unsigned int j = home; j < i; ++j) EXPECT_NE(fGlobalEntityClassCRCs[j].crc, 0u);
  }
  EXPECT_EQ(placed, 5);
  EXPECT_EQ(fGlobalEntityClassCRCs[slots + 1].crc, 0u);
  // The shared instances exist, the NULL class among them, with global set and alwaysExport clear.
  for (int id : {0, kValuesClassId, kLoggingClassId, kDerivedClassId}) {
    ASSERT_NE(fGlobalEntityClasses[id], nullptr) << id;
    EXPECT_TRUE(fGlobalEntityClasses[id]->classFlags.global);
    EXPECT_FALSE(fGlobalEntityClasses[id]->classFlags.alwaysExport);
    EXPECT_EQ(fGlobalEntityClasses[id]->refCount, 1);
  }
  EXPECT_EQ(fGlobalEntityClasses[5], nullptr);
  EXPECT_STREQ(fGlobalEntityClasses[0]->classIdent, "CECEntityClassNULL");
  // Names match without regard to case.
  for (const char* name : {"CECEntityClassNULL", "cecentityclassnull", "TestValues", "TESTVALUES"}) {
    CFEntityClass* c = frGetEntityClass(bkStringLwrCRC(name, 0), 0);
    EXPECT_NE(c, nullptr) << name;
    if (c) c->Release();
  }
  EXPECT_EQ(frGetEntityClass(bkStringLwrCRC("NoSuchClass", 0), 0), nullptr);
  EXPECT_EQ(frGetEntityClass(0, 0), nullptr);
}

TEST_F(EntityClassTest, ClassesSharingAHomeEntryAreProbedTowardsTheEnd) {
  // Two names whose CRCs share a home entry: the second stands in the next entry and both are found.
  const unsigned int slots = 2 * 379;
  std::vector<std::string> names;
  std::vector<unsigned int> homes(slots, 0);
  std::string a, b;
  for (int i = 0; a.empty(); ++i) {
    std::string n = "Probe" + std::to_string(i);
    const unsigned int home = bkStringLwrCRC(n.c_str(), 0) % slots;
    if (homes[home] && home + 2 < slots && !fGlobalEntityClassCRCs[home].crc && !fGlobalEntityClassCRCs[home + 1].crc) {
      a = names[homes[home] - 1];
      b = n;
    }
    names.push_back(n);
    homes[home] = (unsigned int)names.size();
  }
  frShutdownEntityClassTables();
  ASSERT_TRUE(frAddEntityClassDescriptor(10, a.c_str(), EntityClassFactory_TestValues));
  ASSERT_TRUE(frAddEntityClassDescriptor(11, b.c_str(), EntityClassFactory_TestLogging));
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const unsigned int home = bkStringLwrCRC(a.c_str(), 0) % slots;
  EXPECT_EQ(fGlobalEntityClassCRCs[home].classId, 10u);
  EXPECT_EQ(fGlobalEntityClassCRCs[home + 1].classId, 11u);
  CFEntityClass* second = frGetEntityClass(bkStringLwrCRC(b.c_str(), 0), 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(dynamic_cast<CIECTestLogging*>(second), nullptr);
  second->Release();
}

TEST_F(EntityClassTest, RecordsInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    CIECTestValues* shared = Shared();
    {
      // "<noentclass>" alone: null, one token consumed.
      EntityClassRecordDesc none;
      none.none = true;
      Reader r(Form(Records({none}), binary), binary);
      EXPECT_EQ(r.parser.fGetNextEntityClass(1), nullptr);
      EXPECT_EQ(Next(r.parser), "next");
      EXPECT_EQ(r.parser.parseWarnings, 0);
    }
    {
      // Kind 0 shares: one more reference on the table's instance; releasing it leaves the instance.
      Reader r(Form(Records({Record("testvalues", 0, 0, 0)}), binary), binary);
      CFEntityClass* c = r.parser.fGetNextEntityClass(1);
      EXPECT_EQ(c, shared);
      EXPECT_EQ(shared->refCount, 2);
      EXPECT_EQ(shared->runtimeCRC, bkStringCRC("CFWorldNodeTest", 0));
      EXPECT_EQ(Next(r.parser), "next");
      c->Release();
      EXPECT_EQ(fGlobalEntityClasses[kValuesClassId], shared);
      EXPECT_EQ(shared->refCount, 1);
    }
    {
      // Kind 1 twice: two private instances with their own values; the shared one untouched.
      Reader r(Form(Records({Record("TestValues", 1, 10.0f, 7), Record("TestValues", 1, 20.0f, 8)}), binary), binary);
      auto* a = static_cast<CIECTestValues*>(r.parser.fGetNextEntityClass(1));
      auto* b = static_cast<CIECTestValues*>(r.parser.fGetNextEntityClass(1));
      ASSERT_TRUE(a && b);
      EXPECT_NE(a, b);
      EXPECT_NE(a, shared);
      EXPECT_EQ(a->fov, 10.0f);
      EXPECT_EQ(a->count, 7);
      EXPECT_EQ(b->fov, 20.0f);
      EXPECT_FALSE(a->classFlags.global);
      EXPECT_EQ(a->refCount, 1);
      EXPECT_EQ(shared->fov, 45.0f);
      EXPECT_EQ(Next(r.parser), "next");
      a->Release();
      b->Release();
    }
    {
      // Kind 2 redefines the shared values; a later kind 0 sees them.
      Reader r(Form(Records({Record("TestValues", 2, 60.0f, 9), Record("TestValues", 0, 0, 0)}), binary), binary);
      CFEntityClass* redefined = r.parser.fGetNextEntityClass(1);
      EXPECT_EQ(redefined, shared);
      redefined->Release();
      auto* later = static_cast<CIECTestValues*>(r.parser.fGetNextEntityClass(1));
      EXPECT_EQ(later, shared);
      EXPECT_EQ(later->fov, 60.0f);
      EXPECT_EQ(later->count, 9);
      later->Release();
      EXPECT_EQ(r.parser.parseWarnings, 0);
      shared->InitEntityClass();
    }
  }
}

TEST_F(EntityClassTest, RecordProblemsAreCountedAndReadingGoesOn) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    {
      // An unknown class with token count 3 skips exactly three tokens.
      EntityClassRecordDesc unknown;
      unknown.name = "NoSuchClass";
      unknown.kind = 1;
      unknown.values.Int(1).Str("two").Float(3.0f);
      Reader r(Form(Records({unknown}), binary), binary);
      EXPECT_EQ(r.parser.fGetNextEntityClass(1), nullptr);
      EXPECT_EQ(r.parser.parseWarnings, 1);
      EXPECT_EQ(Next(r.parser), "next");
    }
    {
      // A layout mismatch warns and reads over freshly initialised defaults.
      Reader r(Form(Records({Record("TestValues", 1, 5.0f, 4, 0xBAD)}), binary), binary);
      auto* c = static_cast<CIECTestValues*>(r.parser.fGetNextEntityClass(1));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(r.parser.parseWarnings, 1);
      EXPECT_EQ(c->inits, 1);
      EXPECT_EQ(c->fov, 5.0f);
      EXPECT_FALSE(c->classFlags.parseWarnings);
      c->Release();
    }
    {
      // Parse reporting a problem marks the class; with readValues 0 the values stay unread.
      Reader r(Form(Records({Record("TestValues", 1, 5.0f, -1), Record("TestValues", 1, 6.0f, 2)}), binary), binary);
      CFEntityClass* c = r.parser.fGetNextEntityClass(1);
      EXPECT_TRUE(c->classFlags.parseWarnings);
      c->Release();
      CFEntityClass* unread = r.parser.fGetNextEntityClass(0);
      EXPECT_EQ(static_cast<CIECTestValues*>(unread)->fov, 45.0f);
      EXPECT_EQ(r.parser.fGetNextFloat(), 6.0f);
      unread->Release();
      EXPECT_EQ(r.parser.parseWarnings, 0);
    }
  }
  // A hostile token count ends at the end of the data.
  EntityClassRecordDesc huge;
  huge.name = "NoSuchClass";
  huge.tokenCount = 0x7FFFFFFF;
  Reader r(Form(Records({huge}), true), true);
  EXPECT_EQ(r.parser.fGetNextEntityClass(1), nullptr);
  EXPECT_TRUE(r.parser.fAtEnd());
}

TEST_F(EntityClassTest, TheLastReleaseUnregistersBeforeFreeing) {
  CFEntityClass* c = frGetEntityClass(bkStringLwrCRC("TestLogging", 0), 1);
  ASSERT_NE(c, nullptr);
  c->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_TRUE(c->classFlags.registered);
  c->AddRef();
  c->Release();
  EXPECT_TRUE(ClassLog().empty());
  c->Release();
  EXPECT_EQ(ClassLog(), (std::vector<std::string>{"unregister", "free", "destroy"}));
  // Without registered, no unregistering.
  ClassLog().clear();
  frGetEntityClass(bkStringLwrCRC("TestLogging", 0), 1)->Release();
  EXPECT_EQ(ClassLog(), (std::vector<std::string>{"free", "destroy"}));
}

TEST_F(EntityClassTest, ReplicationSharesSharedInstancesAndCopiesPrivateOnes) {
  EXPECT_EQ(frReplicateEntityClass(nullptr), nullptr);
  CIECTestValues* shared = Shared();
  EXPECT_EQ(frReplicateEntityClass(shared), shared);
  EXPECT_EQ(shared->refCount, 2);
  shared->Release();
  auto* own = static_cast<CIECTestValues*>(frGetEntityClass(bkStringLwrCRC("TestValues", 0), 1));
  own->fov = 12.5f;
  own->count = 42;
  auto* copy = static_cast<CIECTestValues*>(frReplicateEntityClass(own));
  ASSERT_NE(copy, own);
  EXPECT_EQ(copy->fov, 12.5f);
  EXPECT_EQ(copy->count, 42);
  EXPECT_EQ(copy->refCount, 1);
  copy->Release();
  own->Release();
}

TEST_F(EntityClassTest, FreeingTheTableKeepsAlwaysExportUnlessAll) {
  fGlobalEntityClasses[kLoggingClassId]->classFlags.alwaysExport = 1;
  frFreeGlobalEntityClassTable(0);
  EXPECT_EQ(fGlobalEntityClasses[kValuesClassId], nullptr);
  EXPECT_NE(fGlobalEntityClasses[kLoggingClassId], nullptr);
  // A released shared instance is made again when it is asked for.
  CFEntityClass* again = frGetEntityClass(bkStringLwrCRC("TestValues", 0), 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, fGlobalEntityClasses[kValuesClassId]);
  EXPECT_TRUE(again->classFlags.global);
  EXPECT_EQ(again->refCount, 2);
  again->Release();
  ClassLog().clear();
  frFreeGlobalEntityClassTable(1);
  EXPECT_EQ(fGlobalEntityClasses[kLoggingClassId], nullptr);
  EXPECT_EQ(ClassLog(), (std::vector<std::string>{"free", "destroy"}));
}

TEST_F(EntityClassTest, DescriptorsOutOfRangeAreRefused) {
  EXPECT_FALSE(frAddEntityClassDescriptor(0, "Zero", EntityClassFactory_TestValues));
  EXPECT_FALSE(frAddEntityClassDescriptor(EFENTITYCLASSID_NOOF, "TooFar", EntityClassFactory_TestValues));
  EXPECT_FALSE(frAddEntityClassDescriptor(5, "", EntityClassFactory_TestValues));
  EXPECT_FALSE(frInitEntityClassTables(EFENTITYCLASSID_NOOF + 1));
}
