// The error tables of the mail library.
#include <gtest/gtest.h>

#include "mail.h"

using namespace mrvpost3;

// A VIM code is looked up by its low word, so 0x10000 | 14 gives id 10 just as 14 does, while
// errorCode keeps the whole value.
TEST(MailErrorTest, BackEndCodesTranslateByTheirTables) {
  struct Case {
    DWORD code;
    WORD source;
    WORD id;
  } cases[] = {
      {0, kSourceVim, 0},      {4, kSourceVim, 18},    {11, kSourceVim, 14},  {14, kSourceVim, 10},
      {23, kSourceVim, 22},    {27, kSourceVim, 16},   {28, kSourceVim, 2},   {0x10000 | 14, kSourceVim, 10},
      {1, kSourceMapi, 20},    {3, kSourceMapi, 8},    {4, kSourceMapi, 6},   {5, kSourceMapi, 3},
      {7, kSourceMapi, 2},     {16, kSourceMapi, 0},   {23, kSourceMapi, 1},  {26, kSourceMapi, 12},
      {27, kSourceMapi, 2},    {7, kSourceOwn, 7},     {24, kSourceOwn, 24},
  };
  for (const Case& c : cases) {
    MailContext ctx{};
    EXPECT_EQ(RecordMailError(c.code, c.source, &ctx), c.id) << c.code << " from " << c.source;
    EXPECT_EQ(ctx.errorId, c.id);
    // An own error is already an id: 7 comes back as 7, and the context keeps 0 for both source
    // and code.
    EXPECT_EQ(ctx.errorSource, c.source == kSourceOwn ? 0 : c.source);
    EXPECT_EQ(ctx.errorCode, c.source == kSourceOwn ? 0u : c.code);
  }
}
