// Resource clients and the resource handler: registering before and after the package loads,
// loading and unloading with it, sharing with reference counts, dependencies through the link pool,
// spoofing, any-package clients moving between packages, callbacks, look-ups and a mode's clients.
#include "feCore/CFEnvironmentVars.h"
#include "packageFixture.h"

namespace {

using namespace pakfix;

// The CRC table is built at run time, so the name CRC is taken when first needed.
#define kTable bkStringCRC("table", 0)

// Follows resource clients as their packages come and go. The fixture supplies three small
// packages, Load and Unload change a package's priority for mode A and run frames until its state
// follows, and the tests then look at the clients, their reference counts and the handler's
// totals. Callbacks go through Record, which adds a line to the log held here; JoinedCalls turns
// the log into one string, so a single comparison checks both the calls and their order. The log
// and the deletion count are static, so SetUp empties them for each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
// Puts a space between entries only, so an empty log gives an empty string.
std::string JoinedCalls() {
  std::string s;
  for (const std::string& c : Calls()) s += (s.empty() ? "" : " ") + c;
  return s;
}
// Indexed by the reason's numeric value, so the order here has to match the enum.
const char* const kReason[] = {"loaded", "unloaded", "req-loaded", "req-unloaded"};
// The context is the tag a test gave its callback. With a tag "actor" and a requirement whose name
// CRC is 7, the entry reads "actor:req-loaded(7)".
void Record(EFResourceClientReason reason, CFResourceClient*, CFResourceClient* other, void* context) {
  std::string s = std::string((const char*)context) + ":" + kReason[reason];
  if (other) s += "(" + std::to_string(other->nameCRC) + ")";
  Calls().push_back(s);
}

/// A string-table client that counts its deletions.
class CountedClient : public CFResource {
 public:
  CountedClient(unsigned int package, unsigned int name) : CFResource(package, name, EFRESCLIENT_STRINGTABLE) {}
  // Counts when an object really goes, which a Release that leaves other references does not
  // cause.
  ~CountedClient() override { ++deleted; }
  static int deleted;
};
int CountedClient::deleted = 0;

// The client comes back unregistered, with one reference that the caller must give back. The
// default name is evaluated at each call, not at start-up.
CFResource* NewTable(unsigned int package, unsigned int name = kTable) {
  return new ("File", 0, 0x100D) CFResource(package, name, EFRESCLIENT_STRINGTABLE);
}

class ClientTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    Calls().clear();
    CountedClient::deleted = 0;
    // The tests find a table of the same name in each of the three, so only the package id tells
    // whose data a client has got.
    for (const char* n : {"world", "sector", "other"}) PutPackage(n, TablePackage(n));
  }
  CFPackage* Load(const char* name, EFPackagePriority priority = EFPACKAGEPRIORITY_NEEDED) {
    CFPackage* p = handler->SetPackagePriority(name, priority, modeA, 0);
    // Loading takes frames. A negative result means the state was never reached, which is reported
    // without leaving the function, since it must still return p.
    EXPECT_GE(FramesUntil([p] { return p->state == EFPACKAGESTATE_LOADED; }), 0) << name;
    return p;
  }
  void Unload(const char* name) {
    CFPackage* p = handler->SetPackagePriority(name, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
    // Waits for the package to be gone, so the clients have been told by the time this returns.
    EXPECT_GE(FramesUntil([p] { return p->state == EFPACKAGESTATE_NOTLOADED; }), 0) << name;
  }
};

TEST_F(ClientTest, AClientRegisteredAfterItsPackageLoadedIsLoadedAtOnceAndCallsBackAtOnce) {
  CFPackage* world = Load("world");
  // The package is in memory already, so no frame has to run before the client has its data.
  CFResource* c = static_cast<CFResource*>(feResourceHandler->RegisterClient(NewTable(world->crc), modeA, 0));
  EXPECT_TRUE(c->clientFlags.inMemory);
  ASSERT_NE(c->resourcePtr, nullptr);
  EXPECT_EQ(c->resourcePtr->type, EBRESTYPE_STRINGTABLE);
  EXPECT_EQ(feResourceHandler->resourceClientsLoaded[EFRESCLIENT_STRINGTABLE], 1);
  // With a null record the client supplies one and returns it, which is the only way to name this
  // callback for removal.
  _TFResourceClientCallback* cb = c->AddCallback(nullptr, Record, (void*)"c");
  EXPECT_EQ(JoinedCalls(), "c:loaded");
  // With true, the callback hears "unloaded" as it is removed, although the client stays loaded.
  c->RemoveCallback(cb, true);
  EXPECT_EQ(JoinedCalls(), "c:loaded c:unloaded");
  // The last reference, so the client also leaves the handler's count.
  c->Release();
  EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_STRINGTABLE], 0);
}

