// Data arrays: creation in one heap block, the stable merge sorts and the in-place quicksort.
#include <pthread.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "mathsTestUtil.h"
#include "qftest.h"

#if defined(__SANITIZE_ADDRESS__)
// Exercises array creation, the merge sorts and the partition sort, with a heap started and shut
// down around each test. Each element carries the index of its input position in its context, so
// after a sort the context tells where the element came from. SortedStably uses that to check the
// order of equal values, while SortedAndPaired only checks that value and context travelled
// together, as the partition sort is not held to an order among ties. The merge sort tests take
// their arrays from the heap; the partition tests sort plain vectors.
#define MATHSTEST_RAW __attribute__((no_sanitize("address")))
#else
#define MATHSTEST_RAW
#endif

// Block headers are poisoned under AddressSanitizer; read the tag flags uninstrumented.
MATHSTEST_RAW static unsigned int BlockFlags(void* data) { return GetBlockHeader(data)->flags; }

class DataArray : public ::testing::Test {
 protected:
  // The heap must hold 4097 elements plus their scratch area, yet be too small for the 1 << 26
  // elements that the failure test asks for.
  void SetUp() override { qftest::StartHeap(4u * 1024u * 1024u); }
  // A failed ASSERT leaves the test before its bkHeapFree, so blocks may still be allocated when
  // this runs.
  void TearDown() override { bShutdownHeap(); }
};

// The array must have been created with room for at least keys.size() elements; nothing here
// checks maxElements.
static void Fill(TBDataArray* data, const std::vector<float>& keys) {
  for (size_t i = 0; i < keys.size(); i++) {
    data->array[i].value = keys[i];
    data->array[i].context.i = (int)i;
  }
  // Creation leaves the count at 0, so the filled elements do not count as content until this is
  // set.
  data->noofElements = (int)keys.size();
}

