// SVCODEC: conversion of 11025 Hz sound between PCM (8 or 16 bits, mono or
// stereo) and mono IMA ADPCM through conversion objects.
//
// A conversion is a 32-bit far pointer to the object (selector:offset),
// 0 when refused. Callers that bind the library by name call its entries
// through these types; a call with another signature is refused by the
// kernel.
//
// svConvert with an empty source (*sourceLength == 0) marks the end of the
// stream: it writes out what the object still holds, and an encoder pads
// its last partial block by repeating the final sample. Repeat the call
// until it produces nothing.
#pragma once

#include <win16.h>

using SvInitConversionFn = DWORD(LPVOID source, UINT sourceSize, LPVOID destination,
                                 UINT destinationSize);
using SvIsConvertSupportedFn = BOOL(LPVOID source, UINT sourceSize, LPVOID destination,
                                    UINT destinationSize);
using SvConvertFn = DWORD(DWORD conversion, LPVOID source, LPDWORD sourceLength,
                          LPVOID destination, LPDWORD destinationLength);
using SvFreeFn = void(DWORD conversion);
using SvResetFn = int(DWORD conversion);
using SvGetRatioFn = int(DWORD conversion, LPINT sourceBytes, LPINT destinationBytes);

using SvInitConversionProc = win16::Proc<SvInitConversionFn>;
using SvConvertProc = win16::Proc<SvConvertFn>;
using SvFreeProc = win16::Proc<SvFreeFn>;

// The entries themselves (the library's exports call these).
SvInitConversionFn svInitConversion;
SvIsConvertSupportedFn svIsConvertSupported;
SvConvertFn svConvert;
SvFreeFn svFree;
SvResetFn svReset;
SvGetRatioFn svGetRatio;
