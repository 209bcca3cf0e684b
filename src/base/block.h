#pragma once
// A memory block of equal-length entries numbered from 1 (the index buffer, the help
// file image): copying entries in and out, opening and closing gaps, sorting in place.
// A write or move that would reach outside the block raises run-time error 9 ("Subscript
// out of range") and changes nothing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

// Entry `entry` of `length` bytes; bytes beyond the end of the block read as NUL.
std::string BLOCKGET(std::span<const std::uint8_t> block, int entry, int length);

// Copies the text into entry `entry`, whose length is the text's length.
void BLOCKPUT(std::span<std::uint8_t> block, int entry, std::string_view text);

// Copies the text into the block from the 1-based byte position.
void BLOCKSTORE(std::span<std::uint8_t> block, int position, std::string_view text);

// Entries entry+1..count move down one place; entry `count` keeps its old bytes.
void BLOCKDELETE(std::span<std::uint8_t> block, int entry, int length, int count);

// Entries entry..count-1 move up one place (count is the count after the insertion);
// entry `entry` keeps its old bytes until the caller overwrites it.
void BLOCKINSERT(std::span<std::uint8_t> block, int entry, int length, int count);

// Sorts entries 1..count in place, ascending by bytes first_col..last_col (1-based) of
// each entry compared as signed bytes. The order of equal keys is that of the program's
// stored index files, so the algorithm is fixed. Key columns outside 1..length, or
// last_col before first_col, raise run-time error 5 ("Illegal function call").
void SORTRECS(std::span<std::uint8_t> block, int length, int first_col, int last_col, int count);

}  // namespace base
