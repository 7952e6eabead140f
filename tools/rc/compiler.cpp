/*
 * Turns the tokens of a resource script into a list of binary resources in the Windows 3.1
 * layouts. It is a single pass of recursive descent: the handler of a statement consumes tokens
 * through one shared index, builds its bytes in a buffer and hands them to Add, which refuses
 * duplicates. Strings are the exception, since they are gathered from the whole script and written
 * as blocks after the last statement. The first error throws, so no partial list comes back.
 */
#include "compiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "win16/charset.h"

namespace fs = std::filesystem;

namespace rc {
namespace {

enum : uint16_t {
  kCursor = 1, kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6,
  kAccelerator = 9, kRcData = 10, kGroupCursor = 12, kGroupIcon = 14, kVersion = 16,
};

// WS_CHILD and WS_VISIBLE together, the start value for the style of a control.
constexpr uint32_t kChildVisible = 0x50000000;
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSetFont = 0x40;
constexpr uint32_t kDefaultDialogStyle = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU

std::string Upper(const std::string& s) { return win16::charset::AnsiUpperString(s); }

// Collects values low byte first and without alignment: Word(0x1234) adds 0x34, then 0x12. Values
// wider than the field lose their upper bits silently.
class Bytes {
 public:
  void Byte(uint32_t v) { d_.push_back(static_cast<uint8_t>(v)); }
  void Word(uint32_t v) { Byte(v), Byte(v >> 8); }
  void Dword(uint32_t v) { Word(v), Word(v >> 16); }
  void Text(const std::string& s) { d_.insert(d_.end(), s.begin(), s.end()); }
  void Sz(const std::string& s) { Text(s), Byte(0); }
  void Append(const uint8_t* p, size_t n) { d_.insert(d_.end(), p, p + n); }
  std::vector<uint8_t>& Data() { return d_; }

 private:
  std::vector<uint8_t> d_;
};

// A name or number: dialog menus, item texts given as numbers.
struct NameOrId {
  bool isId = false;
  uint16_t id = 0;
  std::string name;
};

// A number is marked by a leading 0xFF byte; a name is zero-terminated. An empty name therefore
// becomes a single zero byte, which in a dialog template means no menu.
void PutNameOrId(Bytes& b, const NameOrId& n) {
  if (n.isId) {
    b.Byte(0xFF);
    b.Word(n.id);
  } else {
    b.Sz(n.name);
  }
}

struct MenuItem {
  uint16_t flags = 0;
  uint16_t id = 0;
  std::string text;
  std::vector<MenuItem> items;  // of a popup
};

// Good for one Run, which moves the result out. It keeps references to the script and its tokens,
// and the token list must end with an End token, because looking past the end stays on the last
// element.
class Compiler {
 public:
  explicit Compiler(Script& script) : script_(script), t_(script.Tokens()) {}

  std::vector<Resource> Run() {
    while (Peek().kind != Token::End) Statement();
    FlushStrings();
    return std::move(out_);
  }

 private:
  // ---- tokens ----
  const Token& Peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
  const Token& Next() {
    const Token& t = Peek();
    if (i_ < t_.size() - 1) ++i_;
    return t;
  }
  // Points at the current token, so a check made after reading something names the token that
  // follows it.
  [[noreturn]] void Fail(const std::string& what) const {
    const Token& t = Peek();
    std::string near = t.kind == Token::End ? "the end" : "\"" + t.text + "\"";
    if (t.kind == Token::Number) near = std::to_string(t.value);
    throw Error(t.where + ": " + what + " (at " + near + ")");
  }
  bool IsWord(const char* w, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Token::Ident && Upper(t.text) == w;
  }
  bool IsPunct(char c) const { return Peek().kind == Token::Punct && Peek().text[0] == c; }
  bool Eat(char c) {
    if (!IsPunct(c)) return false;
    Next();
    return true;
  }
  bool EatWord(const char* w) {
    if (!IsWord(w)) return false;
    Next();
    return true;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail(std::string("expected '") + c + "'");
  }
  bool IsBegin() const { return IsWord("BEGIN") || IsPunct('{'); }
  bool IsEnd() const { return IsWord("END") || IsPunct('}'); }
  void Begin() {
    if (!IsBegin()) Fail("expected BEGIN");
    Next();
  }
  // Consumes the END it finds, so a loop may call it just once a turn. Running out of tokens fails
  // here, which is what stops a block without END.
  bool AtEnd() {
    if (Peek().kind == Token::End) Fail("missing END");
    if (!IsEnd()) return false;
    Next();
    return true;
  }
  std::string String() {
    if (Peek().kind != Token::String) Fail("expected a string");
    return Next().text;
  }

