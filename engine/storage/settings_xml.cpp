/*
 * Moves the settings store to and from its XML text. Loading feeds the file in small pieces to a
 * byte-driven scanner, which holds the last tag read and gathers the text after it; the next "<"
 * ends that text and stores the pair. Loading does not clear the store first, so settings the file
 * lacks keep their values. Saving measures the document, fills a block of that size and hands it
 * over for replacement in one go.
 */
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

struct XmlEntity {
  const char* name;
  char character;
};
constexpr XmlEntity kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// What a value character is written as.
const char* Escaped(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

// Must agree with the writing loop in SettingsSaveXml, which fills a block sized by this count:
// "a&b" counts 1 + 5 + 1 = 7.
size_t EscapedLength(const char* value) {
  size_t length = 0;
  for (const char* p = value; *p; ++p) length += Escaped(*p) ? TextLength(Escaped(*p)) : 1;
  return length;
}

void AppendText(XmlScanner& scanner, char c) {
  // Excess characters are dropped; the last array element stays free for the terminator.
  if (scanner.textLength < XML_TEXT_CHARS) scanner.text[scanner.textLength++] = c;
}

// Ends an entity: its character when the name is one of the five, else the
// bytes as they came ("&" and the name so far).
void FinishEntity(XmlScanner& scanner, bool terminated) {
  scanner.insideEntity = false;
  scanner.entity[scanner.entityLength] = 0;
  if (terminated) {
    for (const XmlEntity& e : kEntities) {
      // Names match with their case, so "&AMP;" stays as written.
      if (TextEquals(scanner.entity, e.name, true)) {
        AppendText(scanner, e.character);
        return;
      }
    }
  }
  AppendText(scanner, '&');
  for (int i = 0; i < scanner.entityLength; ++i) AppendText(scanner, scanner.entity[i]);
  if (terminated) AppendText(scanner, ';');
}

bool EntityNameByte(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

}  // namespace

void XmlScanStart(XmlScanner& scanner) {
  scanner.tag[0] = 0;
  scanner.text[0] = 0;
  scanner.entity[0] = 0;
  scanner.tagLength = 0;
  scanner.textLength = 0;
  scanner.entityLength = 0;
  scanner.insideTag = false;
  scanner.collectingText = false;
  scanner.insideEntity = false;
}

void XmlScanByte(XmlScanner& scanner, uint8_t byte) {
  // Done before anything else, so line feeds and tabs around a text become spaces that trimming
  // removes. A two-byte UTF-8 character turns into two spaces.
  if (byte < 0x20 || byte >= 0x80) byte = ' ';
  if (scanner.insideTag) {
    if (byte == '>') {
      scanner.tag[scanner.tagLength] = 0;
      scanner.tagLength = TrimBuffer(scanner.tag);
      scanner.insideTag = false;
      // Text is gathered after any tag, closing ones included. Between elements it is normally
      // just white space, which trims to nothing and is not stored.
      scanner.collectingText = true;
      scanner.text[0] = 0;
      scanner.textLength = 0;
    } else if (scanner.tagLength < XML_TAG_CHARS) {
      scanner.tag[scanner.tagLength++] = char(byte);
    }
    return;
  }
  if (scanner.insideEntity) {
    if (byte == ';') {
      FinishEntity(scanner, true);
      return;
    }
    // In "&quote;" the fifth letter no longer fits: "&quot" goes out as plain text, then "e" and
    // ";" follow as ordinary characters, so the text is unchanged.
    if (EntityNameByte(byte) && scanner.entityLength < XML_ENTITY_CHARS) {
      scanner.entity[scanner.entityLength++] = char(byte);
      return;
    }
    FinishEntity(scanner, false);  // not an entity: this byte is read as usual
  }
  if (byte == '<') {
    if (scanner.collectingText) {
      scanner.text[scanner.textLength] = 0;
      scanner.textLength = TrimBuffer(scanner.text);
      // For "<a>1 &lt; 2</a>" this runs at the "<" of "</a>" and stores "1 < 2" under "a". An
      // empty or blank text stores nothing, so an earlier value of that key remains.
      if (scanner.textLength > 0) SettingSet(scanner.tag, scanner.text);
      scanner.collectingText = false;
    }
    scanner.insideTag = true;
    scanner.tag[0] = 0;
    scanner.tagLength = 0;
    return;
  }
  if (!scanner.collectingText) return;
  if (byte == '&') {
    scanner.insideEntity = true;
    scanner.entityLength = 0;
    return;
  }
  AppendText(scanner, char(byte));
}

void XmlScanBytes(XmlScanner& scanner, const void* bytes, size_t count) {
  auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) XmlScanByte(scanner, b[i]);
}

bool SettingsLoadXml(const char* name, uint8_t flags) {
  FileHandle handle = FileOpen(name, flags);
  if (!handle) return false;
  if (FileSize(handle) > SETTINGS_FILE_LIMIT) {
    FileClose(handle);
    return false;
  }
  // The scanner keeps its state between pieces, so a tag, text or entity may straddle two reads.
  XmlScanner scanner;
  XmlScanStart(scanner);
  uint8_t piece[kReadPiece];
  for (;;) {
    int32_t got = FileRead(handle, piece, kReadPiece, FILE_READ_DIRECT);
    // The end of the file and a failed read both stop here; settings stored so far stay, and a
    // text with no "<" after it is not stored.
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
    // The 7 counts the fixed characters of a line. Key "a" with value "<" takes 2 + 4 + 7 = 13
    // bytes: a tab, "<a>", "&lt;", "</a>" and a line feed.
    if (entry->inUse) size += 2 * TextLength(entry->key) + EscapedLength(entry->value) + 7;  // \t<>...</>\n
  }
  // The length is later passed as an int32_t, so a larger document is refused before anything is
  // allocated.
  if (size > size_t(INT32_MAX)) return false;
  auto* document = static_cast<char*>(MemAlloc(uint32_t(size), 0));
  if (!document) return false;
  size_t at = 0;
  // Copies without a terminator and moves the write position on; the block has no room beyond the
  // measured size.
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
    for (const char* p = entry->value; *p; ++p) {
      if (Escaped(*p))
        put(Escaped(*p));
      else
        document[at++] = *p;
    }
    put("</");
    put(entry->key);
    put(">\n");
  }
  put(kTail);
  bool ok = FileReplaceWhole(name, flags, document, int32_t(at));
  MemFree(document);
  return ok;
}
