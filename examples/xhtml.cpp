// A small strict XHTML page: elements take content with <<, attributes in [ ],
// and | puts fragments side by side. The page is valid XHTML 1.0 Strict: a head with
// its title, and the link inside a paragraph, as the body holds only blocks.
#include <iostream>

#include "xhtml/strict.hpp"

using namespace xhtml;
using namespace xhtml::strict;

int main() {
  const Html page = (header << (thetitle << "Notes")) |
                    (body << ((h1 << "Notes") | (ulist << ((li << "one") | (li << "two"))) |
                              (paragraph << (anchor[{href("https://example.org/")}] << "more"))));
  std::cout << showHtml(page) << '\n';
}
