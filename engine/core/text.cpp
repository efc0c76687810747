/*
 * Edits and compares zero-terminated strings in buffers the caller owns, mostly with the capacity
 * passed in so that the result stays terminated inside it. Null text is read as empty or left
 * alone, and case folding touches ASCII letters only. When a result does not fit, copying,
 * appending and formatting keep the part that does, while ReplaceAll and TextInsertPrefix leave
 * the text unchanged.
 */
#include "engine/core/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char CharToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char CharToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

void TextToUpper(char* text) {
  for (; text && *text; ++text) *text = CharToUpper(*text);
}

void TextToLower(char* text) {
  for (; text && *text; ++text) *text = CharToLower(*text);
}

bool TextEquals(const char* a, const char* b, bool exact) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    char ca = exact ? *a : CharToLower(*a);
    char cb = exact ? *b : CharToLower(*b);
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

int TextFind(const char* text, const char* part, bool exact) {
  if (!text) text = "";
  if (!part || !*part) return 0;
  for (const char* start = text; *start; ++start) {
    const char* t = start;
    const char* p = part;
    while (*p && *t && (exact ? *t == *p : CharToLower(*t) == CharToLower(*p))) {
      ++t;
      ++p;
    }
    if (!*p) return int(start - text);
  }
  return -1;
}

size_t TextLength(const char* text) { return text ? strlen(text) : 0; }

void TextClear(char* text) {
  if (text) *text = 0;
}

bool TextCopy(char* dst, size_t capacity, const char* src) {
  if (!dst || capacity == 0) return false;
  size_t n = TextLength(src);
  bool fits = n < capacity;
  if (!fits) n = capacity - 1;
  memmove(dst, src ? src : "", n);
  dst[n] = 0;
  return fits;
}

bool TextAppend(char* dst, size_t capacity, const char* src) {
  if (!dst || capacity == 0) return false;
  size_t used = strnlen(dst, capacity);
  if (used >= capacity) {  // not terminated inside its buffer: terminate it
    dst[capacity - 1] = 0;
    return false;
  }
  return TextCopy(dst + used, capacity - used, src);
}

// Fills exactly n bytes: with n = 4, "ab" gives a, b, 0, 0, but "abcdef" gives a, b, c, d and no
// terminator.
void TextCopyFixed(char* dst, const char* src, size_t n) {
  if (!dst) return;
  size_t i = 0;
  for (; src && i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
}

bool TextFormat(char* dst, size_t capacity, const char* format, ...) {
  if (!dst || capacity == 0) return false;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(dst, capacity, format, args);
  va_end(args);
  if (n < 0) {
    dst[0] = 0;
    return false;
  }
  // vsnprintf returns the length the full text needs: "12345" into 4 bytes stores "123" and
  // returns 5, so the result is false.
  return size_t(n) < capacity;
}

void TextFromInt(char* dst, size_t capacity, int32_t value) { TextFormat(dst, capacity, "%d", int(value)); }

bool ReplaceAll(char* text, size_t capacity, const char* find, const char* replacement) {
  if (!text || !find || !*find) return false;
  if (!replacement) replacement = "";
  size_t limit = capacity < TEXT_REPLACE_MAX ? capacity : TEXT_REPLACE_MAX;
  // The result is built aside so that a failure leaves text untouched. The buffer is static and
  // shared by all calls, so two threads must not be in here at once.
  static char result[TEXT_REPLACE_MAX];
  size_t findLen = strlen(find), replLen = strlen(replacement), out = 0;
  // Inserted text is not searched again, so replacing "a" by "aa" turns "aba" into "aabaa" and
  // ends.
  for (const char* p = text; *p;) {
    if (strncmp(p, find, findLen) == 0) {
      if (out + replLen >= limit) return false;
      memcpy(result + out, replacement, replLen);  // NOLINT(bugprone-not-null-terminated-result): result is terminated once complete
      out += replLen;
      p += findLen;
    } else {
      if (out + 1 >= limit) return false;
      result[out++] = *p++;
    }
  }
  memcpy(text, result, out);
  text[out] = 0;
  return true;
}

void TrimText(char* text) {
  if (!text) return;
  size_t start = 0, len = strlen(text);
  while (start < len && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (len > start && (text[len - 1] == ' ' || text[len - 1] == '\t')) --len;
  memmove(text, text + start, len - start);
  text[len - start] = 0;
}

bool TextInsertPrefix(char* text, size_t capacity, const char* prefix) {
  if (!text) return false;
  size_t n = TextLength(prefix), len = strlen(text);
  if (n + len >= capacity) return false;
  // The terminator moves along with the text. The prefix must not point into text, whose bytes
  // have shifted by the time it is copied.
  memmove(text + n, text, len + 1);
  memcpy(text, prefix, n);
  return true;
}

void TextStripLeading(char* text, char c) {
  // A c of 0 would match the terminator and run the loop below past the end.
  if (!text || c == 0) return;
  size_t start = 0;
  while (text[start] == c) ++start;
  memmove(text, text + start, strlen(text + start) + 1);
}

int32_t ParseInt(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Held at 2147483648, one above INT32_MAX, so that -2147483648 still comes out exactly and a
    // long run of digits cannot overflow the 64-bit value. Without a minus sign the check below
    // lowers it to 2147483647.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return int32_t(value);
}
