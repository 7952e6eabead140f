/*
 * Maps the id of a fatal error to its built-in text by position: the id less IDS_FATAL_FIRST is
 * the index, so the order of the table must follow the ids without gaps. A hex escape takes in
 * every hex digit after it, so a letter from a to f straight after one needs a split literal.
 */
#include "foundation/fataltexts.h"

#include <iterator>

namespace {

// Windows-1252: \xE4 is ä, \xE5 å, \xF6 ö.
constexpr const char* kTexts[] = {
    "Fel vid tilldelning av minne",        // 257
    "Fel vid frig\xF6rande av minne",      // 258
    "Fel vid l\xE5sning av minne",         // 259
    "Fel vid \xF6ppning av fil",           // 260
    "Fel vid skapande av fil",             // 261
    "Fel vid st\xE4ngning av fil",         // 262
    "Fel vid l\xE4sning av fil",           // 263
    "Fel vid skrivning av fil",            // 264
    "MAKEPROCINSTANCE-fel",                // 265
    "Fel n\xE4r dialogruta skapades",      // 266
    "Fel n\xE4r meddelanderuta skapades",  // 267
    "Fel n\xE4r mark\xF6r l\xE4stes in",   // 268
    "Fel vid omallokering av minne",       // 269
    "Fel n\xE4r objekt raderades",         // 270
    "Fel - LocalAlloc",                    // 271
    "Fel - LocalFree",                     // 272
    "Fel - LocalLock",                     // 273
    "Fel n\xE4r f\xF6nster skapades",      // 274
    "Fel n\xE4r f\xF6nster st\xE4ngdes",   // 275
    "Fel vid registrering av klass",       // 276
    "Fel - Tom stack",                     // 277
    "Fel - Undantag som inte hanterades",  // 278
    "Fel - Felaktig stack",                // 279
    "Fel - Mervo Kinoglyph",               // 280
};

}  // namespace

const char* FatalTextOf(UINT id) {
  // With 257 as first id, 280 gives index 23, the last of 24, and 281 gives nullptr.
  if (id < IDS_FATAL_FIRST || id >= IDS_FATAL_FIRST + std::size(kTexts)) return nullptr;
  return kTexts[id - IDS_FATAL_FIRST];
}
