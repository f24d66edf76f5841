// Entity classes: the typed attribute values a world node of a given kind carries. Each kind has one
// shared, default-valued instance in a table indexed by its class id, found by the lower-case CRC of
// its name through an open hash; a world script shares that instance, takes a private copy with its own
// values, or redefines the shared values. Instances are reference counted.
#pragma once

class CFMode_World;
class CFWorldFileParser;

/// The class ids: the NULL class, the generated kinds 1 to 377 (the ids of the generated classes are
/// written by ecgen from the entity-class schema), the falling leaves' second id, the count and an
/// invalid marker.
enum EFEntityClassId {
  EFENTITYCLASSID_NULL = 0,
#include "qexpEntityClassIds.inc"
  EFENTITYCLASSID_AUTUMN_LEAVES = 378,
  EFENTITYCLASSID_NOOF = 379,
  EFENTITYCLASSID_INVALID = 380,
};

/// Flag masks of TFEntityClassFlags (flag n is 0x80000000 >> n).
#define FENTITYCLASSFLAG_GLOBAL 0x80000000u
#define FENTITYCLASSFLAG_ALWAYSEXPORT 0x40000000u
#define FENTITYCLASSFLAG_HASRESOURCES 0x20000000u
#define FENTITYCLASSFLAG_PARSEWARNINGS 0x10000000u
#define FENTITYCLASSFLAG_REGISTERED 0x08000000u

union TFEntityClassFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int registered : 1;     // resource clients registered
    unsigned int parseWarnings : 1;  // Parse reported a problem
    unsigned int hasResources : 1;
    unsigned int alwaysExport : 1;   // kept by frFreeGlobalEntityClassTable(0)
    unsigned int global : 1;         // a shared instance (0x80000000)
  };
};
static_assert(sizeof(TFEntityClassFlags) == 4, "a flag word is 32 bits");

class CFEntityClass {
 public:
  CFEntityClass();
  virtual ~CFEntityClass();
  /// Reads the class's values from the script; non-zero when it met a problem. The base reads nothing.
  virtual int Parse(CFWorldFileParser* parser);
  /// A new, uninitialised instance of the same class (refCount 1).
  virtual CFEntityClass* ReplicateEntityClass() const;
  virtual void PostLoadFixup(CFMode_World* world, int passNumber);
  /// The base sets registered.
  virtual void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC);
  /// The base clears registered.
  virtual void UnregisterResourceClients();
  /// Non-zero when the class derives from the given class.
  virtual int HasParentClass(EFEntityClassId classId) const;
  /// Every value to its default.
  virtual void InitEntityClass();
  /// Every value from src, an instance of the same class.
  virtual void CopyEntityClass(CFEntityClass* src);
  /// Every value to (1 - t) x a's + t x b's.
  virtual void BlendValues(CFEntityClass* a, CFEntityClass* b, float t);
  /// Frees what the values own.
  virtual void FreeData();

  /// One more reference.
  void AddRef();
  /// One reference less; the last one unregisters (when registered), frees the data and deletes.
  void Release();

  const char* classIdent;
  unsigned int classCrc;
  TFEntityClassFlags classFlags;
  unsigned int classContentsCrc;
  unsigned int runtimeCRC;
  short classEnum;
  unsigned short refCount;
};

/// The runtime's own class: no values.
class CECEntityClassNULL : public CFEntityClass {
 public:
  CECEntityClassNULL();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
};

class CIECEntityClassNULL : public CECEntityClassNULL {
 public:
  CIECEntityClassNULL();
  virtual CFEntityClass* ReplicateInitialisedEntityClass();
};

typedef CFEntityClass* (*TFEntityClassFactory)();
CFEntityClass* EntityClassFactory_NULL();

struct TFEntityClassCRC {
  unsigned int crc;      // 0: a free entry
  unsigned int classId;
};

extern int fNoofEntityClasses;
extern TFEntityClassFactory fGlobalEntityClassFactories[EFENTITYCLASSID_NOOF];
extern TFEntityClassCRC fGlobalEntityClassCRCs[2 * EFENTITYCLASSID_NOOF + 2];
extern CFEntityClass* fGlobalEntityClasses[EFENTITYCLASSID_NOOF];
struct _TBHeapPool;
extern _TBHeapPool* fGlobalECHeapPool;

/// Adds a compiled-in descriptor (its id, its name as scripts write it, its factory) to the set the
/// tables are built from; 0 (logged) for an id out of range, a name whose CRC is 0 or an id that
/// another class holds (the same class added again replaces its entry).
int frAddEntityClassDescriptor(int classId, const char* scriptName, TFEntityClassFactory factory);
/// Adds the descriptors of the engine's default classes (generated with the rest from the class
/// schema): the render-state blocks, the simulation items, bodies and systems, the roller ball.
void frAddEngineEntityClassDescriptors();
/// Drops every descriptor added (the NULL class stays).
void frClearEntityClassDescriptors();
/// Sets the class count (at most EFENTITYCLASSID_NOOF), builds the factory table and the open hash
/// from the descriptors, clears and allocates the shared instances; 0 (logged) when a class cannot
/// be placed.
int frInitEntityClassTables(int noofClasses);
/// Releases every shared instance, frees the pool and empties the tables.
void frShutdownEntityClassTables();

/// The class of that name CRC: a new private instance (makeInstance) or a reference to the shared one;
/// null when no class has the CRC.
CFEntityClass* frGetEntityClass(unsigned int entityClassCRC, int makeInstance);
/// src itself with one more reference when shared, else a new copy; null for null.
CFEntityClass* frReplicateEntityClass(CFEntityClass* src);
/// Returns to their defaults (InitEntityClass) the shared instances to which the parser's script gave
/// new values with kind-2 records and no later script has since; a world calls it as it is freed.
void frRestoreRedefinedEntityClasses(const CFWorldFileParser* parser);
void fInitGlobalEntityClassTable();
void frAllocateGlobalEntityClassTable();
void frFreeGlobalEntityClassTable(int deleteAll);
