// The per-language string tables and their packages.
#include "CStringTableManager.h"

#include <string.h>
#include "CGameMode_ResidentData.h"
#include "CGlobalData.h"
#include "UtilText.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"

// The arguments in brackets go to an overloaded operator new, so the type and its constructor call
// must follow the macro directly, as in STRINGTABLE_NEW CStringTableData().
#define STRINGTABLE_NEW new ("File", 0, 0x1001)

namespace {
// The constructor finds a table's CRC by adding its id to the first enumerator, so the names must
// form one unbroken run: 475 - 442 + 1 = 34. Only the length is tested here; the run, EStringTable
// and kLocalTablePackages must also share one order.
static_assert(ESTRINGCRC_STRINGTABLE_QUILLSAVETEXT - ESTRINGCRC_STRINGTABLE_DIESELDREAMING + 1 == ESTRINGTABLES_NOOF,
              "one CRC-named string per local table");
// The per-language package holding each local table, indexed by EStringTable; the tables' names are
// the CRC-named strings from ESTRINGCRC_STRINGTABLE_DIESELDREAMING on.
const char* const kLocalTablePackages[ESTRINGTABLES_NOOF] = {
    "localstrings_dieseldreaming", "localstrings_glimmerback",   "localstrings_giantbunlet",
    "localstrings_alaskanbelly",   "localstrings_rocketrodeo",   "localstrings_giantnimbrel",
    "localstrings_chumpsaway",     "localstrings_rooftop",       "localstrings_hypnotichighway",
    "localstrings_skibsday",       "localstrings_level1",        "localstrings_level2",
    "localstrings_level3",         "localstrings_level4",        "localstrings_level5",
    "localstrings_level6",         "localstrings_level7",        "localstrings_level8",
    "localstrings_level9",         "localstrings_transworld1",   "localstrings_transworld2",
    "localstrings_transworld3",    "localstrings_transworld4",   "localstrings_transworld5",
    "localstrings_transworld6",    "localstrings_transworld7",   "localstrings_transworld8",
    "localstrings_errormessages",  "localstrings_credits",       "localstrings_minigame",
    "localstrings_resident",       "localstrings_revcontroller", "localstrings_quillband",
    "localstrings_savetext",
};
}  // namespace

// The position is the language id, so the blank entries have to stay: without the two before
// "dk\\" it would move from 9 to 7. Each folder name carries its own trailing backslash.
const char* const CStringTableManager::ms_aszLanguageFolders[BLANGUAGEID_NOOF] = {
    "uk\\", "f\\", "d\\", "e\\", "it\\", "nl\\", "sw\\", "", "", "dk\\", "us\\", "jp\\",
    "",     "",    "kr\\", "",  "",    "",    "",    "", "", "",    "",
};

// --- Local table resources ---

CLocalStringTableResource::CLocalStringTableResource(unsigned int pakNameCRC, const char* resourceName)
    : CFStringTableResource(pakNameCRC, resourceName) {
  // The base constructor has finished by now, so the nameCRC that the redirect looks up can be
  // read. A resource made while there is no manager is not listed and keeps the package it was
  // given.
  if (g_globalData.m_pxStringTableManager) g_globalData.m_pxStringTableManager->RegisterStringTableResource(this);
}

CLocalStringTableResource::CLocalStringTableResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFStringTableResource(pakNameCRC, resourceCRC) {
  if (g_globalData.m_pxStringTableManager) g_globalData.m_pxStringTableManager->RegisterStringTableResource(this);
}

CLocalStringTableResource::~CLocalStringTableResource() {
  // The list holds plain pointers to resources, so the entry must go before the object does;
  // otherwise later walks of the list would read a destroyed resource. This body runs before the
  // base destructor, so the base part is still intact here.
  if (g_globalData.m_pxStringTableManager) g_globalData.m_pxStringTableManager->UnRegisterStringTableResource(this);
}

// --- The manager ---

CStringTableManager::CStringTableManager() {
  // The table names are lower case, so their CRCs are also the lower-case CRCs the resource handler
  // names resources by.
  for (int i = 0; i < ESTRINGTABLES_NOOF; ++i)
    m_aStringTableCRCs[i] = g_globalData.m_xStringCRCs[ESTRINGCRC_STRINGTABLE_DIESELDREAMING + i];
}

CStringTableManager::~CStringTableManager() { ShutDown(); }

// Only the list entries are deleted; the resources they point to belong to others. Package
// priorities are not touched either.
void CStringTableManager::ShutDown() { m_xStringTableList.Clear(1); }

// The cast folds both range checks into one: an id of -1 becomes a huge unsigned number and gives
// null, as 34 does.
const char* CStringTableManager::PackageNameOf(EStringTable id) {
  return (unsigned)id < ESTRINGTABLES_NOOF ? kLocalTablePackages[id] : nullptr;
}

// The index of the match is the id. "level1_stringtable" is string 452, and 452 - 442 = 10, which
// is ESTRINGTABLE_LEVEL1 and the slot of "localstrings_level1". The not-found value lies one past
// the end of the tables, so test for it before indexing.
EStringTable CStringTableManager::FindStringTableIDFromCRC(unsigned int crc) const {
  if (!crc) return ESTRINGTABLES_NOOF;
  for (int i = 0; i < ESTRINGTABLES_NOOF; ++i)
    if (m_aStringTableCRCs[i] == crc) return (EStringTable)i;
  return ESTRINGTABLES_NOOF;
}

