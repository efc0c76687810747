// The settings store's file: a flat XML document.
//
// Written as the declaration, "<VantorXML>", one "\t<key>value</key>" line
// per entry in store order and "</VantorXML>", each line ended by one line
// feed; in values "&", "<", ">" and '"' are written as "&amp;", "&lt;",
// "&gt;" and "&quot;", so any value makes a well-formed document (keys are
// written as stored). Read back by a forgiving byte scanner: every element
// with non-empty text becomes a setting named after its tag, whatever its
// nesting; bytes outside printable ASCII read as spaces; the five standard
// entities (those four and "&apos;") are decoded in texts, anything else
// after "&" stays as it is; attributes are part of the tag name.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int XML_TAG_CHARS = 239;   // longer tag names are cut
constexpr int XML_TEXT_CHARS = 255;  // longer texts are cut (counted decoded)
constexpr int XML_ENTITY_CHARS = 4;  // the longest entity name: "quot", "apos"
// A settings file larger than this is refused unread: a full store (1000
// keys of 239 characters, values of 255 all escaped) writes about 2 MB.
constexpr int32_t SETTINGS_FILE_LIMIT = 4 << 20;  // bytes

struct XmlScanner {
  char tag[XML_TAG_CHARS + 1];
  char text[XML_TEXT_CHARS + 1];
  char entity[XML_ENTITY_CHARS + 1];  // name read since an "&" in a text
  int tagLength;
  int textLength;
  int entityLength;
  bool insideTag;
  bool collectingText;
  bool insideEntity;
};

// Every switch off, every buffer empty.
void XmlScanStart(XmlScanner& scanner);
// Feeds one byte; a finished element is stored with SettingSet.
void XmlScanByte(XmlScanner& scanner, uint8_t byte);
// Feeds count bytes.
void XmlScanBytes(XmlScanner& scanner, const void* bytes, size_t count);

// Reads the file (open flags as FileOpen) into the store. False only when it
// does not open or is larger than SETTINGS_FILE_LIMIT (nothing read then);
// a damaged file stores what it can.
bool SettingsLoadXml(const char* name, uint8_t flags);
// Replaces the file (open flags as FileOpen, normally FILE_USER | FILE_WRITE)
// with the whole store. False, with the old file untouched, when the file
// could not be written whole.
bool SettingsSaveXml(const char* name, uint8_t flags);
