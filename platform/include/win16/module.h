// How a module (system module, library or program) declares itself.
//
// Every module has one table of exports in ordinal order and one resource
// table compiled from its resource script. A library's shared object defines
// `win16_module()`, which the kernel reads when LoadLibrary maps it:
//
//   static const win16::ExportDef kExports[] = {
//       win16::Export(1, "STARTRECORD", StartRecord),
//       ...
//   };
//   WIN16_LIBRARY(kExports, LibMain, WEP)
//
// WIN16_MODULE_NAME is set by the build (win16_library / win16_program).
#pragma once

#include <cstddef>

#include "proc.h"
#include "types.h"

namespace win16 {

struct ExportDef {
  WORD ordinal;
  const char* name;  // upper case, as the export table writes it
  NativeFn fn;
  const char* (*signature)();
};

template <class R, class... A>
inline ExportDef Export(WORD ordinal, const char* name, R (*fn)(A...)) {
  return ExportDef{ordinal, name, reinterpret_cast<NativeFn>(fn), &SignatureOf<R(A...)>};
}

struct ResourceDef {
  WORD typeId;           // RT_* number, or 0 when typeName is set
  const char* typeName;  // user-defined type given by name ("INSTALLDATA"), upper case
  WORD nameId;           // numeric id, or 0 when name is set
  const char* name;      // name in upper case
  const BYTE* data;
  DWORD size;
};

struct ResourceTable {
  const ResourceDef* entries;
  size_t count;
};

using LibMainFn = int (*)(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine);
using WepFn = int (*)(int exitType);

struct ModuleDef {
  const char* name;  // module name in upper case ("KGCAPTR1", "GDI")
  const ExportDef* exports;
  size_t exportCount;
  const ResourceTable* resources;
  LibMainFn libMain;  // may be null
  WepFn wep;          // may be null
  bool isProgram;
  WORD heapSize = 0;  // the local heap its LibMain is told of (HEAPSIZE)
};

}  // namespace win16

#define WIN16_STRINGIFY2(x) #x
#define WIN16_STRINGIFY(x) WIN16_STRINGIFY2(x)
#define WIN16_CONCAT2(a, b) a##b
#define WIN16_CONCAT(a, b) WIN16_CONCAT2(a, b)

#ifdef WIN16_MODULE_NAME
// The resource table the build generated for this module.
#define WIN16_RESOURCES_SYMBOL WIN16_CONCAT(win16_resources_, WIN16_MODULE_NAME)
extern "C" const win16::ResourceTable WIN16_RESOURCES_SYMBOL;

#define WIN16_MODULE_DEF_(exports, libMain, wep, isProgram, heapSize)                        \
  extern "C" const win16::ModuleDef* win16_module() {                                       \
    static const win16::ModuleDef def{WIN16_STRINGIFY(WIN16_MODULE_NAME),                   \
                                      exports,                                              \
                                      sizeof(exports) / sizeof(exports[0]),                 \
                                      &WIN16_RESOURCES_SYMBOL,                              \
                                      libMain,                                              \
                                      wep,                                                  \
                                      isProgram,                                            \
                                      heapSize};                                            \
    return &def;                                                                            \
  }

// A library: LibMain and WEP may be nullptr.
#define WIN16_LIBRARY(exports, libMain, wep) WIN16_MODULE_DEF_(exports, libMain, wep, false, 0)
// A library with a local heap of that many bytes, as its HEAPSIZE line gave.
#define WIN16_LIBRARY_HEAP(exports, libMain, wep, heapSize) \
  WIN16_MODULE_DEF_(exports, libMain, wep, false, heapSize)
// A program: its exports (window procedures, callbacks given by name).
#define WIN16_PROGRAM(exports) WIN16_MODULE_DEF_(exports, nullptr, nullptr, true, 0)
#endif
