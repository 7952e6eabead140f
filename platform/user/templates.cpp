/*
 * Turns raw template bytes into plain structures for dialogs, menus and accelerators. Each parser
 * walks its bytes once, front to back, through a Reader, and the order of the reads is the layout
 * itself, so moving one shifts every field after it. Running out of bytes doesn't stop a read: it
 * yields zeros and sets a lasting failure mark. The parsers can therefore read several fields in a
 * row and test Ok() afterwards, before the result is handed out.
 */
#include "templates.h"

#include "win16/bytes.h"

namespace win16::user {
namespace {

constexpr WORD kMenuPopup = 0x0010;
constexpr WORD kMenuEnd = 0x0080;
constexpr DWORD kSetFont = 0x40;

// Reads fields in order and remembers whether the bytes ran out.
class Reader {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the Reader.
  explicit Reader(std::span<const BYTE> b) : b_(b) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ >= b_.size(); }

  BYTE Byte() {
    if (!Need(1)) return 0;
    return b_[at_++];
  }
  WORD Word() {
    if (!Need(2)) return 0;
    WORD v = bytes::GetU16(&b_[at_]);
    at_ += 2;
    return v;
  }
  DWORD Dword() {
    if (!Need(4)) return 0;
    DWORD v = bytes::GetU32(&b_[at_]);
    at_ += 4;
    return v;
  }
  std::string Sz() {
    std::string s;
    for (;;) {
      // A string cut off before its NUL returns what was read so far, with Ok() now false.
      if (!Need(1)) return s;
      char c = static_cast<char>(b_[at_++]);
      if (!c) return s;
      s += c;
    }
  }
  // 0xFF and a WORD is a number; otherwise a NUL-ended name.
  NameOrId NameOrNumber() {
    NameOrId n;
    if (!Need(1)) return n;
    // FF followed by the WORD 5 gives id 5; a lone 0 byte gives an empty name.
    if (b_[at_] == 0xFF) {
      ++at_;
      n.isId = true;
      n.id = Word();
    } else {
      n.name = Sz();
    }
    return n;
  }

 private:
  bool Need(size_t n) {
    // Failure sticks: with one byte left, Word() fails, and a later Byte() returns 0 too although
    // that byte would fit. Subtracting, rather than adding n to at_, can't overflow.
    if (at_ > b_.size() || b_.size() - at_ < n) ok_ = false;
    return ok_;
  }
  std::span<const BYTE> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

const char* PredefinedClass(BYTE b) {
  switch (b) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
  }
  return nullptr;
}

bool ParseMenuLevel(Reader& r, std::vector<MenuItemTemplate>& out, int depth) {
  // Deeper nesting than any menu has means a damaged template.
  if (depth > 16) return false;
  for (;;) {
    MenuItemTemplate item;
    WORD flags = r.Word();
    if (!r.Ok()) return false;
    item.flags = flags & ~kMenuEnd;
    // A popup stores no id. Reading one would eat the first two bytes of its text.
    if (!(flags & kMenuPopup)) item.id = r.Word();
    item.text = r.Sz();
    if (!r.Ok()) return false;
    if (flags & kMenuPopup) {
      if (!ParseMenuLevel(r, item.popup, depth + 1)) return false;
    }
    out.push_back(std::move(item));
    // Tested only after a popup's own items are read, because the end mark on a popup closes the
    // level holding it, not the one inside.
    if (flags & kMenuEnd) return true;
  }
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes) {
  Reader r(bytes);
  DialogTemplate t;
  t.style = r.Dword();
  BYTE count = r.Byte();
  t.x = static_cast<int16_t>(r.Word());
  t.y = static_cast<int16_t>(r.Word());
  t.cx = static_cast<int16_t>(r.Word());
  t.cy = static_cast<int16_t>(r.Word());
  t.menu = r.NameOrNumber();
  t.className = r.Sz();
  t.caption = r.Sz();
  if (t.style & kSetFont) {
    t.pointSize = r.Word();
    t.faceName = r.Sz();
  }
  for (int i = 0; i < count && r.Ok(); ++i) {
    DialogItemTemplate item;
    item.x = static_cast<int16_t>(r.Word());
    item.y = static_cast<int16_t>(r.Word());
    item.cx = static_cast<int16_t>(r.Word());
    item.cy = static_cast<int16_t>(r.Word());
    item.id = r.Word();
    item.style = r.Dword();
    // This byte is either a class code or the first letter of a name: 0x81 gives EDIT, while 'M'
    // has to be put back in front of the rest of the string. A 0 leaves the class empty.
    BYTE first = r.Byte();
    if (const char* predefined = (first & 0x80) ? PredefinedClass(first) : nullptr) {
      item.className = predefined;
    } else if (first != 0) {
      item.className = std::string(1, static_cast<char>(first)) + r.Sz();
    }
    item.text = r.NameOrNumber();
    BYTE extra = r.Byte();
    for (int k = 0; k < extra; ++k) item.extra.push_back(r.Byte());
    t.items.push_back(std::move(item));
  }
  if (!r.Ok()) return std::nullopt;
  return t;
}

std::optional<std::vector<MenuItemTemplate>> ParseMenuTemplate(std::span<const BYTE> bytes) {
  Reader r(bytes);
  WORD version = r.Word();
  WORD headerSize = r.Word();
  if (!r.Ok() || version != 0) return std::nullopt;
  for (int i = 0; i < headerSize; ++i) r.Byte();
  std::vector<MenuItemTemplate> items;
  // A header with no items after it is an empty menu, not a failure.
  if (r.AtEnd()) return items;
  if (!ParseMenuLevel(r, items, 0)) return std::nullopt;
  return items;
}

std::optional<std::vector<AcceleratorEntry>> ParseAcceleratorTable(std::span<const BYTE> bytes) {
  Reader r(bytes);
  std::vector<AcceleratorEntry> out;
  while (!r.AtEnd()) {
    AcceleratorEntry e;
    BYTE flags = r.Byte();
    e.key = r.Word();
    e.command = r.Word();
    if (!r.Ok()) return std::nullopt;
    e.flags = flags & 0x7F;
    out.push_back(e);
    // The high bit marks the last entry, and bytes after it are ignored. A table without the mark
    // may also end after any whole entry of five bytes.
    if (flags & 0x80) break;
  }
  return out;
}

}  // namespace win16::user
