// The game's per-language string tables: the manager knows the local tables by the CRCs of their
// names and redirects every local table resource to the package that holds its table, marking those
// packages per-language so that they load from the current language's folder. It also keeps the table
// of language folders.
#pragma once
#include "Util_CList.h"
#include "bKernel/bTypes.h"
#include "feCore/CFStringTableResource.h"

enum EStringTable {
  ESTRINGTABLE_DIESELDREAMING = 0,
  ESTRINGTABLE_GLIMMERBACK,
  ESTRINGTABLE_GIANTBUNLET,
  ESTRINGTABLE_ALASKANBELLY,
  ESTRINGTABLE_ROCKETRODEO,
  ESTRINGTABLE_GIANTNIMBREL,
  ESTRINGTABLE_CHUMPSAWAY,
  ESTRINGTABLE_ROOFTOP,
  ESTRINGTABLE_HYPNOTICHIGHWAY,
  ESTRINGTABLE_SKIBSDAY,
  ESTRINGTABLE_LEVEL1,
  ESTRINGTABLE_TRANSWORLD1 = ESTRINGTABLE_LEVEL1 + 9,
  ESTRINGTABLE_ERRORMESSAGES = ESTRINGTABLE_TRANSWORLD1 + 8,
  ESTRINGTABLE_CREDITS,
  ESTRINGTABLE_MINIGAME,
  ESTRINGTABLE_RESIDENT,
  ESTRINGTABLE_REVCONTROLLER,
  ESTRINGTABLE_QUILLBAND,
  ESTRINGTABLE_SAVETEXT,
  ESTRINGTABLES_NOOF,
};
static_assert(ESTRINGTABLES_NOOF == 34, "34 local string tables");

#define STRINGTABLE_PACKAGE_NAME_LENGTH 64

class CLocalStringTableResource;

class CStringTableData : public Util_CListEntry {
 public:
  CLocalStringTableResource* m_pxStringTableResource = nullptr;
  char m_szPackageName[STRINGTABLE_PACKAGE_NAME_LENGTH] = {};
  int m_boProcessed = 0;
};

/// A string table that lives in a per-language package: it tells the manager when it is made and
/// when it goes, whenever the manager exists.
class CLocalStringTableResource : public CFStringTableResource {
 public:
  CLocalStringTableResource(unsigned int pakNameCRC, const char* resourceName);
  CLocalStringTableResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CLocalStringTableResource() override;
};

class CStringTableManager {
 public:
  CStringTableManager();
  ~CStringTableManager();
  /// Empties the list, deleting its entries.
  void ShutDown();

  /// A new entry (not processed) for a non-null resource, then its redirect.
  void RegisterStringTableResource(CLocalStringTableResource* res);
  /// Removes the resource's entries; the package goes when no other entry's resource uses it.
  void UnRegisterStringTableResource(CLocalStringTableResource* res);
  /// Asks for the packages of the entries not yet processed (called while levels load).
  void ProcessStringTableList();
  /// ESTRINGTABLES_NOOF for 0 or a CRC that is not a local table's, else the table's id.
  EStringTable FindStringTableIDFromCRC(unsigned int crc) const;
  /// 1 when every registered resource is in memory or none is registered.
  int AreStringTablesLoaded();
  /// A local table's resource takes its table's package name; any other resource is left alone.
  void RedirectStringTableResource(CStringTableData* entry);

  /// The package of a local table (null for ESTRINGTABLES_NOOF).
  static const char* PackageNameOf(EStringTable id);

  unsigned int m_aStringTableCRCs[ESTRINGTABLES_NOOF];
  Util_CList m_xStringTableList;

  static const char* const ms_aszLanguageFolders[BLANGUAGEID_NOOF];
};
