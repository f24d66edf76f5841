// The table of powers shared by the exponential homers: row r (0..19) holds (c / 1000) raised to
// (r + 1) / 10 at column c (0..1000), so time steps are rounded to tenths from 0.05 up to 2.05.
#pragma once

#define POW_TABLE_ROWS 20
#define POW_TABLE_COLUMNS 1001

extern float g_powLookUpTables[POW_TABLE_ROWS][POW_TABLE_COLUMNS];

/// Fills the table; called once during game start-up, before any homer is updated.
void InitPowLookUpTables();
/// x raised to dt: from the table for steps below 2.05 (the base clamped to 0..1, so a factor out of
/// range cannot index outside it), else computed in full.
float HomerPow(float x, float dt);
