// Run-length coding of blobs: a control byte of 0x80 or more repeats the
// next byte (control - 0x80) times; a control byte below 0x80 is followed
// by that many literal bytes.
#pragma once

#include <win16.h>

#include <cstddef>

// Longest coding of n bytes: every packet of 126 literals costs one control
// byte, plus a short tail.
constexpr size_t RleMaxCodedLength(size_t n) { return n + n / 126 + 2; }

// Codes n bytes into out (room for RleMaxCodedLength(n)); returns the coded
// length. The input is left unchanged.
size_t RleEncode(const BYTE* in, size_t n, BYTE* out);

// Expands a coding into out; returns the expanded length, or -1 when the
// coding is cut short or would not fit capacity bytes.
long RleDecode(const BYTE* in, size_t n, BYTE* out, size_t capacity);