// Sorted by value, equal values in their original (context) order.
static ::testing::AssertionResult SortedStably(const TBDataElement* e, int n) {
  // Starting at 1 lets n of 0 or 1 pass without reading an element.
  for (int i = 1; i < n; i++) {
    if (e[i - 1].value > e[i].value) return ::testing::AssertionFailure() << "out of order at " << i;
    // Comparing neighbours is enough: in a sorted array equal values are adjacent, so rising
    // contexts along the run prove the whole run is in input order.
    if (e[i - 1].value == e[i].value && e[i - 1].context.i > e[i].context.i)
      return ::testing::AssertionFailure() << "equal keys reordered at " << i;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DataArray, CreateMakesOneBlockWithAlignedElements) {
  TBDataArray* data = bmDataArrayCreate(10, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ((uintptr_t)data->array % 64, 0u);
  // Together with the alignment check, these bounds place the array at the first 64-byte boundary
  // at or after the header: the gap is 0 to 63 bytes.
  EXPECT_GE((u8*)data->array, (u8*)(data + 1));
  EXPECT_LT((u8*)data->array, (u8*)(data + 1) + 64);
  EXPECT_EQ(data->tempArray, data->array + 10);
  EXPECT_EQ(data->maxElements, 10);
  EXPECT_EQ(data->noofElements, 0);
  EXPECT_EQ(data->flags, 0);
  EXPECT_EQ(BlockFlags(data), 0x2007u);
  // Compared with GE because the heap may round the block up; the minimum is header, gap and 20
  // elements.
  EXPECT_GE(bkHeapBlockSize(data), (unsigned)((u8*)(data->tempArray + 10) - (u8*)data));
  data->tempArray[9].value = 1.0f;  // the whole scratch area is inside the block
  // Header, elements and scratch area share one block, so one free releases them all.
  bkHeapFree(data);

  TBDataArrayWide* wide = bmDataArrayCreateWide(7, BDATAARRAY_NOTEMP);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ((uintptr_t)wide->array % 64, 0u);
  EXPECT_EQ(wide->tempArray, nullptr);
  EXPECT_EQ(wide->flags, BDATAARRAY_NOTEMP);
  // Writes the last of the 7 elements, to show that the block reaches that far without a scratch
  // area.
  wide->array[6].priority = 3;
  bkHeapFree(wide);
}

TEST_F(DataArray, CreateReturnsNullWhenTheHeapCannotGiveTheBlock) {
  // An element holds a 4-byte value and a context, so this asks for several hundred megabytes from
  // a 4 MB heap.
  EXPECT_EQ(bmDataArrayCreate(1 << 26, 0), nullptr);
  // The byte size does not fit in 32 bits here; a wrapped size must not pass for a small request.
  EXPECT_EQ(bmDataArrayCreateWide(0x7FFFFFFF, 0), nullptr);
  EXPECT_EQ(bmDataArrayCreate(-1, 0), nullptr);
}

TEST_F(DataArray, MergeSortExchangesThePointersAfterAnOddNumberOfPasses) {
  struct {
    int n;
    // Run lengths double with each pass: 5 elements take widths 1, 2 and 4, three passes, so the
    // result ends in the other buffer. 9 elements take four passes and end where they began; 0 and
    // 1 take none.
    bool exchanged;
  } const cases[] = {{5, true}, {9, false}, {2, true}, {4, false}, {1, false}, {0, false}};
  for (const auto& c : cases) {
    TBDataArray* data = bmDataArrayCreate(16, 0);
    // Kept from before the sort, because data->array may point to the scratch half afterwards.
    TBDataElement* const array = data->array;
    std::vector<float> keys;
    for (int i = 0; i < c.n; i++) keys.push_back((float)((i * 7) % 5));
    Fill(data, keys);
    bDataArraySortMerge(data);
    EXPECT_EQ(data->array == array, !c.exchanged) << c.n;
    // The scratch half starts at the capacity, 16, not at the number of elements in use.
    EXPECT_EQ(data->tempArray, c.exchanged ? array : array + 16) << c.n;
    EXPECT_TRUE(SortedStably(data->array, c.n)) << c.n;
    bkHeapFree(data);
  }
}

TEST_F(DataArray, MergeSortMatchesStableSortOnRandomKeys) {
  TestRandom rng(61);
  // The sizes need 2, 5, 6, 7, 10 and 13 passes, so both final buffers occur; 4097 leaves a single
  // element over after 4096.
  for (int n : {3, 17, 64, 100, 1000, 4097}) {
    TBDataArray* data = bmDataArrayCreate(n, 0);
    std::vector<float> keys;
    for (int i = 0; i < n; i++) keys.push_back((float)(int)rng.Next(-20, 20));  // many equal keys
    Fill(data, keys);
    std::vector<std::pair<float, int>> expected;
    for (int i = 0; i < n; i++) expected.push_back({keys[i], i});
    // Looks at the key alone, so the order among ties comes from stable_sort itself.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
    bDataArraySortMerge(data);
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(data->array[i].value, expected[i].first) << n << " " << i;
      ASSERT_EQ(data->array[i].context.i, expected[i].second) << n << " " << i;
    }
    bkHeapFree(data);
  }
}

TEST_F(DataArray, WideMergeSortOrdersByPriorityThenValue) {
  TBDataArrayWide* data = bmDataArrayCreateWide(8, 0);
  const struct {
    int priority;
    float value;
  } input[] = {{1, 0.5f}, {0, 2.0f}, {-1, 9.0f}, {0, -1.0f}, {1, 0.5f}, {-1, 3.0f}, {0, 2.0f}};
  const int n = 7;
  for (int i = 0; i < n; i++) {
    data->array[i].priority = input[i].priority;
    data->array[i].value = input[i].value;
    data->array[i].context.i = i;
    // Offset by 100 so that a context2 that was not moved, or was mixed up with context, shows.
    data->array[i].context2.ui = 100u + (unsigned)i;
  }
  data->noofElements = n;
  bDataArraySortMerge(data);
  const int order[] = {5, 2, 3, 1, 6, 0, 4};  // -1 (3, 9), 0 (-1, 2, 2), 1 (0.5, 0.5), ties in input order
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(data->array[i].context.i, order[i]) << i;
    EXPECT_EQ(data->array[i].context2.ui, 100u + (unsigned)order[i]) << i;
    EXPECT_EQ(data->array[i].priority, input[order[i]].priority);
    EXPECT_EQ(data->array[i].value, input[order[i]].value);
  }
  bkHeapFree(data);
}

TEST_F(DataArray, MergeSortWithoutScratchAreaStillSortsStably) {
  TBDataArray* data = bmDataArrayCreate(50, BDATAARRAY_NOTEMP);
  std::vector<float> keys;
  // Gives the seven keys 0, 6, 5, 4, 3, 2, 1 over and over, so each one occurs at least seven
  // times.
  for (int i = 0; i < 50; i++) keys.push_back((float)((i * 13) % 7));
  Fill(data, keys);
  bDataArraySortMerge(data);
  // Whatever working space the sort uses, the array must still say afterwards that it has none of
  // its own.
  EXPECT_EQ(data->tempArray, nullptr);
  EXPECT_TRUE(SortedStably(data->array, 50));
  bkHeapFree(data);
}