TEST_F(ClientTest, AClientRegisteredBeforeLoadsAndUnloadsWithItsPackage) {
  // Makes the package known without loading it. Without such a record Missing would answer 1, as
  // the next test shows.
  handler->GetPackageHandle("world");
  CFResourceClient* c = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0);
  _TFResourceClientCallback cb;
  c->AddCallback(&cb, Record, (void*)"c");
  EXPECT_FALSE(c->clientFlags.inMemory);
  EXPECT_EQ(c->Missing(), 0) << "its package has not even been tried";
  // Remembered because a holder of the old handle must be able to tell that the data was loaded
  // again.
  const unsigned int before = c->valid.handle;
  Load("world");
  EXPECT_TRUE(c->clientFlags.inMemory);
  EXPECT_NE(c->valid.handle, before) << "a load takes a fresh validation handle";
  Unload("world");
  EXPECT_FALSE(c->clientFlags.inMemory);
  EXPECT_EQ(JoinedCalls(), "c:loaded c:unloaded");
  // The record is a local variable and must leave the list before the test ends. False removes it
  // without a last call.
  c->RemoveCallback(&cb, false);
  c->Release();
}

TEST_F(ClientTest, MissingTellsAnAbsentResourceFromOneNotLoadedYet) {
  CFResourceClient* absent = feResourceHandler->RegisterClient(NewTable(Lwr("world"), Lwr("nothere")), modeA, 0);
  CFResourceClient* inMissing = feResourceHandler->RegisterClient(NewTable(Lwr("nowhere")), modeA, 0);
  EXPECT_EQ(absent->Missing(), 1) << "no record of its package at all";
  handler->GetPackageHandle("world");
  // This package was never put in place by SetUp, so the search for it will fail. No frame has run
  // yet, so both clients still count as not tried.
  handler->SetPackagePriority("nowhere", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  EXPECT_EQ(absent->Missing(), 0);
  EXPECT_EQ(inMissing->Missing(), 0);
  // The frames run for this load also let the search for the other package come to its end.
  Load("world");
  EXPECT_EQ(absent->Missing(), 1) << "its package is loaded and it is not";
  EXPECT_EQ(inMissing->Missing(), 1) << "its package was not found";
  absent->Release();
  inMissing->Release();
}

TEST_F(ClientTest, EqualShareableClientsAreSharedWithAReferenceCount) {
  // The last argument allows sharing. A client is shared when another one equal to it is
  // registered with sharing allowed too.
  CFResourceClient* first = feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CountedClient(Lwr("world"), kTable), nullptr, 1);
  // The object passed in may be deleted in favour of the existing one, so a caller must go on with
  // the returned pointer.
  CFResourceClient* second = feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CountedClient(Lwr("world"), kTable), nullptr, 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(CountedClient::deleted, 1) << "the second object was deleted";
  CFResourceClient* unshared = feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CountedClient(Lwr("world"), kTable), nullptr, 0);
  CFResourceClient* otherPackage = feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CountedClient(Lwr("other"), kTable), nullptr, 1);
  EXPECT_NE(unshared, first);
  EXPECT_NE(otherPackage, first);
  // The shared client counts once, beside the unshared one and the one from the other package.
  EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_STRINGTABLE], 3);
  EXPECT_EQ(first->Release(), 1);
  EXPECT_EQ(first->Release(), 0);
  unshared->Release();
  otherPackage->Release();
  // The duplicate deleted at once, and the three clients released here.
  EXPECT_EQ(CountedClient::deleted, 4);
  // A high-water mark: it stays at 3 after all of them have gone.
  EXPECT_EQ(feResourceHandler->resourceClientsMax[EFRESCLIENT_STRINGTABLE], 3);
}