void CStringTableManager::RegisterStringTableResource(CLocalStringTableResource* res) {
  if (!res) return;
  CStringTableData* entry = STRINGTABLE_NEW CStringTableData();
  // Without an entry the resource is not redirected, and AreStringTablesLoaded won't wait for it.
  if (!entry) {
    bkPrintf("CStringTableManager: no memory for a string table entry\n");
    return;
  }
  entry->m_pxStringTableResource = res;
  // The entry is listed even if the redirect then finds no local table. Its package name stays
  // empty, so ProcessStringTableList skips it, yet AreStringTablesLoaded still waits for its
  // resource.
  m_xStringTableList.AddEntry(entry, 1);
  RedirectStringTableResource(entry);
}

void CStringTableManager::RedirectStringTableResource(CStringTableData* entry) {
  if (!entry || !entry->m_pxStringTableResource) return;
  const EStringTable id = FindStringTableIDFromCRC(entry->m_pxStringTableResource->nameCRC);
  if (id == ESTRINGTABLES_NOOF) return;
  // A filled name is what marks the entry as having a package to request. The longest,
  // "localstrings_hypnotichighway", has 28 characters and fits the 64-byte buffer.
  StringCopy(entry->m_szPackageName, sizeof entry->m_szPackageName, kLocalTablePackages[id]);
  entry->m_pxStringTableResource->SetPackageName(entry->m_szPackageName);
}

void CStringTableManager::ProcessStringTableList() {
  if (!fePackageHandler) return;
  const int n = m_xStringTableList.GetNumEntries();
  Util_CListEntry* e = m_xStringTableList.GetFirst();
  for (int i = 0; i < n && e; ++i, e = e->m_next) {
    CStringTableData* entry = static_cast<CStringTableData*>(e);
    if (!entry->m_pxStringTableResource) break;
    if (entry->m_boProcessed || !entry->m_szPackageName[0]) continue;
    CFPackage* package =
        fePackageHandler->SetPackagePriority(entry->m_szPackageName, EFPACKAGEPRIORITY_NEEDED, nullptr, 0);
    // The entry stays unprocessed when no package comes back, so the next call asks again.
    if (!package) continue;
    package->flags.perLanguage = 1;
    package->flags.temporary = 1;
    // Set only once the package is in hand, so that later calls don't repeat the request for this
    // entry.
    entry->m_boProcessed = 1;
    // Leaving out the first letter lets the test match both "transworld" and "Transworld". If
    // several such packages are handled, m_pxTransStringPak ends up pointing to the last one.
    if (strstr(entry->m_szPackageName, "ransworld")) {
      package->SetReservedBlockGroup(bkStringCRC("TransWorldText", 0));
      if (g_globalData.m_pxResidentData) g_globalData.m_pxResidentData->m_pxTransStringPak = package;
    }
    // This uses the same lower-case CRC that UnRegisterStringTableResource computes from the name,
    // which is how it recognises other users of the package.
    entry->m_pxStringTableResource->SetPackageCRC(bkStringLwrCRC(entry->m_szPackageName, 0));
  }
}

// Works in two passes: the first drops the resource's entries and remembers their package name,
// the second looks for another resource in that package. The package is released only if the
// second pass finds none.
void CStringTableManager::UnRegisterStringTableResource(CLocalStringTableResource* res) {
  if (!res) return;
  // A copy is needed because the entry that holds the name is destroyed before the name is used.
  char packageName[STRINGTABLE_PACKAGE_NAME_LENGTH] = {};
  for (Util_CListEntry* e = m_xStringTableList.GetFirst(); e && e != &m_xStringTableList.m_head;) {
    CStringTableData* entry = static_cast<CStringTableData*>(e);
    // Step on before Destroy, since the entry's own link can't be relied on afterwards.
    e = e->m_next;
    if (entry->m_pxStringTableResource != res) continue;
    if (entry->m_szPackageName[0]) StringCopy(packageName, sizeof packageName, entry->m_szPackageName);
    entry->Destroy();
  }
  // No name means that the resource was not a local table's or was never listed, so there is no
  // package to release.
  if (!packageName[0] || !fePackageHandler) return;
  const unsigned int crc = bkStringLwrCRC(packageName, 0);
  for (Util_CListEntry* e = m_xStringTableList.GetFirst(); e && e != &m_xStringTableList.m_head; e = e->m_next) {
    const CStringTableData* entry = static_cast<const CStringTableData*>(e);
    if (entry->m_pxStringTableResource && entry->m_pxStringTableResource->packageCRC == crc) return;
  }
  CFPackage* package = fePackageHandler->GetPackageHandleByCRC(crc);
  if (package) fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 1);
}

// Entries whose package has not been requested yet count as not loaded, so waiting on this without
// calling ProcessStringTableList may never end.
int CStringTableManager::AreStringTablesLoaded() {
  for (Util_CListEntry* e = m_xStringTableList.GetFirst(); e && e != &m_xStringTableList.m_head; e = e->m_next) {
    const CStringTableData* entry = static_cast<const CStringTableData*>(e);
    if (entry->m_pxStringTableResource && !entry->m_pxStringTableResource->clientFlags.inMemory) return 0;
  }
  return 1;
}
