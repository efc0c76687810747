/*
 * Edits a name in the caller's buffer, one step per call. Text and position are the caller's and
 * nothing is kept between calls, so each step first brings both into range.
 */
#include "game/scores/name_picker.h"

#include "engine/core/text.h"

namespace {

int LetterCount() { return int(TextLength(NAME_PICKER_LETTERS)); }

// The letter's place in the list, or -1.
int IndexOf(char c) {
  for (int i = 0; NAME_PICKER_LETTERS[i]; ++i)
    if (NAME_PICKER_LETTERS[i] == c) return i;
  return -1;
}

}  // namespace

int NamePickerStart(const char* text, int maxLength) {
  const int length = int(TextLength(text));
  const int last = maxLength - 1;
  return length < last ? length : (last > 0 ? last : 0);
}

void NamePickerStep(char* text, int maxLength, int* position, PickerStep step) {
  if (!text || !position || maxLength < 1) return;
  int length = int(TextLength(text));
  if (length > maxLength) {
    text[maxLength] = 0;
    length = maxLength;
  }
  int p = *position;
  if (p > length) p = length;
  // A full name has no place after its letters: with 5 of 5, p stops at 4. This also keeps the
  // terminator written at p + 1 inside the buffer.
  if (p > maxLength - 1) p = maxLength - 1;
  if (p < 0) p = 0;
  const int count = LetterCount();
  switch (step) {
    case PICKER_UP:
    case PICKER_DOWN: {
      const bool up = step == PICKER_UP;
      if (p == length) {
        text[p] = up ? 'A' : 'Z';
        text[p + 1] = 0;
        break;
      }
      const int i = IndexOf(text[p]);
      // Adding count - 1 steps back without a negative remainder: "A" at 0 going down gives 69 %
      // 70, the "&".
      if (i < 0)
        text[p] = up ? 'A' : 'Z';
      else
        text[p] = NAME_PICKER_LETTERS[(i + (up ? 1 : count - 1)) % count];
      break;
    }
    case PICKER_LEFT:
      if (p > 0) --p;
      break;
    case PICKER_RIGHT:
      if (p < length && p < maxLength - 1) ++p;
      break;
    case PICKER_ERASE:
      if (p == length) {
        if (length == 0) break;
        --p;
      }
      // The last pass moves the terminator down too.
      for (int i = p; i < length; ++i) text[i] = text[i + 1];
      break;
  }
  *position = p;
}
