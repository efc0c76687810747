// Text and number helpers used throughout the engine and the game.
//
// All texts are zero-terminated single-byte strings. Case folding touches
// only the ASCII letters A-Z / a-z; every other byte compares exactly, so
// Latin-1 names (0xE9 and friends) are never altered.
//
// Functions that write into a caller's buffer take its capacity in bytes
// (terminator included) and never write past it: a result that does not fit
// is cut at capacity - 1 and still terminated.
#pragma once

#include <cstddef>
#include <cstdint>

// --- characters and case --------------------------------------------------
char CharToUpper(char c);                 // a-z -> A-Z, others unchanged
char CharToLower(char c);                 // A-Z -> a-z, others unchanged
void TextToUpper(char* text);             // in place; null is ignored
void TextToLower(char* text);

// --- comparing and searching ---------------------------------------------
// exact: compare bytes; otherwise ignore ASCII case. Null counts as "".
bool TextEquals(const char* a, const char* b, bool exact);
// Index of the first occurrence of part in text, or -1. An empty part is
// found at 0.
int TextFind(const char* text, const char* part, bool exact);

// --- length, copies, appends ----------------------------------------------
size_t TextLength(const char* text);      // null gives 0
void TextClear(char* text);               // makes it ""
// Copies src into dst (capacity bytes). Returns false when src had to be cut.
bool TextCopy(char* dst, size_t capacity, const char* src);
// Appends src to dst (capacity bytes). Returns false when it had to be cut.
bool TextAppend(char* dst, size_t capacity, const char* src);
// Copies at most n bytes of src into dst and zero-fills the rest of the n
// bytes (a fixed-width field): dst is terminated only when src is shorter.
void TextCopyFixed(char* dst, const char* src, size_t n);

// --- formatting -----------------------------------------------------------
// printf-style into dst (capacity bytes); returns false when cut.
bool TextFormat(char* dst, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// value as "%d".
void TextFromInt(char* dst, size_t capacity, int32_t value);

// --- editing in place -----------------------------------------------------
// Largest text ReplaceAll produces, terminator included.
constexpr size_t TEXT_REPLACE_MAX = 10000;
// Replaces every non-overlapping occurrence of find (left to right) in text
// by replacement. text holds capacity bytes. Returns false and leaves text
// unchanged when find is empty or the result would not fit
// min(capacity, TEXT_REPLACE_MAX).
bool ReplaceAll(char* text, size_t capacity, const char* find, const char* replacement);
// Removes leading and trailing spaces and tabs.
void TrimText(char* text);
// Puts prefix in front of text (capacity bytes); false (unchanged) if it
// would not fit.
bool TextInsertPrefix(char* text, size_t capacity, const char* prefix);
// Removes every leading occurrence of c.
void TextStripLeading(char* text, char c);

// --- numbers --------------------------------------------------------------
// Skips spaces and tabs, takes one '+' or '-', then decimal digits up to the
// first other character; 0 without digits. Saturates at the int32 range.
int32_t ParseInt(const char* text);

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Sign(int32_t v) { return v < 0 ? -1 : 1; }  // 0 counts as positive
inline int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }
inline bool IsOdd(int32_t v) { return (v & 1) != 0; }
