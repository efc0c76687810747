#include "engine/storage/settings_xml.h"

#include "engine/core/text.h"
#include "engine/storage/file_replace.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/settings_store.h"

namespace {

constexpr int32_t kReadPiece = 32;  // bytes per read while scanning a file

// Trims the buffer and returns its new length.
int TrimBuffer(char* text) {
  TrimText(text);
  return int(TextLength(text));
}

}  // namespace

void XmlScanStart(XmlScanner& scanner) {
  scanner.tag[0] = 0;
  scanner.text[0] = 0;
  scanner.tagLength = 0;
  scanner.textLength = 0;
  scanner.insideTag = false;
  scanner.collectingText = false;
}

void XmlScanByte(XmlScanner& scanner, uint8_t byte) {
  if (byte < 0x20 || byte >= 0x80) byte = ' ';
  if (scanner.insideTag) {
    if (byte == '>') {
      scanner.tag[scanner.tagLength] = 0;
      scanner.tagLength = TrimBuffer(scanner.tag);
      scanner.insideTag = false;
      scanner.collectingText = true;
      scanner.text[0] = 0;
      scanner.textLength = 0;
    } else if (scanner.tagLength < XML_TAG_CHARS) {
      scanner.tag[scanner.tagLength++] = char(byte);
    }
    return;
  }
  if (byte == '<') {
    if (scanner.collectingText) {
      scanner.text[scanner.textLength] = 0;
      scanner.textLength = TrimBuffer(scanner.text);
      if (scanner.textLength > 0) SettingSet(scanner.tag, scanner.text);
      scanner.collectingText = false;
    }
    scanner.insideTag = true;
    scanner.tag[0] = 0;
    scanner.tagLength = 0;
    return;
  }
  if (scanner.collectingText && scanner.textLength < XML_TEXT_CHARS) scanner.text[scanner.textLength++] = char(byte);
}

void XmlScanBytes(XmlScanner& scanner, const void* bytes, size_t count) {
  auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) XmlScanByte(scanner, b[i]);
}

bool SettingsLoadXml(const char* name, uint8_t flags) {
  FileHandle handle = FileOpen(name, flags);
  if (!handle) return false;
  XmlScanner scanner;
  XmlScanStart(scanner);
  uint8_t piece[kReadPiece];
  for (;;) {
    int32_t got = FileRead(handle, piece, kReadPiece, FILE_READ_DIRECT);
    if (got <= 0) break;
    XmlScanBytes(scanner, piece, size_t(got));
  }
  FileClose(handle);
  return true;
}

bool SettingsSaveXml(const char* name, uint8_t flags) {
  static const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VantorXML>\n";
  static const char kTail[] = "</VantorXML>\n";
  // The whole document is composed in one block and written in one piece:
  // nothing is cut, whatever the lengths of keys and values.
  size_t size = sizeof kHead - 1 + sizeof kTail - 1;
  for (int i = 0; i < SettingCount(); ++i) {
    const SettingEntry* entry = SettingAt(i);
    if (entry->inUse) size += 2 * TextLength(entry->key) + TextLength(entry->value) + 7;  // \t<>...</>\n
  }
  if (size > size_t(INT32_MAX)) return false;
  auto* document = static_cast<char*>(MemAlloc(uint32_t(size), 0));
  if (!document) return false;
  size_t at = 0;
  auto put = [&](const char* text) {
    size_t length = TextLength(text);
    MemCopy(document + at, text, uint32_t(length));
    at += length;
  };
  put(kHead);
  for (int i = 0; i < SettingCount(); ++i) {
    const SettingEntry* entry = SettingAt(i);
    if (!entry->inUse) continue;
    put("\t<");
    put(entry->key);
    put(">");
    put(entry->value);
    put("</");
    put(entry->key);
    put(">\n");
  }
  put(kTail);
  bool ok = FileReplaceWhole(name, flags, document, int32_t(at));
  MemFree(document);
  return ok;
}
