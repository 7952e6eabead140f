// Code addresses.
//
// A far procedure is a 32-bit selector:offset address in the kernel's entry
// table. Each entry holds a few bytes of simulated code and the native
// function behind it. A call looks at the entry's bytes first: a far jump
// there (EA off seg, at byte 0 or after a 3-byte "MOV AX, imm16" prologue)
// sends the call on to the entry at that address, else the entry's own
// function runs. That is how a patch of an export diverts every caller.
#pragma once

#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "types.h"

namespace win16 {

using NativeFn = void (*)();

namespace kernel {

struct ResolvedEntry {
  NativeFn fn = nullptr;
  const char* signature = nullptr;
};

// Follows far jumps from addr to the entry whose function runs.
ResolvedEntry ResolveCodeAddress(DWORD addr);
// The address of a native function as a callback entry; the same function
// always gets the same address.
DWORD CodeAddressOf(NativeFn fn, const char* signature);
// The address under which a module registered fn as an export, or 0.
DWORD ExportAddressOf(NativeFn fn);
// A call through an address that leads nowhere, or with another signature
// than the entry's function has, is a fault: it reports and aborts.
[[noreturn]] void BadCall(DWORD addr, const char* wanted, const char* found);

}  // namespace kernel

template <class Sig>
inline const char* SignatureOf() {
  return typeid(Sig).name();
}

}  // namespace win16

// An untyped far procedure, as GetProcAddress returns it.
struct FARPROC {
  DWORD address = 0;

  constexpr FARPROC() = default;
  constexpr FARPROC(std::nullptr_t) {}
  static constexpr FARPROC FromAddress(DWORD a) {
    FARPROC p;
    p.address = a;
    return p;
  }
  explicit constexpr operator bool() const { return address != 0; }
  constexpr bool operator!() const { return address == 0; }
  friend constexpr bool operator==(FARPROC a, FARPROC b) { return a.address == b.address; }
  friend constexpr bool operator==(FARPROC a, std::nullptr_t) { return a.address == 0; }
};
static_assert(sizeof(FARPROC) == 4);

namespace win16 {

template <class Sig>
class Proc;

// A far procedure of a known signature. A native function converts to one
// implicitly (it gets a callback entry); calling it goes through the entry
// table.
template <class R, class... A>
class Proc<R(A...)> {
 public:
  using Native = R (*)(A...);

  constexpr Proc() = default;
  constexpr Proc(std::nullptr_t) {}
  Proc(Native fn)
      : address_(fn ? kernel::CodeAddressOf(reinterpret_cast<NativeFn>(fn), SignatureOf<R(A...)>())
                    : 0) {}
  explicit constexpr Proc(FARPROC p) : address_(p.address) {}
  static constexpr Proc FromAddress(DWORD a) { return Proc(FARPROC::FromAddress(a)); }

  constexpr operator FARPROC() const { return FARPROC::FromAddress(address_); }
  constexpr DWORD Address() const { return address_; }
  explicit constexpr operator bool() const { return address_ != 0; }
  constexpr bool operator!() const { return address_ == 0; }
  friend constexpr bool operator==(Proc a, Proc b) { return a.address_ == b.address_; }
  friend constexpr bool operator==(Proc a, std::nullptr_t) { return a.address_ == 0; }

  R operator()(A... a) const {
    kernel::ResolvedEntry e = kernel::ResolveCodeAddress(address_);
    const char* wanted = SignatureOf<R(A...)>();
    if (!e.fn || (e.signature != wanted && std::strcmp(e.signature, wanted) != 0))
      kernel::BadCall(address_, wanted, e.signature);
    return reinterpret_cast<Native>(e.fn)(a...);
  }

 private:
  DWORD address_ = 0;
};

// Calls a system export through its entry, so that a patch of the entry
// diverts the call. The public API functions of GDI, USER and the drivers
// are written with this.
template <auto Fn, class... A>
inline auto CallExport(A&&... a) {
  using Sig = std::remove_pointer_t<decltype(Fn)>;
  static DWORD address = 0;
  if (address == 0) address = kernel::ExportAddressOf(reinterpret_cast<NativeFn>(Fn));
  if (address == 0) return Fn(static_cast<A&&>(a)...);  // not registered (yet)
  return Proc<Sig>::FromAddress(address)(static_cast<A&&>(a)...);
}

}  // namespace win16

#define SELECTOROF_ADDR(a) ((WORD)((DWORD)(a) >> 16))
#define OFFSETOF_ADDR(a) ((WORD)(DWORD)(a))
