// The small lookup tables the LZW encoder and decoder share. They are filled once, on the
// first encode or decode, and only read afterwards.
#pragma once

#include <cstdint>

namespace gif {

extern std::int32_t BitValue[32];       // entry i = 2^i; entry 31 holds the bit pattern 0x80000000
extern std::int32_t BitMask[33];        // entry i = 2^i - 1; entry 32 has all bits set
extern std::int32_t InterlaceStep[5];   // row step of passes 0..3; 0 marks that no pass follows
extern std::int32_t InterlaceStart[5];  // first row of passes 0..3
extern bool TablesReady;

// Fills the tables; does nothing after the first call.
void InitGifTables();

}  // namespace gif