  // ---- numbers ----
  int64_t Primary() {
    const Token& t = Peek();
    if (t.kind == Token::Number) {
      // Set by a long literal and not cleared while parsing; a caller that needs the width of an
      // expression clears it before calling Expr.
      sawLong_ |= t.isLong;
      return Next().value;
    }
    if (t.kind == Token::Ident) {
      uint32_t v;
      if (!script_.Lookup(t.text, &v)) Fail("unknown name " + t.text);
      Next();
      // Names hold 32 bits and are read as signed, so a name defined as -1 gives -1 and not
      // 4294967295, which Word would refuse. Style casts back to unsigned, so high style bits
      // survive.
      return static_cast<int32_t>(v);
    }
    if (Eat('(')) {
      int64_t v = Expr();
      Expect(')');
      return v;
    }
    Fail("expected a number");
  }
  int64_t Unary() {
    if (Eat('-')) return -Unary();
    if (Eat('~')) return ~Unary();
    return Primary();
  }
  int64_t Term() {
    int64_t v = Unary();
    for (;;) {
      if (Eat('*')) v *= Unary();
      else if (IsPunct('/')) {
        Next();
        int64_t d = Unary();
        if (!d) Fail("division by zero");
        v /= d;
      } else return v;
    }
  }
  // '&' has the same rank as '+' and '-', unlike in C: 6 & 3 + 1 is (6 & 3) + 1 = 3. '|' is left
  // to the callers, since Style must look for NOT after each one.
  int64_t Additive() {
    int64_t v = Term();
    for (;;) {
      if (Eat('+')) v += Term();
      else if (Eat('-')) v -= Term();
      else if (Eat('&')) v &= Term();
      else return v;
    }
  }
  int64_t Expr() {
    int64_t v = Additive();
    while (Eat('|')) v |= Additive();
    return v;
  }
  uint16_t Word() {
    int64_t v = Expr();
    // Signed and unsigned 16-bit values are both accepted: -1 becomes 0xFFFF, as does 65535.
    if (v < -32768 || v > 65535) Fail("number out of 16 bits");
    return static_cast<uint16_t>(v);
  }
  // A style: flags joined by '|', where "NOT flag" takes a flag away from
  // what the statement gives by default.
  uint32_t Style(uint32_t base) {
    // Flags apply from left to right on top of base. With base 0x50010000, NOT 0x10000 gives
    // 0x50000000, and a later flag can set the bit again.
    uint32_t v = base;
    do {
      if (EatWord("NOT"))
        v &= ~static_cast<uint32_t>(Additive());
      else
        v |= static_cast<uint32_t>(Additive());
    } while (Eat('|'));
    return v;
  }
  void Comma() {
    if (!Eat(',')) Fail("expected ','");
  }

  // A resource's name or id: a number, a #defined name, or a name.
  NameOrId Name() {
    // A #defined name counts as its number. An unknown one is kept as a name in upper case, so
    // spellings that differ only in case mean the same resource.
    NameOrId n;
    const Token& t = Peek();
    uint32_t v;
    if (t.kind == Token::String) {
      n.name = Upper(Next().text);
    } else if (t.kind == Token::Ident && !script_.Lookup(t.text, &v)) {
      n.name = Upper(Next().text);
    } else {
      n.isId = true;
      n.id = Word();
      if (n.id == 0) Fail("resource id 0");
    }
    return n;
  }

  void SkipLoadOptions() {
    while (IsWord("PRELOAD") || IsWord("LOADONCALL") || IsWord("MOVEABLE") || IsWord("FIXED") ||
           IsWord("DISCARDABLE") || IsWord("PURE") || IsWord("IMPURE"))
      Next();
  }

