// The template server's start-up rule: which command lines are OLE starts,
// and the file a "-e" start opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <framework/oleserver.h>

namespace {

// A template that only notes what it was asked to open.
class NotingTemplate : public CDocTemplate {
 public:
  NotingTemplate() : CDocTemplate(0, nullptr, nullptr, nullptr) {}
  std::vector<std::string> opened;
  CDocument* OpenDocumentFile(LPCSTR path, BOOL) override {
    opened.push_back(path ? path : "");
    return nullptr;
  }
  POSITION GetFirstDocPosition() const override { return nullptr; }
  CDocument* GetNextDoc(POSITION&) const override { return nullptr; }
  void SetDefaultTitle(CDocument*) override {}
};

TEST(OleTemplateServerTest, EmbeddingAndTheOpenSwitchEndTheStartUp) {
  struct Case {
    const char* line;
    BOOL served;
    const char* opened;  // null: nothing opened
  };
  const Case cases[] = {
      {"/Embedding", TRUE, nullptr},
      {"  -Embedding", TRUE, nullptr},
      {"-Embedding C:\\A.KGM", TRUE, nullptr},
      {"-e C:\\MOVIES\\A.KGM", TRUE, "C:\\MOVIES\\A.KGM"},
      {"-E   B.KGM  ", TRUE, "B.KGM"},
      {"-e", TRUE, nullptr},
      {"C:\\A.KGM", FALSE, nullptr},
      {"C:\\A-Embedding.KGM", FALSE, nullptr},
      {"-Embeddings", FALSE, nullptr},
      {"-ex A.KGM", FALSE, nullptr},
      {"/e A.KGM", FALSE, nullptr},
      {"", FALSE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    NotingTemplate tmpl;
    COleTemplateServer server;
    EXPECT_EQ(server.RunEmbedded(&tmpl, TRUE, c.line), c.served);
    EXPECT_EQ(server.GetTemplate(), &tmpl);
    EXPECT_TRUE(server.IsMultiInstance());
    if (c.opened)
      EXPECT_EQ(tmpl.opened, std::vector<std::string>{c.opened});
    else
      EXPECT_TRUE(tmpl.opened.empty());
  }
}

}  // namespace