TEST_F(ClientTest, ASpoofingClientLoadsOnlyWhileBothPackagesAreLoaded) {
  // The data is to come from "world", while the client's presence is also tied to "sector".
  CFResourceClient* c = fRegisterResourceClientEx(NewTable(0), modeA, Lwr("world"), Lwr("sector"),
                                                  EFDEPLOYLOCATION_SPOOF, 0);
  EXPECT_EQ(c->packageCRC, Lwr("world"));
  EXPECT_EQ(c->spoofedPackageCRC, Lwr("sector"));
  Load("world");
  EXPECT_FALSE(c->clientFlags.inMemory) << "the sector is not loaded";
  Load("sector");
  EXPECT_TRUE(c->clientFlags.inMemory);
  // The lowest bit is set on both sides, so it takes no part in the comparison.
  EXPECT_EQ(static_cast<CFResource*>(c)->resourcePtr->packageId.word | 1u, qftools::PackageID("world") | 1u)
      << "the data is the world's";
  Unload("sector");
  EXPECT_FALSE(c->clientFlags.inMemory) << "it goes with the sector";
  Load("sector");
  EXPECT_TRUE(c->clientFlags.inMemory);
  // Moved to another sector that is loaded: it stays loaded; to one that is not: it unloads.
  Load("other");
  c->SetSpoofedPackageCRC(Lwr("other"));
  EXPECT_TRUE(c->clientFlags.inMemory);
  // The package that holds the data is still loaded; the missing sector alone is enough to unload
  // the client.
  c->SetSpoofedPackageCRC(Lwr("elsewhere"));
  EXPECT_FALSE(c->clientFlags.inMemory);
  c->SetSpoofedPackageCRC(0);
  EXPECT_TRUE(c->clientFlags.inMemory) << "no spoofing: it loads from its own package";
  // With the spoofing gone, the client is found under its own package and no spoofed one.
  EXPECT_EQ(feResourceHandler->FindResourceClientEx(kTable, EFRESCLIENT_STRINGTABLE, modeA, Lwr("world"), 0,
                                                    EFDEPLOYLOCATION_WORLD, 0, 1),
            c);
  c->Release();
}

TEST_F(ClientTest, AnAnyPackageClientTakesTheFirstLoadedPackageAndMovesWhenItGoes) {
  // Both packages are loaded before the client is registered, so the choice depends on the order
  // in which the priority lists are searched.
  CFPackage* sector = Load("sector", EFPACKAGEPRIORITY_LOW);
  CFPackage* world = Load("world", EFPACKAGEPRIORITY_HIGH);
  // Package 0 with this deploy location makes a client that accepts any package.
  CFResourceClient* c = fRegisterResourceClientEx(NewTable(0), modeA, 0, 0, EFDEPLOYLOCATION_DONT, 0);
  EXPECT_TRUE(c->clientFlags.anyPackage);
  EXPECT_EQ(c->packageCRC, sector->crc) << "lists from LOW upwards";
  // The data is found again in "world", so the client stays in memory under another package.
  Unload("sector");
  EXPECT_TRUE(c->clientFlags.inMemory);
  EXPECT_EQ(c->packageCRC, world->crc);
  Unload("world");
  EXPECT_FALSE(c->clientFlags.inMemory);
  // The client does not keep the name of its last package. Back at the any-package value, it can
  // take "other" below.
  EXPECT_EQ(c->packageCRC, FRESOURCE_ANYPACKAGE);
  Load("other");
  EXPECT_TRUE(c->clientFlags.inMemory);
  EXPECT_EQ(fRegisterResourceClientEx(c, modeA, 0, 0, EFDEPLOYLOCATION_WORLD, 0), c) << "registered already";
  CFResourceClient* invalid = NewTable(0);
  // The client comes back untouched and unregistered, so its only reference is still the test's to
  // release.
  EXPECT_EQ(fRegisterResourceClientEx(invalid, modeA, 0, 0, EFDEPLOYLOCATION_INVALID, 0), invalid);
  EXPECT_FALSE(invalid->clientFlags.registered);
  invalid->Release();
  c->Release();
}

