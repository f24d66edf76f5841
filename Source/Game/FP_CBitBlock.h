// A bit field over a byte buffer (its own or one handed in). Bit n lives in byte n / 8 at bit n mod 8
// counted from the least significant bit; the count of set bits is kept up to date.
#pragma once

class FP_CBitBlock {
 public:
  FP_CBitBlock() : m_numBits(0), m_numBytes(0), m_data(nullptr), m_numBitsSet(0), m_dynamic(false) {}
  ~FP_CBitBlock();
  /// Sizes the block for numBits bits over the buffer (a new one when null) and clears its bytes.
  void Init(unsigned int numBits, unsigned char* buffer);
  /// 0 or 1; 0 beyond the last bit.
  int GetBit(unsigned int n) const;
  /// Non-zero when set (the masked byte); 0 beyond the last bit.
  int IsBitSet(unsigned int n) const;
  void SetBit(unsigned int n);
  void ClearBit(unsigned int n);
  void SetBits(unsigned int start, unsigned int count);
  void ClearBits(unsigned int start, unsigned int count);
  /// 1 when every bit from first to last (inclusive) is set, also when first > last.
  int AreBitsSet(unsigned int first, unsigned int last) const;
  /// Recounts the set bits after the bytes were written directly.
  void DataChanged();
  /// 1 when the first numBits bits of both blocks agree.
  int Equals(const FP_CBitBlock* other, unsigned int numBits) const;
  /// Copies the bytes into a block of the same byte size; otherwise nothing.
  void CopyToOtherBitfield(FP_CBitBlock* other) const;

  unsigned int m_numBits;
  unsigned int m_numBytes;
  unsigned char* m_data;
  unsigned int m_numBitsSet;
  bool m_dynamic;

 private:
  void FreeData();
};
