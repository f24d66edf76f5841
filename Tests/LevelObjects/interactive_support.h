// The interactive-object tests' fixture: the hazard fixture's level with action lists whose one entry
// counts its runs, and objects of each interactive kind made on their own entity classes.
#pragma once
#include "LevelObjects/CPropInteractiveObject.h"
#include "frRuntime/FunctionAction.h"
#include "hazard_support.h"

namespace interactivetest {

using namespace hazardtest;

/// An action-list entry that counts its runs in the test's counter.
class CountingEntry : public CFActionListEntry {
 public:
  explicit CountingEntry(int* counter) : count(counter) {
    static TFSimpleActionRegistryEntry registry = {
        [](CFFunctionActionParms* block) { ++*static_cast<CountingEntry*>(block)->count; }, 0x1234u, nullptr, "Count"};
    simpleAction = &registry;
    repeatCount = repeatsRemaining = 1;
  }
  int* count;
};

class InteractiveTest : public HazardTest {
 protected:
  /// A one-entry list counting into counter; the entity class that holds it frees it.
  static CFActionListEntry* Counting(int* counter) { return new ("File", 0, 0x1001) CountingEntry(counter); }
  /// A fixed-up object of kind T on class EC, settings by the caller.
  template <class T, class EC, class Setup>
  Scripted<T>* Object(const char* name, Setup setup) {
    Scripted<T>* o = Make<Scripted<T>, EC>(name, true);
    setup(Class<EC>(o));
    FixUp(o);
    return o;
  }
};

}  // namespace interactivetest