TEST_F(ClientTest, AClientMovedToAnotherPackageReloadsFromIt) {
  Load("world");
  Load("other");
  CFResource* c = static_cast<CFResource*>(feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0));
  ASSERT_TRUE(c->clientFlags.inMemory);
  // Both packages are loaded, so the move is complete on return: the client is in memory
  // throughout the checks, but with the other package's table.
  c->SetPackageName("other");
  EXPECT_TRUE(c->clientFlags.inMemory);
  EXPECT_EQ(c->resourcePtr->packageId.word | 1u, qftools::PackageID("other") | 1u);
  c->SetPackageName("sector");
  EXPECT_FALSE(c->clientFlags.inMemory) << "not loaded yet";
  c->Release();
}

TEST_F(ClientTest, DependentsHearOfTheirRequirementsAndHoldThem) {
  CFResourceClient* actor = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0);
  // The typed pointer is kept because the test follows this object to its deletion.
  CountedClient* anims = new ("File", 0, 0x100D) CountedClient(Lwr("sector"), kTable);
  feResourceHandler->RegisterClient(anims, modeA, 0);
  actor->AddCallback(nullptr, Record, (void*)"actor");
  ASSERT_EQ(feResourceHandler->CreateDependency(actor, anims), 1);
  EXPECT_EQ(actor->noofRequirements, 1);
  // The dependency holds a reference of its own beside the test's.
  EXPECT_EQ(anims->refCount, 2);
  // The dependent loads first, so its own "loaded" comes before the news of its requirement.
  Load("world");
  Load("sector");
  EXPECT_EQ(actor->requirementsLoaded, 1);
  Unload("sector");
  EXPECT_EQ(actor->requirementsLoaded, 0);
  // Both clients have the same name, but the number in brackets is that of the requirement.
  std::string reqs = std::to_string(kTable);
  EXPECT_EQ(JoinedCalls(), "actor:loaded actor:req-loaded(" + reqs + ") actor:req-unloaded(" + reqs + ")");
  EXPECT_EQ(anims->Release(), 1) << "the dependent still holds it";
  EXPECT_EQ(CountedClient::deleted, 0);
  // Gives back the last reference, so anims must not be used after this.
  feResourceHandler->BreakDependency(actor, anims);
  EXPECT_EQ(CountedClient::deleted, 1);
  EXPECT_EQ(actor->requirements, nullptr);
  // The record was made by the client and its address was not kept, so it is taken from the head
  // of the list.
  _TFResourceClientCallback* cb = actor->callbackList;
  actor->RemoveCallback(cb, true);
  actor->Release();
}

TEST_F(ClientTest, ADependencyWithTheLinkPoolExhaustedIsRefusedWithALogLine) {
  // Must exist before the handler is made: the handler takes the size of its link pool from this
  // variable.
  feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
  feEnvVars->SetNumericVar("resourcelinks", 2, 1);
  CFResourceHandler* full = new ("File", 0, 0x100D) CFResourceHandler();
  CFResourceHandler* saved = feResourceHandler;
  // Anything that looks up the global handler during the test has to meet the small one, so the
  // old one is put aside and restored before the small one is deleted.
  feResourceHandler = full;
  EXPECT_EQ(full->noofResourceLinks, 2);
  CFResourceClient* a = full->RegisterClient(NewTable(1, 1), nullptr, 0);
  CFResourceClient* b = full->RegisterClient(NewTable(1, 2), nullptr, 0);
  CFResourceClient* c = full->RegisterClient(NewTable(1, 3), nullptr, 0);
  // A single dependency uses up both links, so the next one finds the pool empty.
  EXPECT_EQ(full->CreateDependency(a, b), 1);
  std::string log = LogOf([&] { EXPECT_EQ(full->CreateDependency(a, c), 0); });
  EXPECT_NE(log.find("CFResourceHandler::CreateDependency: *** WARNING: all 2 resource links are in use"),
            std::string::npos)
      << log;
  // A refusal must leave both sides as they were: no requirement is counted, and no reference is
  // taken on c.
  EXPECT_EQ(a->noofRequirements, 1);
  EXPECT_EQ(c->refCount, 1) << "nothing was taken";
  EXPECT_EQ(c->dependents, nullptr);
  feResourceHandler->BreakDependency(a, b);
  EXPECT_EQ(full->CreateDependency(a, c), 1) << "links come back";
  a->Release();  // breaks its dependency on c
  EXPECT_EQ(c->refCount, 1);
  b->Release();
  c->Release();
  feResourceHandler = saved;
  delete full;
  feEnvVars->Free();
  delete feEnvVars;
  feEnvVars = nullptr;
}

