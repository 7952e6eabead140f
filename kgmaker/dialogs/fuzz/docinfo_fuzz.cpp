// Feeds the field exchange document-information blocks of any size and
// content, as a container could hand them over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <framework/resources.h>
#include <win16/module.h>
#include <zubra_install.h>

#include "dialogs/zubra_fields.h"

namespace {

// The module needs an export table to be registered; a lone WEP that returns 1 is enough, as no
// input calls into the program itself.
const win16::ExportDef kNoExports[] = {win16::Export(1, "WEP", +[](int) { return 1; })};
const win16::ResourceTable kNoResources{nullptr, 0};
const win16::ModuleDef kProgram{"KGMAKER", kNoExports, 1, &kNoResources, nullptr, nullptr, true};

// The session, the libraries and the bound fields are set up on the first input and kept for the
// whole run, so later inputs pay only for the read. Both libraries are installed before
// BindLibrary looks for them.
CKGZubraFields* Bound() {
  static CKGZubraFields* fields = [] {
    auto* session = new win16::testing::TempSession;
    AfxSetInstanceHandle(win16::kernel::RegisterModule(&kProgram, "C:\\KINOGLYF\\KGMAKER.EXE"));
    session->InstallModule("KGZUBRA1.DLL", "C:\\KINOGLYF");
    zubra::testing::InstallZubra(*session);
    auto* f = new CKGZubraFields;
    // Without a bound library the inputs would test nothing, so the run stops here.
    if (!f->BindLibrary()) std::abort();
    return f;
  }();
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CKGZubraFields* fields = Bound();
  if (size < 2) return 0;
  // The first two bytes, low byte first, give a size from 0 to 1023: 0x36 0x01 gives 310, and 0x00
  // 0x04 wraps to 0.
  DWORD blockSize = (data[0] | data[1] << 8) % 1024;
  data += 2, size -= 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  if (!block) return 0;
  // An empty block has no memory to lock. In a larger one, bytes beyond the input stay zero.
  if (blockSize) {
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(p, data, std::min<size_t>(size, blockSize));
    GlobalUnlock(block);
  }
  BOOL read = fields->ReadDocInfo(block);
  // The note handle fills bytes 308 and 309, so a shorter block must be refused.
  if (blockSize < 310 && read) std::abort();
  // The comparison needs an input that reaches byte 309 itself.
  if (read && size >= 310 && fields->GetNoteHandle() != static_cast<WORD>(data[308] | data[309] << 8))
    std::abort();
  fields->HostAcceptsUpdates();
  GlobalFree(block);
  return 0;
}
