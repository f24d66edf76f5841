// Name CRCs: every name of the system is identified by a CRC-32 of its text (polynomial 0x04C11DB7,
// most significant bit first, initial value from the caller, no final XOR).
#pragma once

extern unsigned int bCRCtable[256];

/// Fills the lookup table; called once before any CRC is taken.
void bInitCRCTable();
/// The CRC of size bytes continued from accum; size 0 returns accum.
unsigned int bkCRC32(const unsigned char* data, int size, unsigned int accum);
/// The CRC of a zero-terminated text (case kept) continued from accum.
unsigned int bkStringCRC(const char* data, unsigned int accum);
/// The CRC of a text with A to Z lower-cased (no other byte changes) continued from accum.
unsigned int bkStringLwrCRC(const char* data, unsigned int accum);
