// win16dump: lists the exports (ordinal and name) and resources (type, id
// or name, size) of a module file, like the header dump of the old SDK.
//
//   win16dump MODULE.DLL...
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "win16/module.h"

namespace {

// Gives null for a number without a name here, which Dump prints as a number sign and the number,
// such as #11.
const char* TypeName(WORD id) {
  switch (id) {
    case 1: return "CURSOR";
    case 2: return "BITMAP";
    case 3: return "ICON";
    case 4: return "MENU";
    case 5: return "DIALOG";
    case 6: return "STRING";
    case 7: return "FONTDIR";
    case 8: return "FONT";
    case 9: return "ACCELERATOR";
    case 10: return "RCDATA";
    case 12: return "GROUP_CURSOR";
    case 14: return "GROUP_ICON";
    case 16: return "VERSION";
  }
  return nullptr;
}

int Dump(const char* path) {
  // Loading runs the library's own initialisers. RTLD_NOW resolves its symbols at once, so a
  // missing one is reported here and not during the dump.
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "win16dump: %s\n", dlerror());
    return 1;
  }
  using ModuleFn = const win16::ModuleDef* (*)();
  // A module file is told from an ordinary shared library by this one exported function, which
  // returns the description.
  auto fn = reinterpret_cast<ModuleFn>(dlsym(library, "win16_module"));
  const win16::ModuleDef* def = fn ? fn() : nullptr;
  if (!def) {
    std::fprintf(stderr, "win16dump: %s is not a module file\n", path);
    dlclose(library);
    return 1;
  }
  std::printf("Module %s (%s)\n", def->name, def->isProgram ? "program" : "library");
  std::printf("  LibMain %s, WEP %s\n", def->libMain ? "yes" : "no", def->wep ? "yes" : "no");
  std::printf("\nExports: %zu\n  ord  name\n", def->exportCount);
  for (size_t i = 0; i < def->exportCount; ++i)
    std::printf("  %3u  %s\n", def->exports[i].ordinal, def->exports[i].name);
  size_t count = def->resources ? def->resources->count : 0;
  std::printf("\nResources: %zu\n  %-14s %-20s %8s\n", count, "type", "name", "bytes");
  for (size_t i = 0; i < count; ++i) {
    const win16::ResourceDef& r = def->resources->entries[i];
    std::string type = r.typeName ? r.typeName : TypeName(r.typeId) ? TypeName(r.typeId) : "#" + std::to_string(r.typeId);
    std::string name = r.name ? r.name : std::to_string(r.nameId);
    std::printf("  %-14s %-20s %8u\n", type.c_str(), name.c_str(), static_cast<unsigned>(r.size));
  }
  // def comes from the loaded library, so the library is closed only after the last line has been
  // printed.
  dlclose(library);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win16dump MODULE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) std::printf("\n");
    // A module that fails does not stop the rest; the exit status is 1 if one failed, and 2 is
    // kept for wrong usage.
    status |= Dump(argv[i]);
  }
  return status;
}
