// The pointer field of a memory image. The disc's formats are images of the console's 32-bit memory:
// a pointer field is 32 bits wide whatever the host. Every object of the system lives at an address
// below 4 GB (the engine heap and the executable are placed there), so a field holds the address
// itself and converts to and from T* freely; records copy by assignment or memcpy as on the console.
#pragma once
#include <assert.h>
#include <stdint.h>

template <typename T>
struct TBPtr32 {
  uint32_t addr;

  TBPtr32() = default;
  TBPtr32(T* p) { set(p); }
  TBPtr32& operator=(T* p) {
    set(p);
    return *this;
  }
  operator T*() const { return (T*)(uintptr_t)addr; }
  T* get() const { return (T*)(uintptr_t)addr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return addr != 0; }

  /// The raw 32-bit value: a file offset before fix-up, an address after.
  uint32_t raw() const { return addr; }
  void setRaw(uint32_t v) { addr = v; }

 private:
  void set(T* p) {
    uintptr_t a = (uintptr_t)p;
    assert(a <= 0xFFFFFFFFu && "an image pointer must hold a 32-bit address");
    addr = (uint32_t)a;
  }
};

template <>
struct TBPtr32<void> {
  uint32_t addr;
  TBPtr32() = default;
  TBPtr32(void* p) {
    assert((uintptr_t)p <= 0xFFFFFFFFu && "an image pointer must hold a 32-bit address");
    addr = (uint32_t)(uintptr_t)p;
  }
  operator void*() const { return (void*)(uintptr_t)addr; }
  void* get() const { return (void*)(uintptr_t)addr; }
  explicit operator bool() const { return addr != 0; }
  uint32_t raw() const { return addr; }
  void setRaw(uint32_t v) { addr = v; }
};

static_assert(sizeof(TBPtr32<int>) == 4, "image pointers are 32 bits");
