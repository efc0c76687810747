// The letter picker: how a game pad enters a name, arcade style.
//
// A position runs over the letters of the name and the place after them,
// where the next letter goes (while the name is not full). Up and down
// change the letter at the position through NAME_PICKER_LETTERS, wrapping
// round; at the place after the letters they add one, "A" going up and "Z"
// going down. Left and right move the position. Erasing takes the letter at
// the position away, or at the place after the letters the last one.
#pragma once

#include <cstdint>

// Capitals with the accented ones after them, then digits, small letters
// with theirs, and the marks a name may use: every Latin-1 letter, as bytes
// (the name is stored so).
constexpr const char* NAME_PICKER_LETTERS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
    "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd8\xd9\xda\xdb\xdc\xdd\xde"
    "0123456789"
    "abcdefghijklmnopqrstuvwxyz"
    "\xdf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
    "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff"
    " .-_!?'&";

enum PickerStep : uint8_t { PICKER_UP, PICKER_DOWN, PICKER_LEFT, PICKER_RIGHT, PICKER_ERASE };

// One step on text (zero-terminated, at most maxLength characters, so the
// buffer holds maxLength + 1 bytes) at *position, which is first brought
// into 0 to the length (and below maxLength). A letter not in the list
// goes to "A" up and "Z" down.
void NamePickerStep(char* text, int maxLength, int* position, PickerStep step);
// The position a picker starts at for a name: the place after its letters,
// or the last letter of a full name.
int NamePickerStart(const char* text, int maxLength);
