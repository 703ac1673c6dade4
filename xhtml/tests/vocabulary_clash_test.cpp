// A host that opens a whole vocabulary next to the C library's select and link.
#include <gtest/gtest.h>
#include <sys/select.h>
#include <unistd.h>

#include <string>

#include "xhtml/frameset.hpp"

using namespace xhtml;
using namespace xhtml::frameset;

namespace host {

// The cure documented beside the two names: using-declarations hide the C functions here.
using xhtml::frameset::link;
using xhtml::frameset::select;

std::string page() { return showHtmlFragment(body[{link("red")}] << (select[{name("s")}] << (option << "a"))); }

int waitForNothing() {
  timeval none{};
  return ::select(0, nullptr, nullptr, nullptr, &none);
}

}  // namespace host

namespace {

TEST(VocabularyClash, SelectAndLinkAfterOpeningTheVocabulary) {
  EXPECT_EQ(host::page(), "<body link=\"red\"><select name=\"s\"><option>a</option></select></body>");
  EXPECT_EQ(host::waitForNothing(), 0);
}

}  // namespace
