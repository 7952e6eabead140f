/*
 * Calls a routine whose argument types are known only at run time, through libffi. CallRoutine
 * resolves the address to a native function and its signature, and ResultType compares that
 * signature with the one built from the type letters. Only when they agree are the arguments
 * converted into slots and the call made, since a wrong argument list would be undefined
 * behaviour. SignatureFits gives the same verdict without calling.
 */
#include "routine_call.h"

#include <ffi.h>

#include <cstring>

namespace win16::winhelp {
namespace {

// Native signatures are the compiler's names of function types:
// F <result> <arguments> E, where a second char* is written S_.
struct ResultCode {
  const char* code;
  ffi_type* type;
};
// No code here is the beginning of another, so at most one row can match a signature.
const ResultCode kResults[] = {
    {"v", &ffi_type_void},   {"s", &ffi_type_sint16}, {"t", &ffi_type_uint16},
    {"i", &ffi_type_sint32}, {"j", &ffi_type_uint32}, {"l", &ffi_type_sint64},
    {"m", &ffi_type_uint64}, {"Pc", &ffi_type_pointer},
};

// The encoding refers back to a type it has already written. With a char* result even the first
// string argument is S_, which is what stringSeen says at the start. An unknown letter gives "?",
// which matches no valid signature.
std::string ArgumentCodes(std::string_view types, bool stringSeen) {
  if (types.empty()) return "v";
  std::string out;
  for (char t : types) {
    switch (t) {
      case 'u': out += 't'; break;
      case 'i': out += 's'; break;
      case 'U': out += 'j'; break;
      case 'I': out += 'i'; break;
      case 'S': out += stringSeen ? "S_" : "Pc"; stringSeen = true; break;
      default: return "?";
    }
  }
  return out;
}

ffi_type* ResultType(const char* signature, std::string_view types) {
  std::string_view s = signature ? signature : "";
  if (s.size() < 3 || s.front() != 'F' || s.back() != 'E') return nullptr;
  // Strips F and E, leaving the result followed by the arguments. "FiPcjE" becomes "iPcj": i is
  // the result, and "Pcj" is what the letters SU produce.
  s = s.substr(1, s.size() - 2);
  for (const ResultCode& r : kResults) {
    std::string_view code = r.code;
    if (s.substr(0, code.size()) != code) continue;
    if (s.substr(code.size()) == ArgumentCodes(types, code == "Pc")) return r.type;
  }
  return nullptr;
}

ffi_type* ArgumentType(char t) {
  switch (t) {
    case 'u': return &ffi_type_uint16;
    case 'i': return &ffi_type_sint16;
    case 'U': return &ffi_type_uint32;
    case 'I': return &ffi_type_sint32;
    // Any letter but the four above counts as a pointer, so the letters must have passed
    // ValidArgumentTypes first.
    default: return &ffi_type_pointer;
  }
}

union Slot {
  uint16_t u;
  int16_t i;
  uint32_t U;
  int32_t I;
  char* s;
};

}  // namespace

bool ValidArgumentTypes(std::string_view types) {
  if (types.size() > 16) return false;
  for (char t : types)
    if (!std::strchr("uiUIS", t) || !t) return false;
  return true;
}

bool SignatureFits(const char* signature, std::string_view types) {
  return ValidArgumentTypes(types) && ResultType(signature, types) != nullptr;
}

bool CallRoutine(FARPROC routine, std::string_view types, std::vector<RoutineArg>& args,
                 std::string* error) {
  kernel::ResolvedEntry entry = kernel::ResolveCodeAddress(routine.address);
  ffi_type* result = entry.fn && ValidArgumentTypes(types) ? ResultType(entry.signature, types) : nullptr;
  if (!result || args.size() != types.size()) {
    if (error) *error = "rutinen tar andra argument";
    return false;
  }
  size_t n = types.size();
  std::vector<ffi_type*> argTypes(n);
  // Sized once and not grown afterwards, because values holds pointers into it until the call is
  // made.
  std::vector<Slot> slots(n);
  std::vector<void*> values(n);
  for (size_t k = 0; k < n; ++k) {
    argTypes[k] = ArgumentType(types[k]);
    Slot& slot = slots[k];
    switch (types[k]) {
      // Only the low 16 bits are passed on, so 65537 arrives as 1.
      case 'u': slot.u = static_cast<uint16_t>(args[k].number); values[k] = &slot.u; break;
      case 'i': slot.i = static_cast<int16_t>(args[k].number); values[k] = &slot.i; break;
      case 'U': slot.U = static_cast<uint32_t>(args[k].number); values[k] = &slot.U; break;
      case 'I': slot.I = static_cast<int32_t>(args[k].number); values[k] = &slot.I; break;
      // Passes the string's own buffer, not a copy. The routine may change the characters in
      // place, and args must stay untouched until the call returns.
      default: slot.s = args[k].text.data(); values[k] = &slot.s; break;
    }
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), result, argTypes.data()) != FFI_OK) {
    if (error) *error = "rutinen kan inte anropas";
    return false;
  }
  // libffi widens small integer results to a full register, so the buffer has to be larger than
  // the declared type. Its content is then dropped.
  uint64_t answer[2] = {0, 0};
  ffi_call(&cif, FFI_FN(entry.fn), answer, values.data());
  return true;
}

}  // namespace win16::winhelp
