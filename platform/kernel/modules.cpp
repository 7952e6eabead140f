// Modules: system modules built into the process, libraries loaded from
// their files by DOS path, and the programs WinExec starts.
#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "selectors.h"
#include "win16/charset.h"
#include "win16/dos.h"
#include "win16/drives.h"
#include "win16/faults.h"
#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/task.h"

namespace win16::kernel {
namespace {

// One registered module. Register builds it with a fresh data selector as its handle, and
// Unregister takes it apart again. The list owns it through a unique_ptr, so a Module pointer
// stays good when a nested load makes the vector grow, but not once Unregister has erased its
// entry.
struct Module {
  HINSTANCE handle = 0;
  std::string name;     // module name, upper case
  std::string dosPath;  // full DOS path of its file
  const ModuleDef* def = nullptr;
  void* library = nullptr;  // dlopen handle; null for modules of this process
  // Load address of the shared object as dladdr reports it. It stays null for modules that were
  // not loaded through dlopen, and Unregister then skips the callback cleanup.
  const void* objectBase = nullptr;
  CodeSegment* code = nullptr;
  std::vector<DWORD> exportAddress;  // parallel to def->exports
  // Number of loads not yet given back; FreeOne unloads the module when it reaches zero. System
  // modules stay at 1.
  int usage = 0;
  bool system = false;
};

struct Program {
  const ModuleDef* def;
  ProgramMain main;
};

struct Modules {
  // Recursive because libMain and wep run with it held, and they may call LoadLibrary, FreeLibrary
  // or GetProcAddress on the same thread.
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<Module>> list;
  // Lets FreeTaskLibraries give back what a task still holds when it ends. An entry is erased when
  // its count reaches zero.
  std::map<std::pair<HTASK, HINSTANCE>, int> taskLoads;  // LoadLibrary counts per task
  std::map<std::string, Program> programs;
  std::set<std::pair<std::string, std::string>> hidden;  // module and export names a test hid
  std::set<std::string> refused;  // file names LoadLibrary fails for, as a test asked
};

// Built on first use, so the static initializers of other files can register modules at any time,
// and never deleted, so no static destructor can find it gone.
Modules& M() {
  static Modules* m = new Modules;
  return *m;
}

// The caller holds the mutex, and the result is good only while it does.
Module* ByHandle(Modules& m, HINSTANCE h) {
  for (auto& mod : m.list)
    if (mod->handle == h) return mod.get();
  return nullptr;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StripExtension(const std::string& name) {
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A name with a path must equal the full DOS path. A bare name matches either the module name
// without extension or the file name: "shell.dll" gives the stem SHELL and the base SHELL.DLL. The
// caller holds the mutex.
Module* ByName(Modules& m, const std::string& anyName) {
  std::string up = charset::AnsiUpperString(anyName);
  std::string base = BaseName(up);
  std::string stem = StripExtension(base);
  bool hasPath = base.size() != up.size();
  for (auto& mod : m.list) {
    if (hasPath) {
      if (mod->dosPath == up) return mod.get();
    } else if (mod->name == stem || BaseName(mod->dosPath) == base) {
      return mod.get();
    }
  }
  return nullptr;
}

// Leaves usage at 0, so each caller sets it. A failure returns null with the selector released and
// nothing added to the list.
Module* Register(Modules& m, const ModuleDef* def, const std::string& dosPath) {
  auto mod = std::make_unique<Module>();
  WORD data = NewSelector(SegmentKind::Data);
  if (!data) return nullptr;
  mod->handle = data;
  mod->name = charset::AnsiUpperString(def->name);
  mod->dosPath = charset::AnsiUpperString(dosPath);
  mod->def = def;
  mod->code = NewCodeSegment(def->exportCount, data);
  if (!mod->code) {
    ReleaseSelector(data);
    return nullptr;
  }
  // Every export gets its own code entry, pushed in table order, because GetProcAddress uses the
  // index in def->exports to pick from exportAddress.
  for (size_t i = 0; i < def->exportCount; ++i) {
    const ExportDef& e = def->exports[i];
    DWORD address = AddCodeEntry(mod->code, e.fn, e.signature());
    mod->exportAddress.push_back(address);
    RegisterExportAddress(e.fn, address);
  }
  m.list.push_back(std::move(mod));
  return m.list.back().get();
}

// Erasing the list entry destroys the module, so a caller must copy out whatever it still needs
// first. It neither calls wep nor closes the library.
void Unregister(Modules& m, Module* mod) {
  FreeCodeSegment(mod->code);
  if (mod->objectBase) ForgetCallbacksOfObject(mod->objectBase);
  ReleaseSelector(mod->handle);
  for (auto it = m.list.begin(); it != m.list.end(); ++it) {
    if (it->get() == mod) {
      m.list.erase(it);
      return;
    }
  }
}

// Where Windows looks for a library given without a path: the current
// directory, the Windows and system directories, the task's own
// directory, then the directories of PATH.
std::string Search(const std::string& name) {
  std::string full;
  return dos::SearchFile(name, &full) ? charset::AnsiUpperString(full) : std::string();
}

// Drops one use and unloads at zero: with usage 2 it only counts down to 1, with usage 1 it goes
// on. wep has to run while the module is still registered, and dlclose comes last because def and
// the exported functions may lie inside the library.
void FreeOne(Modules& m, Module* mod) {
  if (mod->system || --mod->usage > 0) return;
  if (mod->def->wep) mod->def->wep(0);
  void* library = mod->library;
  Unregister(m, mod);
  if (library) dlclose(library);
}

// Session reset in two passes: libraries first, each through FreeOne so that its wep runs, then
// whatever non-system modules remain. System modules survive.
void FreeAllLibraries() {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  m.taskLoads.clear();
  // The list is searched afresh on each round, since wep may load or free other modules and so
  // invalidate an iterator.
  for (;;) {
    Module* victim = nullptr;
    for (auto it = m.list.rbegin(); it != m.list.rend(); ++it)
      if (!(*it)->system && !(*it)->def->isProgram) victim = it->get();
    if (!victim) break;
    // Forces the count so that the single FreeOne call unloads the module, however many loads were
    // outstanding.
    victim->usage = 1;
    FreeOne(m, victim);
  }
  // Programs registered by WinExec end with their session.
  for (;;) {
    Module* victim = nullptr;
    for (auto& mod : m.list)
      if (!mod->system) victim = mod.get();
    if (!victim) break;
    Unregister(m, victim);
  }
}

// Runs during static initialization, so the hooks are in place without any explicit setup call.
// The null passed to RefuseLoad empties the list of refused names.
[[maybe_unused]] const bool kRegistered = [] {
  AddSessionResetHook(&FreeAllLibraries);
  AddSessionResetHook(&win16::faults::ShowAllExports);
  AddSessionResetHook([] { win16::faults::RefuseLoad(nullptr); });
  return true;
}();

}  // namespace

// The single use counted here belongs to no task, so it is not in taskLoads. For a program,
// FreeTaskLibraries removes the module when its task ends.
HINSTANCE RegisterModule(const ModuleDef* def, const char* dosPath) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = Register(m, def, dosPath);
  if (!mod) return 0;
  mod->usage = 1;
  return mod->handle;
}

HINSTANCE AddSystemModule(const ModuleDef* def, const char* fileName) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = Register(m, def, std::string("C:\\WINDOWS\\SYSTEM\\") + fileName);
  if (!mod) return 0;
  mod->system = true;
  mod->usage = 1;
  return mod->handle;
}

const ModuleDef* ModuleDefOf(HINSTANCE module) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByHandle(m, module);
  return mod ? mod->def : nullptr;
}

