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

// Capitals first, then digits, small letters and the marks a name may use.
constexpr const char* NAME_PICKER_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz .-_!?'&";

enum PickerStep : uint8_t { PICKER_UP, PICKER_DOWN, PICKER_LEFT, PICKER_RIGHT, PICKER_ERASE };

// One step on text (zero-terminated, at most maxLength characters, so the
// buffer holds maxLength + 1 bytes) at *position, which is first brought
// into 0 to the length (and below maxLength). A letter not in the list
// goes to "A" up and "Z" down.
void NamePickerStep(char* text, int maxLength, int* position, PickerStep step);
// The position a picker starts at for a name: the place after its letters,
// or the last letter of a full name.
int NamePickerStart(const char* text, int maxLength);
