// A small strict XHTML page: elements take content with <<, attributes in [ ],
// and | puts fragments side by side.
#include <iostream>

#include "xhtml/strict.hpp"

using namespace xhtml;
using namespace xhtml::strict;

int main() {
  const Html page = body << ((h1 << "Notes") | (ulist << ((li << "one") | (li << "two"))) |
                             (anchor[{href("https://example.org/")}] << "more"));
  std::cout << showHtml(page) << '\n';
}