// Gives back every load the task did not free itself, then drops the task's own program module.
void FreeTaskLibraries(HTASK task) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  // The counts are copied out and erased before anything is freed, because a wep may call
  // FreeLibrary or LoadLibrary and change taskLoads during the loop.
  std::vector<std::pair<HINSTANCE, int>> owed;
  for (auto it = m.taskLoads.begin(); it != m.taskLoads.end();) {
    if (it->first.first == task) {
      owed.emplace_back(it->first.second, it->second);
      it = m.taskLoads.erase(it);
    } else {
      ++it;
    }
  }
  // The handle is looked up again for every release, as an earlier one may already have unloaded
  // the module. A task that loaded a library three times and freed it once gives back two here.
  for (auto [handle, count] : owed)
    for (int i = 0; i < count; ++i)
      if (Module* mod = ByHandle(m, handle)) FreeOne(m, mod);
  // A program's module goes with its task, so GetModuleHandle stops
  // finding a program that has ended.
  if (Module* own = ByHandle(m, TaskInstance(task)); own && !own->system && own->def->isProgram)
    Unregister(m, own);
}

void RegisterProgram(const char* name, const ModuleDef* def, ProgramMain main) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  m.programs[charset::AnsiUpperString(name)] = Program{def, std::move(main)};
}

}  // namespace win16::kernel

