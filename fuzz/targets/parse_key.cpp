// Key names as the preferences file gives them. parseKey never throws; control on a
// character is folded into the character; a "meta-" in front only adds the meta flag;
// modifier words match in any case; "f" and a decimal number name that function key.
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "keys.hpp"

namespace {

std::string describe(const std::string& name, const std::optional<quenlo::Key>& k) {
  return fuzz::quoted(name) + " -> " + (k ? quenlo::show(*k) : std::string("no key"));
}

quenlo::Key withMeta(quenlo::Key k) {
  k.modifier.hasMeta = true;
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  std::uint64_t number = in.word() >> 1;  // non-negative as a signed 64-bit integer
  std::string name = in.rest();

  std::optional<quenlo::Key> key = quenlo::parseKey(name);
  if constexpr (fuzz::mutant) {
    if (key) key->modifier.hasShift = !key->modifier.hasShift;
  }
  if (key && key->baseKey.character()) {
    fuzz::check(!key->modifier.hasControl, "control on a character is folded into it", describe(name, key));
  }

  std::optional<quenlo::Key> meta = quenlo::parseKey("meta-" + name);
  std::optional<quenlo::Key> upperMeta = quenlo::parseKey("MeTa-" + name);
  fuzz::check(meta == upperMeta, "modifier words match in any case", describe(name, meta));
  fuzz::check(meta.has_value() == key.has_value(), "meta- keeps a name valid or invalid", describe(name, key));
  if (key) fuzz::check(*meta == withMeta(*key), "meta- adds the meta flag only", describe(name, meta));

  std::optional<quenlo::Key> control = quenlo::parseKey("control-" + name);
  fuzz::check(control == quenlo::parseKey("CTRL-" + name), "ctrl and control are one word", describe(name, control));

  std::string f = (number & 1 ? "F" : "f") + std::to_string(number);
  std::optional<quenlo::Key> fun = quenlo::parseKey(f);
  fuzz::check(fun == quenlo::Key{quenlo::noModifier, quenlo::FunKey{static_cast<std::int64_t>(number)}},
              "f and a number name a function key", describe(f, fun));
  return 0;
}
