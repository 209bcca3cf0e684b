#pragma once
// Blanking a rectangle of the screen, with an optional page indicator.

namespace toolkit {

// Blanks rows top..bottom, columns left..right in the attribute and moves the text
// cursor to (top, left). With indicator_row nonzero, also writes "PG n of m" on that
// row ending in column 79, in the same attribute.
void CLRAREA(int top, int left, int bottom, int right, int indicator_row, int page_no,
             int page_count, int attr);

}  // namespace toolkit