using namespace win16::kernel;

// A bare name is tried against the registered modules first and then searched on disk; a name with
// a path is resolved directly. Success returns the handle. Results below 32 are error codes, as
// Windows callers expect.
HINSTANCE LoadLibrary(LPCSTR path) {
  if (!path || !*path) return 2;
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  std::string name = path;
  // Compares the last path component as the caller wrote it, before any ".DLL" is added.
  if (!m.refused.empty()) {
    size_t cut = name.find_last_of("\\/:");
    std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    if (m.refused.count(win16::charset::AnsiUpperString(file))) return 2;  // file not found
  }
  bool hasPath = name.find_first_of("\\/:") != std::string::npos;
  std::string dosPath;
  if (hasPath) {
    if (!win16::dos::FullPath(name, &dosPath)) return 3;  // path not found
  } else {
    // System modules are found here by name, with no disk access. The load is noted for the task
    // even when usage does not move; FreeOne ignores system modules later.
    if (Module* loaded = ByName(m, name)) {
      if (!loaded->system) ++loaded->usage;
      ++m.taskLoads[{GetCurrentTask(), loaded->handle}];
      return loaded->handle;
    }
    std::string file = win16::charset::AnsiUpperString(name);
    if (file.find('.') == std::string::npos) file += ".DLL";
    dosPath = Search(file);
    if (dosPath.empty()) return 2;  // file not found
  }
  // The resolved path may belong to a module that is already registered. Sharing it keeps libMain
  // from running a second time.
  for (auto& mod : m.list) {
    if (mod->dosPath == dosPath) {
      if (!mod->system) ++mod->usage;
      ++m.taskLoads[{GetCurrentTask(), mod->handle}];
      return mod->handle;
    }
  }
  std::string host;
  struct stat st {};
  // Checked apart from dlopen so that an absent file gives 2, not 11.
  if (!win16::dos::HostPath(dosPath, &host) || stat(host.c_str(), &st) != 0) return 2;
  // RTLD_NOW makes unresolved symbols fail here as error 11, not later in the middle of a call.
  void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 11;  // not a valid module file
  using ModuleFn = const win16::ModuleDef* (*)();
  auto fn = reinterpret_cast<ModuleFn>(dlsym(library, "win16_module"));
  const win16::ModuleDef* def = fn ? fn() : nullptr;
  // A program's module cannot be loaded as a library; WinExec starts those.
  if (!def || def->isProgram) {
    dlclose(library);
    return 11;
  }
  Module* mod = Register(m, def, dosPath);
  if (!mod) {
    dlclose(library);
    return 0;  // out of memory
  }
  Dl_info info{};
  // Set before libMain runs, so that a library that refuses to start also has its callbacks
  // forgotten by Unregister.
  if (dladdr(reinterpret_cast<void*>(fn), &info)) mod->objectBase = info.dli_fbase;
  mod->library = library;
  mod->usage = 1;
  // The module is already registered with usage 1, so libMain can look itself up by handle or
  // name. If it returns 0 the module goes away without wep, and no load is noted for the task.
  if (def->libMain) {
    char cmdLine[1] = {0};
    if (def->libMain(mod->handle, mod->handle, def->heapSize, cmdLine) == 0) {
      Unregister(m, mod);
      dlclose(library);
      return 20;  // the library refused to start
    }
  }
  ++m.taskLoads[{GetCurrentTask(), mod->handle}];
  return mod->handle;
}