// Sorted by value with every context still paired with its value.
static ::testing::AssertionResult SortedAndPaired(const TBDataElement* e, int n, const std::vector<float>& keys) {
  // Marks the contexts already met: n different values within 0..n-1 mean that no element was lost
  // or doubled.
  std::vector<bool> seen(keys.size(), false);
  for (int i = 0; i < n; i++) {
    if (i > 0 && e[i - 1].value > e[i].value) return ::testing::AssertionFailure() << "out of order at " << i;
    const int c = e[i].context.i;
    // The range tests come first because c indexes both seen and keys.
    if (c < 0 || c >= n || seen[c] || keys[c] != e[i].value)
      return ::testing::AssertionFailure() << "context " << c << " lost its value at " << i;
    seen[c] = true;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DataArray, PartitionSortsAnyInputKeepingPairs) {
  TestRandom rng(67);
  for (int round = 0; round < 200; round++) {
    const int n = 1 + (int)rng.Next(0, 300);
    const float spread = round % 3 == 0 ? 3.0f : 1000.0f;  // with and without many duplicates
    std::vector<float> keys;
    for (int i = 0; i < n; i++) keys.push_back((float)(int)rng.Next(-spread, spread));
    std::vector<TBDataElement> e(n);
    for (int i = 0; i < n; i++) e[i].value = keys[i], e[i].context.i = i;
    // The second pointer is the last element itself, not one past it; for n = 1 both pointers are
    // the same.
    bDataArrayPartition(&e[0], &e[n - 1], e[0].value);
    ASSERT_TRUE(SortedAndPaired(e.data(), n, keys)) << round;
  }
}

TEST_F(DataArray, PartitionOfEqualValuesMovesNothing) {
  std::vector<TBDataElement> e(40);
  for (int i = 0; i < 40; i++) e[i].value = 2.5f, e[i].context.i = i;
  bDataArrayPartition(&e[0], &e[39], 2.5f);
  // SortedAndPaired would accept equal values in any order, so each context is compared with its
  // own position.
  for (int i = 0; i < 40; i++) EXPECT_EQ(e[i].context.i, i);
}

TEST_F(DataArray, PartitionWithAPivotOutsideTheValuesStaysInBounds) {
  // Elements around the range hold sentinels that the scans must not pass.
  for (float pivot : {-1000.0f, 1000.0f, 4.5f}) {
    std::vector<TBDataElement> e(12);
    std::vector<float> keys;
    for (int i = 0; i < 10; i++) keys.push_back((float)((i * 3) % 10));
    // With pivot 1000 no value in the range is larger, so a scan without a bound would only stop
    // at e[11]; with pivot -1000 the same holds for e[0] on the other side.
    e[0].value = -5000.0f, e[11].value = 5000.0f;
    // Contexts count from e[1], because SortedAndPaired is handed &e[1] as its element 0.
    for (int i = 0; i < 10; i++) e[i + 1].value = keys[i], e[i + 1].context.i = i;
    bDataArrayPartition(&e[1], &e[10], pivot);
    EXPECT_TRUE(SortedAndPaired(&e[1], 10, keys)) << pivot;
    EXPECT_EQ(e[0].value, -5000.0f);
    EXPECT_EQ(e[11].value, 5000.0f);
  }
}

// An ordered range splits off one element per partition: recursing on both sides would go as deep as
// the range is long. The sort runs on a thread with a small stack to show that it does not.
struct OrderedSortJob {
  // Not owned: the vector lives on the test's stack, which must outlast the thread.
  std::vector<TBDataElement>* elements;
};

static void* SortOnSmallStack(void* arg) {
  auto* e = ((OrderedSortJob*)arg)->elements;
  bDataArrayPartition(&(*e)[0], &e->back(), (*e)[0].value);
  return nullptr;
}

TEST_F(DataArray, PartitionOfLargeOrderedInputsStaysShallow) {
  const int n = 20000;  // a recursion per element would need well over the thread's 256 KB
  for (int pattern = 0; pattern < 3; pattern++) {
    std::vector<TBDataElement> e(n);
    std::vector<float> keys(n);
    for (int i = 0; i < n; i++) {
      // Rising, falling, and rising to 10000 then falling to 1.
      keys[i] = pattern == 0 ? (float)i : pattern == 1 ? (float)(n - i) : (float)(i < n / 2 ? i : n - i);
      e[i].value = keys[i];
      e[i].context.i = i;
    }
    OrderedSortJob job = {&e};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Spread over 20000 nested calls, 256 KB would leave about 13 bytes for each.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, SortOnSmallStack, &job), 0);
    // The join must come before the check reads e, and before job and e go out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(SortedAndPaired(e.data(), n, keys)) << pattern;
  }
}