  void Add(uint16_t typeId, const std::string& typeName, const NameOrId& name, std::vector<uint8_t> data) {
    for (const Resource& r : out_) {
      bool sameType = r.typeId == typeId && r.typeName == typeName;
      bool sameName = name.isId ? r.nameId == name.id : r.name == name.name;
      // The statement's tokens have been read by now, so the error gives the place where it began
      // instead of the current token.
      if (sameType && sameName) throw Error(start_ + ": resource defined twice");
    }
    Resource r;
    r.typeId = typeId;
    r.typeName = typeName;
    if (name.isId) r.nameId = name.id;
    else r.name = name.name;
    r.data = std::move(data);
    out_.push_back(std::move(r));
  }

  std::vector<uint8_t> ReadDataFile() {
    std::string file = String();
    fs::path p(file);
    if (p.is_relative()) p = fs::path(script_.BaseDir()) / p;
    std::ifstream in(p, std::ios::binary);
    if (!in) Fail("cannot read " + p.string());
    script_.Files().insert(fs::absolute(p).lexically_normal().string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // ---- statements ----
  void Statement() {
    start_ = Peek().where;
    if (EatWord("STRINGTABLE")) return StringTable();
    NameOrId name = Name();
    const Token& type = Peek();
    std::string word = type.kind == Token::Ident ? Upper(type.text) : "";
    if (word == "DIALOG") return Next(), Dialog(name);
    if (word == "MENU") return Next(), Menu(name);
    if (word == "ACCELERATORS") return Next(), Accelerators(name);
    if (word == "VERSIONINFO") return Next(), VersionInfo(name);
    if (word == "BITMAP") {
      Next();
      SkipLoadOptions();
      std::vector<uint8_t> file = ReadDataFile();
      if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') Fail("not a BMP file");
      // A bitmap resource is the file without its 14-byte file header, so it begins at the info
      // header.
      return Add(kBitmap, "", name, std::vector<uint8_t>(file.begin() + 14, file.end()));
    }
    if (word == "ICON" || word == "CURSOR") return Next(), IconOrCursor(name, word == "CURSOR");
    // Without this check the words would fall through to the custom types below and be stored
    // under that name.
    if (word == "DIALOGEX" || word == "MENUEX") Fail(word + " is not a Windows 3.1 resource");
    // RCDATA or a type of the module's own, by name or number.
    uint16_t typeId = 0;
    std::string typeName;
    if (word == "RCDATA") {
      Next();
      typeId = kRcData;
    } else if (type.kind == Token::Ident || type.kind == Token::String) {
      uint32_t v;
      if (type.kind == Token::Ident && script_.Lookup(type.text, &v)) {
        typeId = Word();
      } else {
        typeName = Upper(Next().text);
      }
    } else if (type.kind == Token::Number) {
      typeId = Word();
    } else {
      Fail("expected a resource type");
    }
    SkipLoadOptions();
    if (IsBegin()) return Add(typeId, typeName, name, InlineData());
    Add(typeId, typeName, name, ReadDataFile());
  }

  // VERSIONINFO: the fixed part (VS_FIXEDFILEINFO) and the blocks of
  // StringFileInfo and VarFileInfo, each block {WORD size, WORD value
  // size, key, value, children}, every part aligned to 4 bytes.
  void VersionInfo(const NameOrId& name) {
    // VS_FIXEDFILEINFO is 13 DWORDs, beginning with its signature and structure version. Whatever
    // the script does not give stays 0, the two file date fields among them.
    uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
    // Reads up to four numbers, leaves missing ones 0, and packs two into each DWORD: 3,10,0,5
    // gives 0x0003000A and 0x00000005.
    auto pair = [&](int at) {
      uint32_t v[4] = {};
      for (int i = 0; i < 4; ++i) {
        v[i] = Word();
        if (i < 3 && !Eat(',')) break;
      }
      fixed[at] = v[0] << 16 | v[1];
      fixed[at + 1] = v[2] << 16 | v[3];
    };
    while (!IsBegin()) {
      if (EatWord("FILEVERSION")) pair(2);
      else if (EatWord("PRODUCTVERSION")) pair(4);
      else if (EatWord("FILEFLAGSMASK")) fixed[6] = static_cast<uint32_t>(Expr());
      else if (EatWord("FILEFLAGS")) fixed[7] = static_cast<uint32_t>(Expr());
      else if (EatWord("FILEOS")) fixed[8] = static_cast<uint32_t>(Expr());
      else if (EatWord("FILETYPE")) fixed[9] = static_cast<uint32_t>(Expr());
      else if (EatWord("FILESUBTYPE")) fixed[10] = static_cast<uint32_t>(Expr());
      else Fail("expected a VERSIONINFO statement or BEGIN");
    }
    Bytes value;
    for (uint32_t v : fixed) value.Dword(v);
    std::vector<uint8_t> children = VersionChildren();
    Add(kVersion, "", name, VersionBlock("VS_VERSION_INFO", value.Data(), children));
  }

  static void Pad4(std::vector<uint8_t>& d) {
    while (d.size() % 4) d.push_back(0);
  }

  static std::vector<uint8_t> VersionBlock(const std::string& key, const std::vector<uint8_t>& value,
                                           const std::vector<uint8_t>& children) {
    // Leaves room for the two sizes and fills them in last. For VS_VERSION_INFO the sizes and key
    // take 4 + 16 = 20 bytes, the 52-byte value ends at 72 and the children start there. Padding
    // counts from the block's own start, so it fits the finished resource only because each block
    // is inserted at a multiple of 4.
    std::vector<uint8_t> d(4, 0);
    d.insert(d.end(), key.begin(), key.end());
    d.push_back(0);
    Pad4(d);
    d.insert(d.end(), value.begin(), value.end());
    if (!children.empty()) {
      Pad4(d);
      d.insert(d.end(), children.begin(), children.end());
    }
    if (d.size() > 0xFFFF) throw Error("version block too large");
    d[0] = static_cast<uint8_t>(d.size()), d[1] = static_cast<uint8_t>(d.size() >> 8);
    d[2] = static_cast<uint8_t>(value.size()), d[3] = static_cast<uint8_t>(value.size() >> 8);
    return d;
  }

  std::vector<uint8_t> VersionChildren() {
    Begin();
    std::vector<uint8_t> out;
    while (!AtEnd()) {
      // Pads before a child rather than after it, so the last one adds no trailing bytes to the
      // parent's size.
      Pad4(out);
      if (EatWord("BLOCK")) {
        std::string key = String();
        std::vector<uint8_t> kids = VersionChildren();
        std::vector<uint8_t> b = VersionBlock(key, {}, kids);
        out.insert(out.end(), b.begin(), b.end());
      } else if (EatWord("VALUE")) {
        std::string key = String();
        Bytes v;
        while (Eat(',')) {
          if (Peek().kind == Token::String) {
            std::string text = String();
            while (Peek().kind == Token::String) text += Next().text;
            // Neighbouring strings without a comma are joined, and the joined text gets a closing
            // zero unless it has one. Numbers take a WORD, or a DWORD if a long literal occurs:
            // 0x409, 1252 gives 4 bytes.
            if (text.empty() || text.back() != '\0') text += '\0';
            v.Text(text);
          } else {
            sawLong_ = false;
            int64_t n = Expr();
            if (sawLong_) v.Dword(static_cast<uint32_t>(n));
            else v.Word(static_cast<uint32_t>(n));
          }
        }
        std::vector<uint8_t> b = VersionBlock(key, v.Data(), {});
        out.insert(out.end(), b.begin(), b.end());
      } else {
        Fail("expected BLOCK, VALUE or END");
      }
    }
    return out;
  }

  std::vector<uint8_t> InlineData() {
    Begin();
    Bytes b;
    while (!AtEnd()) {
      if (Peek().kind == Token::String) {
        // Unlike in a version VALUE, no closing zero is added; a script that wants one writes it
        // in the string.
        b.Text(Next().text);
      } else {
        sawLong_ = false;
        int64_t v = Expr();
        if (sawLong_) b.Dword(static_cast<uint32_t>(v));
        else b.Word(static_cast<uint32_t>(v));
      }
      Eat(',');
    }
    return std::move(b.Data());
  }

  void StringTable() {
    SkipLoadOptions();
    Begin();
    while (!AtEnd()) {
      uint16_t id = Word();
      Eat(',');
      std::string text = String();
      while (Peek().kind == Token::String) text += Next().text;
      // The stored length is one byte. The duplicate check below covers the whole script, since
      // the string tables share one map.
      if (text.size() > 255) Fail("string longer than 255 characters");
      if (strings_.count(id)) Fail("string " + std::to_string(id) + " defined twice");
      strings_[id] = text;
    }
  }

  // Blocks of 16 counted strings, block (id >> 4) + 1.
  void FlushStrings() {
    std::map<uint16_t, std::vector<std::string>> blocks;
    for (const auto& [id, text] : strings_) {
      // String 37 goes to block (37 >> 4) + 1 = 3, slot 37 & 15 = 5. Unused slots stay empty and
      // are written as a zero length, so a reader can count its way to a slot.
      auto& block = blocks[static_cast<uint16_t>((id >> 4) + 1)];
      block.resize(16);
      block[id & 15] = text;
    }
    for (const auto& [blockId, texts] : blocks) {
      Bytes b;
      for (const std::string& s : texts) {
        b.Byte(s.size());
        b.Text(s);
      }
      NameOrId n;
      n.isId = true;
      n.id = blockId;
      Resource r;
      r.typeId = kString;
      r.nameId = blockId;
      r.data = std::move(b.Data());
      out_.push_back(std::move(r));
    }
  }

  void Dialog(const NameOrId& name) {
    SkipLoadOptions();
    uint16_t x = Word(); Comma();
    uint16_t y = Word(); Comma();
    uint16_t cx = Word(); Comma();
    uint16_t cy = Word();
    bool styleGiven = false, hasFont = false, hasCaption = false;
    uint32_t style = kDefaultDialogStyle;
    uint16_t pointSize = 0;
    std::string face, caption, className;
    NameOrId menu;  // empty name: none
    while (!IsBegin()) {
      if (EatWord("STYLE")) {
        style = Style(0);
        styleGiven = true;
      } else if (EatWord("CAPTION")) {
        caption = String();
        hasCaption = true;
      } else if (EatWord("FONT")) {
        pointSize = Word();
        Comma();
        face = String();
        hasFont = true;
      } else if (EatWord("CLASS")) {
        className = Peek().kind == Token::String ? String() : Next().text;
      } else if (EatWord("MENU")) {
        menu = Name();
      } else {
        Fail("expected STYLE, CAPTION, FONT, CLASS, MENU or BEGIN");
      }
    }
    (void)styleGiven;
    // Added after the statements are read, so their order does not matter and a STYLE cannot drop
    // the bits: the default 0x80880000 becomes 0x80C80000 with a caption.
    if (hasCaption) style |= kCaption;
    if (hasFont) style |= kSetFont;
    Begin();
    std::vector<Bytes> items;
    while (!AtEnd()) items.push_back(Control());
    // The template counts its controls in one byte.
    if (items.size() > 255) Fail("more than 255 controls in a dialog");
    Bytes b;
    b.Dword(style);
    b.Byte(items.size());
    b.Word(x), b.Word(y), b.Word(cx), b.Word(cy);
    PutNameOrId(b, menu);
    b.Sz(className);
    b.Sz(caption);
    // Tests the style bit and not hasFont: a STYLE that sets the bit itself also makes a reader
    // expect a size and face, here 0 and an empty name.
    if (style & kSetFont) {
      b.Word(pointSize);
      b.Sz(face);
    }
    for (Bytes& item : items) b.Append(item.Data().data(), item.Data().size());
    Add(kDialog, "", name, std::move(b.Data()));
  }

  struct ControlKind {
    const char* word;
    uint8_t classByte;  // 0x80 BUTTON ... 0x85 COMBOBOX
    uint32_t style;
    bool hasText;
  };

  // Takes two forms. CONTROL names class and style in full; the short keywords look both up in the
  // table, and those without text begin directly with the id. Both start from a visible child
  // window, which NOT can undo.
  Bytes Control() {
    static const ControlKind kKinds[] = {
        {"LTEXT", 0x82, 0x0 | kGroup, true},
        {"RTEXT", 0x82, 0x2 | kGroup, true},
        {"CTEXT", 0x82, 0x1 | kGroup, true},
        {"PUSHBUTTON", 0x80, 0x0 | kTabStop, true},
        {"DEFPUSHBUTTON", 0x80, 0x1 | kTabStop, true},
        {"CHECKBOX", 0x80, 0x2 | kTabStop, true},
        {"AUTOCHECKBOX", 0x80, 0x3 | kTabStop, true},
        {"RADIOBUTTON", 0x80, 0x4 | kTabStop, true},
        {"AUTORADIOBUTTON", 0x80, 0x9 | kTabStop, true},
        {"GROUPBOX", 0x80, 0x7, true},
        {"ICON", 0x82, 0x3, true},
        {"EDITTEXT", 0x81, 0x0 | kBorder | kTabStop, false},
        {"LISTBOX", 0x83, 0x1 | kBorder, false},
        {"COMBOBOX", 0x85, 0x1 | kTabStop, false},
        {"SCROLLBAR", 0x84, 0x0, false},
    };
    NameOrId text;
    uint16_t id, x, y, cx = 0, cy = 0;
    uint32_t style;
    uint8_t classByte = 0;
    std::string className;
    if (EatWord("CONTROL")) {
      text = Text(); Comma();
      id = Word(); Comma();
      ControlClass(&classByte, &className); Comma();
      style = Style(kChildVisible); Comma();
      x = Word(); Comma();
      y = Word(); Comma();
      cx = Word(); Comma();
      cy = Word();
    } else {
      const ControlKind* kind = nullptr;
      for (const ControlKind& k : kKinds)
        if (IsWord(k.word)) kind = &k;
      if (!kind) Fail("expected a control");
      // Must be read before Next leaves the keyword. An icon may omit its size, which then stays 0
      // by 0.
      bool icon = IsWord("ICON");
      Next();
      if (kind->hasText) {
        text = Text();
        Comma();
      }
      id = Word(); Comma();
      x = Word(); Comma();
      y = Word();
      style = kChildVisible | kind->style;
      if (!icon) {
        Comma();
        cx = Word(); Comma();
        cy = Word();
        if (Eat(',')) style = Style(style);
      } else if (Eat(',')) {
        cx = Word(); Comma();
        cy = Word();
        if (Eat(',')) style = Style(style);
      }
      classByte = kind->classByte;
    }
    Bytes b;
    b.Word(x), b.Word(y), b.Word(cx), b.Word(cy), b.Word(id);
    b.Dword(style);
    // Class byte 0 means that the class is given by name.
    if (classByte) b.Byte(classByte);
    else b.Sz(className);
    PutNameOrId(b, text);
    b.Byte(0);  // no extra creation bytes
    return b;
  }

  NameOrId Text() {
    NameOrId n;
    if (Peek().kind == Token::String) {
      n.name = Next().text;
    } else {
      n.isId = true;
      n.id = Word();
    }
    return n;
  }

  void ControlClass(uint8_t* classByte, std::string* className) {
    // The order gives the class byte, 0x80 plus the index, so EDIT is 0x81; the entries must not
    // be moved. Other classes keep the spelling of the script.
    static const char* kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    const Token& t = Peek();
    if (t.kind != Token::String && t.kind != Token::Ident) Fail("expected a window class");
    std::string name = Next().text;
    for (int i = 0; i < 6; ++i)
      if (Upper(name) == kClasses[i]) {
        *classByte = static_cast<uint8_t>(0x80 + i);
        return;
      }
    *classByte = 0;
    *className = name;
  }

  // ---- menus ----
  void Menu(const NameOrId& name) {
    SkipLoadOptions();
    std::vector<MenuItem> items = MenuItems();
    // The end of a list is marked on its last item, so an empty one would have no end mark.
    if (items.empty()) Fail("a menu needs items");
    Bytes b;
    b.Word(0), b.Word(0);
    PutMenuItems(b, items);
    Add(kMenu, "", name, std::move(b.Data()));
  }

  std::vector<MenuItem> MenuItems() {
    Begin();
    std::vector<MenuItem> items;
    while (!AtEnd()) {
      MenuItem item;
      if (EatWord("MENUITEM")) {
        if (EatWord("SEPARATOR")) {
          items.push_back(item);
          continue;
        }
        item.text = String();
        Comma();
        item.id = Word();
        item.flags = MenuOptions();
      } else if (EatWord("POPUP")) {
        item.text = String();
        item.flags = MenuOptions() | 0x10;
        item.items = MenuItems();
        if (item.items.empty()) Fail("a popup needs items");
      } else {
        Fail("expected MENUITEM or POPUP");
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  uint16_t MenuOptions() {
    uint16_t flags = 0;
    for (;;) {
      // The comma before an option may be left out, and one that no option follows is put back for
      // the caller.
      size_t save = i_;
      Eat(',');
      if (EatWord("GRAYED")) flags |= 0x01;
      else if (EatWord("INACTIVE")) flags |= 0x02;
      else if (EatWord("CHECKED")) flags |= 0x08;
      else if (EatWord("MENUBARBREAK")) flags |= 0x20;
      else if (EatWord("MENUBREAK")) flags |= 0x40;
      else if (EatWord("HELP")) flags |= 0x4000;
      else {
        i_ = save;
        return flags;
      }
    }
  }

  // Writes items depth first. 0x80 marks the last item of its level, and a popup (0x10) has no id;
  // its items follow its text directly, so a reader must use the popup bit to know what comes
  // next.
  void PutMenuItems(Bytes& b, const std::vector<MenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = items[i];
      uint16_t flags = item.flags | (i + 1 == items.size() ? 0x80 : 0);
      b.Word(flags);
      if (!(flags & 0x10)) b.Word(item.id);
      b.Sz(item.text);
      if (flags & 0x10) PutMenuItems(b, item.items);
    }
  }

  // ---- accelerators ----
  void Accelerators(const NameOrId& name) {
    SkipLoadOptions();
    Begin();
    struct Entry {
      uint8_t flags;
      uint16_t key, id;
    };
    std::vector<Entry> entries;
    while (!AtEnd()) {
      std::string keyText;
      uint16_t key = 0;
      bool fromString = Peek().kind == Token::String;
      if (fromString) {
        keyText = Next().text;
        // '^' and a letter is a control character: ^C and ^c both give 3. A single '^' is an
        // ordinary key.
        if (keyText.size() == 2 && keyText[0] == '^') {
          char c = win16::charset::AnsiUpperChar(keyText[1]);
          if (c < 'A' || c > 'Z') Fail("^ needs a letter");
          key = static_cast<uint16_t>(c - 'A' + 1);
        } else if (keyText.size() == 1) {
          // Where char is signed, the cast keeps a character above 0x7F from being sign-extended:
          // 0xF6 becomes 0x00F6, not 0xFFF6.
          key = static_cast<uint8_t>(keyText[0]);
        } else {
          Fail("an accelerator key is one character or ^ and a letter");
        }
      } else {
        key = Word();
      }
      Comma();
      uint16_t id = Word();
      uint8_t flags = 0;
      bool control = false;
      while (Eat(',')) {
        if (EatWord("VIRTKEY")) flags |= 0x01;
        else if (EatWord("ASCII")) flags &= ~0x01;
        else if (EatWord("NOINVERT")) flags |= 0x02;
        else if (EatWord("SHIFT")) flags |= 0x04;
        else if (EatWord("CONTROL")) flags |= 0x08, control = true;
        else if (EatWord("ALT")) flags |= 0x10;
        else Fail("expected VIRTKEY, ASCII, NOINVERT, SHIFT, CONTROL or ALT");
      }
      // Checked after the options, because whether the key is virtual is known only then.
      if (fromString && keyText[0] == '^' && (flags & 0x01)) Fail("^ keys are ASCII keys");
      // A virtual key named by its letter is the upper-case letter's code.
      if (fromString && (flags & 0x01)) key = static_cast<uint8_t>(win16::charset::AnsiUpperChar(keyText[0]));
      (void)control;
      entries.push_back({flags, key, id});
    }
    if (entries.empty()) Fail("an accelerator table needs entries");
    Bytes b;
    for (size_t i = 0; i < entries.size(); ++i) {
      // 0x80 marks the last entry, which is why an empty table is refused above. An entry takes 5
      // bytes.
      b.Byte(entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0));
      b.Word(entries[i].key);
      b.Word(entries[i].id);
    }
    Add(kAccelerator, "", name, std::move(b.Data()));
  }

  // ---- icons and cursors ----
  static uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }
  // Neither reader checks bounds; the caller compares the file size first.
  static uint32_t Le32(const std::vector<uint8_t>& d, size_t at) { return Le16(d, at) | static_cast<uint32_t>(Le16(d, at + 2)) << 16; }

  // Splits one file into separate resources: an image is stored under a number of its own, and the
  // group, stored under the script's name, lists these numbers. The group is added last because it
  // needs them.
  void IconOrCursor(const NameOrId& name, bool cursor) {
    SkipLoadOptions();
    std::vector<uint8_t> file = ReadDataFile();
    if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != (cursor ? 2 : 1))
      Fail(cursor ? "not a cursor file" : "not an icon file");
    uint16_t count = Le16(file, 4);
    if (count == 0 || file.size() < 6 + 16u * count) Fail("damaged icon or cursor file");
    Bytes group;
    group.Word(0), group.Word(cursor ? 2 : 1), group.Word(count);
    for (uint16_t k = 0; k < count; ++k) {
      size_t e = 6 + 16u * k;
      uint8_t width = file[e], height = file[e + 1], colors = file[e + 2];
      uint16_t planes = Le16(file, e + 4), bits = Le16(file, e + 6);  // a cursor's hot spot
      uint32_t size = Le32(file, e + 8), offset = Le32(file, e + 12);
      // Compared by subtraction, since offset + size could wrap in 32 bits and pass the test.
      if (offset > file.size() || size > file.size() - offset) Fail("damaged icon or cursor file");
      const uint8_t* image = file.data() + offset;
      // Planes and bit count from the image's own header.
      uint16_t imagePlanes = size >= 16 ? static_cast<uint16_t>(image[12] | image[13] << 8) : 1;
      uint16_t imageBits = size >= 16 ? static_cast<uint16_t>(image[14] | image[15] << 8) : 0;
      // Image numbers run on through the whole script, with icons and cursors counted apart, so a
      // second file continues where the first stopped.
      uint16_t id = ++(cursor ? nextCursor_ : nextIcon_);
      Bytes data;
      NameOrId imageName;
      imageName.isId = true;
      imageName.id = id;
      if (cursor) {
        data.Word(planes), data.Word(bits);  // hot spot x, y
        data.Append(image, size);
        Add(kCursor, "", imageName, std::move(data.Data()));
        // The resource begins with the 4-byte hot spot, so the size below grows by 4. The group
        // gives the height doubled, as the image holds two masks one above the other: 32 becomes
        // 64.
        group.Word(width), group.Word(height * 2u);
        group.Word(imagePlanes), group.Word(imageBits);
        group.Dword(size + 4);
      } else {
        data.Append(image, size);
        Add(kIcon, "", imageName, std::move(data.Data()));
        group.Byte(width), group.Byte(height), group.Byte(colors), group.Byte(0);
        // An icon file may leave planes and bit count 0 in its directory; the image header then
        // supplies them.
        group.Word(planes ? planes : imagePlanes), group.Word(bits ? bits : imageBits);
        group.Dword(size);
      }
      group.Word(id);
    }
    Add(cursor ? kGroupCursor : kGroupIcon, "", name, std::move(group.Data()));
  }

  Script& script_;
  const std::vector<Token>& t_;
  size_t i_ = 0;
  bool sawLong_ = false;
  std::string start_;  // where the statement being read began
  std::map<uint16_t, std::string> strings_;
  uint16_t nextIcon_ = 0, nextCursor_ = 0;
  std::vector<Resource> out_;
};

}  // namespace

// A fresh compiler for each call, so image numbering starts again at 1. Errors leave as
// exceptions, and the script's file list grows as data files are read.
std::vector<Resource> Compile(Script& script) { return Compiler(script).Run(); }

}  // namespace rc