void FreeLibrary(HINSTANCE module) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByHandle(m, module);
  if (!mod) return;
  // The task's count goes down before FreeOne, so FreeTaskLibraries will not give back the same
  // load again.
  auto it = m.taskLoads.find({GetCurrentTask(), module});
  if (it != m.taskLoads.end() && --it->second == 0) m.taskLoads.erase(it);
  FreeOne(m, mod);
}

// A name whose pointer value fits in 16 bits is an ordinal: MAKEINTRESOURCE(5) finds the export
// with ordinal 5. Other names are compared without regard to case.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByHandle(m, module);
  if (!mod || !name) return nullptr;
  const win16::ModuleDef* def = mod->def;
  for (size_t i = 0; i < def->exportCount; ++i) {
    const win16::ExportDef& e = def->exports[i];
    bool match = IS_INTRESOURCE(name)
                     ? e.ordinal == static_cast<WORD>(reinterpret_cast<uintptr_t>(name))
                     : win16::charset::AnsiUpperString(name) ==
                           win16::charset::AnsiUpperString(e.name);
    if (!match) continue;
    if (m.hidden.count({def->name, e.name})) return nullptr;
    return FARPROC::FromAddress(mod->exportAddress[i]);
  }
  return nullptr;
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return 0;
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByName(m, name);
  return mod ? mod->handle : 0;
}

// Cuts the path to fit and always ends it with a NUL: for "C:\WINDOWS\X.EXE" and size 4 the buffer
// holds "C:\" and the result is 3. An unknown handle gives an empty string and 0.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByHandle(m, module);
  if (!mod) {
    buffer[0] = 0;
    return 0;
  }
  size_t n = std::min(mod->dosPath.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, mod->dosPath.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetModuleUsage(HINSTANCE module) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  Module* mod = ByHandle(m, module);
  return mod ? mod->usage : 0;
}

// Splits the command line at the first space after the program name: " notepad.exe  a.txt b" gives
// the program "notepad.exe" and the arguments "a.txt b". Only names given to RegisterProgram can
// start; no file is read. Each call registers a module of its own, so two runs of one program have
// different handles.
HINSTANCE WinExec(LPCSTR cmdLine, UINT show) {
  if (!cmdLine) return 2;
  std::string line = cmdLine;
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return 2;
  size_t end = line.find(' ', start);
  std::string program = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::string args;
  if (end != std::string::npos) {
    size_t from = line.find_first_not_of(' ', end);
    if (from != std::string::npos) args = line.substr(from);
  }
  Modules& m = M();
  ProgramMain main;
  const win16::ModuleDef* def = nullptr;
  std::string name = StripExtension(BaseName(win16::charset::AnsiUpperString(program)));
  {
    // Held only for the lookup. The entry is copied out, so the task is started without this lock.
    std::lock_guard lock(m.mutex);
    auto it = m.programs.find(name);
    if (it == m.programs.end()) return 2;
    main = it->second.main;
    def = it->second.def;
  }
  std::string dosPath;
  if (program.find_first_of("\\:") == std::string::npos ||
      !win16::dos::FullPath(program, &dosPath))
    dosPath = "C:\\WINDOWS\\" + name + ".EXE";
  if (!def) return 11;
  HINSTANCE instance = RegisterModule(def, dosPath.c_str());
  if (!instance) return 0;
  // The arguments are captured by value, because the task's function may run after this call has
  // returned.
  StartTask(name.c_str(), instance, [main, instance, args, show] {
    return main(instance, args.c_str(), show);
  });
  return instance;
}

namespace win16::faults {

void HideExport(const char* moduleName, const char* exportName) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  m.hidden.insert({charset::AnsiUpperString(moduleName), charset::AnsiUpperString(exportName)});
}

void ShowAllExports() {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  m.hidden.clear();
}

void RefuseLoad(const char* fileName) {
  Modules& m = M();
  std::lock_guard lock(m.mutex);
  if (!fileName) m.refused.clear();
  else m.refused.insert(charset::AnsiUpperString(fileName));
}

}  // namespace win16::faults