TEST_F(ClientTest, CallbacksOnANamedResourceShareOneModelessClient) {
  // No client is passed, only a package, a name and a type. The handler finds or makes the client,
  // and the second call, with the same three, gets the first one's.
  _TFResourceClientCallback* one =
      feResourceHandler->AddCallback(nullptr, Record, (void*)"one", Lwr("world"), kTable, EFRESCLIENT_STRINGTABLE);
  _TFResourceClientCallback* two =
      feResourceHandler->AddCallback(nullptr, Record, (void*)"two", Lwr("world"), kTable, EFRESCLIENT_STRINGTABLE);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->clientPtr, two->clientPtr);
  CFResourceClient* shared = one->clientPtr;
  EXPECT_EQ(shared->refCount, 2);
  EXPECT_EQ(shared->mode, nullptr);
  EXPECT_TRUE(shared->clientFlags.basicResource);
  Load("world");
  EXPECT_EQ(JoinedCalls(), "two:loaded one:loaded") << "the newest callback first";
  // Each removal gives back one of the two references, so the client goes with the second.
  feResourceHandler->RemoveCallback(one, true);
  feResourceHandler->RemoveCallback(two, true);
  EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_STRINGTABLE], 0) << "the last removal released it";
  // Nothing in the package is called 77, yet the client counts as loaded because the package is.
  _TFResourceClientCallback* custom =
      feResourceHandler->AddCallback(nullptr, Record, (void*)"custom", Lwr("world"), 77, EFRESCLIENT_CUSTOM);
  EXPECT_FALSE(custom->clientPtr->clientFlags.basicResource);
  EXPECT_TRUE(custom->clientPtr->clientFlags.inMemory) << "a custom client has no data to find";
  feResourceHandler->RemoveCallback(custom, true);
}

TEST_F(ClientTest, LoadLastClientsLoadAfterTheOthersOfThePackage) {
  CFResourceClient* late = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0);
  // Set after registering but before the package loads, which is when it matters.
  late->clientFlags.loadLast = 1;
  CFResourceClient* early = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0);
  late->AddCallback(nullptr, Record, (void*)"late");
  early->AddCallback(nullptr, Record, (void*)"early");
  Load("world");
  EXPECT_EQ(JoinedCalls(), "early:loaded late:loaded");
  // Removing with true adds further entries to the log, which is why it is cleared afterwards.
  for (CFResourceClient* c : {late, early}) c->RemoveCallback(c->callbackList, true);
  Calls().clear();
  late->Release();
  early->Release();
}

TEST_F(ClientTest, AModeFindsAndRemovesItsOwnClients) {
  CFResourceClient* mine = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeA, 0);
  CFResourceClient* data = feResourceHandler->RegisterClient(
      new ("File", 0, 0x100D) CFResource(Lwr("world"), kTable, EFRESCLIENT_DATA), modeA, 0);
  CFResourceClient* theirs = feResourceHandler->RegisterClient(NewTable(Lwr("world")), modeB, 0);
  // Package 0 here matches any package. The mode looks only among its own clients, so the one with
  // the same name in mode B is not returned.
  EXPECT_EQ(modeA->FindResourceClient(kTable, 0, EFRESCLIENT_STRINGTABLE), mine);
  EXPECT_EQ(modeA->FindResourceClient(kTable, Lwr("other"), FMODE_RESCLIENT_ALL), nullptr);
  EXPECT_EQ(modeB->FindResourceClient(kTable, Lwr("world"), FMODE_RESCLIENT_ALL), theirs);
  // A second reference, so the test can still examine the client after the mode has dropped it.
  mine->AddRef();
  modeA->RemoveAllResourceClients(EFRESCLIENT_STRINGTABLE, 0);
  EXPECT_FALSE(mine->clientFlags.registered) << "unregistered, not released";
  EXPECT_EQ(mine->mode, nullptr);
  EXPECT_TRUE(data->clientFlags.registered);
  // The 1 asks for a release as well, so data must not be used after this. The first client is no
  // longer in the mode and is not touched.
  modeA->RemoveAllResourceClients(FMODE_RESCLIENT_ALL, 1);
  EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_DATA], 0) << "released";
  // Two releases for two references: the one it was created with and the one added above.
  mine->Release();
  mine->Release();
  theirs->Release();
}

}  // namespace
