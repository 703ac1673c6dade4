/*
 * Gives the back end its text coding and wraps handles as ours (coded once, at opening) or someone
 * else's.
 */
#include "backend/posix/encoder.hpp"

namespace quenlo {

platform::TextEncoding transliterateFailure(platform::TextEncoding encoding) { return encoding; }

const platform::TextEncoding& quenloEncoding() {
  // A function-local static, so the locale is read once, at first use.
  static const platform::TextEncoding encoding = transliterateFailure(platform::TextEncoding::locale());
  return encoding;
}

// OtherMode makes withCodingMode set the coding around each use.
ExternalHandle externalHandle(platform::Handle h) { return ExternalHandle{ExternalMode::OtherMode, std::move(h)}; }

ExternalHandle openInCodingMode(const std::string& path, platform::IOMode mode) {
  platform::Handle h = platform::Handle::openFile(path, mode);
  h.setEncoding(quenloEncoding());
  return ExternalHandle{ExternalMode::CodingMode, std::move(h)};
}

}  // namespace quenlo
