/*
 * Tests the command language: CmdM programs that emit effects, wait for keys through KeyMaps and
 * bind results. walk runs a program with runWithKeys on a scripted editor, turning each effect
 * into text through describe, counting a bell for each unbound key and keeping the keys that were
 * not consumed. Other tests look up KeyMaps directly to check row order, consumption, class rows
 * and mapping. The last tests check that building a program runs nothing, and that a
 * self-referring map and long bind chains run and are freed without deep recursion. actionsRun is
 * shared by all tests and reset at the start of each walk.
 */
#include "command.hpp"

#include <gtest/gtest.h>

#include "command_walk_fixture.hpp"
#include "edit_primitives.hpp"
#include "line_fixtures.hpp"

namespace quenlo {
namespace {

using testing::im;
using testing::str;

// The editor of these tests; the actions that count keep their count in `actionsRun`.
using Ctx = LineEditor;
using Cmd = Command<InsertMode, InsertMode>;
// Counting actions add to it; walk resets it before a run and copies it out afterwards when asked.
int actionsRun = 0;
using LineResult = std::optional<std::u32string>;

// What a walk showed: effects as short texts, bells, the keys left over, the result.
struct Walked {
  // shown has one entry per effect, in order; left holds the keys not consumed; result is set only
  // when the run gave a value, so it stays empty when the keys run out during a wait.
  std::vector<std::string> shown;
  int bells = 0;
  std::deque<Key> left;
  std::optional<std::string> result;
};

// A LineChange is shown with an empty prompt as the text before and after the cursor; PrintLines
// as "print" and its lines; ClearScreen as "clear"; any other effect as "bell".
std::string describe(const Effect& e) {
  if (const auto* lc = std::get_if<LineChange>(&e)) {
    const auto [before, after] = lc->lineChars(Graphemes{});
    return "line " + testing::text(before) + "|" + testing::text(after);
  }
  if (const auto* p = std::get_if<PrintLines>(&e)) {
    std::string out = "print";
    for (const auto& l : p->lines) out += " " + l;
    return out;
  }
  return std::holds_alternative<ClearScreen>(e) ? "clear" : "bell";
}

// Copies the keys into the deque that runWithKeys takes from the front, so whatever it leaves
// there ends up as run.left.
template <class A, class Show>
Walked walk(const CmdM<A>& program, std::vector<Key> keys, Show showResult, int* actions = nullptr) {
  testing::ScriptedContext ctx;
  actionsRun = 0;
  Walked run;
  run.left.assign(keys.begin(), keys.end());
  auto result = runWithKeys(
      ctx.editor(), program, run.left, [&](const Effect& e) { run.shown.push_back(describe(e)); },
      [&](const Key&) { ++run.bells; });
  if (result) run.result = showResult(*result);
  if (actions) *actions = actionsRun;
  return run;
}

// Shows the final state with a bar at the cursor, as str does.
Walked walkLine(const CmdM<InsertMode>& program, std::vector<Key> keys) {
  return walk(program, std::move(keys), [](const InsertMode& s) { return str(s); });
}

std::vector<Key> typed(std::u32string_view text) {
  std::vector<Key> keys;
  for (char32_t c : text) keys.push_back(simpleChar(c));
  return keys;
}

// moveLeft wraps goLeft as a command that changes the state, giving one LineChange; unchanged
// returns the state with no effect.
Cmd moveLeft = change([](const InsertMode& s) { return goLeft(s); });
Cmd unchanged = [](const InsertMode& s) { return pureCmd(s); };

TEST(Command, UnconsumedKeyReachesTheNextKeyWait) {
  // 'a' is not used by the first wait; the second wait binds it to moving left.
  const Cmd first = keyCommand(KeyCommand<InsertMode, InsertMode>(withoutConsuming(unchanged)));
  const Cmd second = keyCommand(useKey(simpleChar(U'a'), moveLeft));
  // The first wait takes 'a' without consuming it, and the second wait consumes it and moves left
  // from "ab|" to "a|b", leaving 'b'.
  const Walked run = walkLine(andThen(first, second)(im(U"ab|")), typed(U"ab"));
  EXPECT_EQ(run.result, "a|b");
  EXPECT_EQ(run.shown, std::vector<std::string>{"line a|b"});
  EXPECT_EQ(run.left, std::deque<Key>{simpleChar(U'b')});
}

TEST(Command, TryOffersAnUnboundKeyAgainWithoutEffect) {
  // The tried map binds only 'x': a 'y' makes no bell and no effect and reaches the next command,
  // while "xy" moves left twice, to "|ab".
  const Cmd tried = try_(useKey(simpleChar(U'x'), moveLeft));
  const Cmd after = keyCommand(useKey(simpleChar(U'y'), moveLeft));
  const Walked unbound = walkLine(andThen(tried, after)(im(U"ab|")), typed(U"y"));
  EXPECT_EQ(unbound.result, "a|b");
  EXPECT_EQ(unbound.shown.size(), 1u);  // only the LineChange of the second command
  const Walked bound = walkLine(andThen(tried, after)(im(U"ab|")), typed(U"xy"));
  EXPECT_EQ(bound.result, "|ab");
}

TEST(Command, EmptyChoiceRingsTheBellForEveryKey) {
  // A choice of no maps binds no key, so each of the three keys rings the bell, and the keys run
  // out with no result.
  EXPECT_FALSE(choiceCmd(std::vector<KeyMap<int>>{}).lookupKM(simpleChar(U'a')).has_value());
  const Cmd nothing = keyChoiceCmd(std::vector<KeyCommand<InsertMode, InsertMode>>{});
  const Walked run = walkLine(nothing(emptyIM), typed(U"abc"));
  EXPECT_EQ(run.bells, 3);
  EXPECT_FALSE(run.result.has_value());
}

TEST(Command, ChoiceTakesTheFirstBindingAndKeepsConsumption) {
  // The second map binds every key with 2 without consuming it; the choice asks the maps in order.
  const KeyMap<int> first = useKey(simpleChar(U'k'), 1);
  const KeyMap<int> second = choiceCmd<int>({withoutConsuming(2)});
  const auto both = choiceCmd<int>({first, second});
  EXPECT_EQ(both.lookupKM(simpleChar(U'k'))->value, 1);
  EXPECT_TRUE(both.lookupKM(simpleChar(U'k'))->consumed());
  EXPECT_EQ(both.lookupKM(simpleChar(U'z'))->value, 2);
  EXPECT_FALSE(both.lookupKM(simpleChar(U'z'))->consumed());
}

TEST(Command, TableRowsAnswerInOrderAcrossKeysAndClasses) {
  // A key bound twice answers with the first row, and is listed only there; a class
  // row before a single-key row takes the key first.
  const Key k = simpleChar(U'k');
  // describeBindings lists k only under its first name, and the character row under its class
  // name.
  const auto twice = choiceCmd<int>({useKey(k, "first", 1), useKey(k, "second", 2), named("typed", useChar([](char32_t) { return 3; }))});
  EXPECT_EQ(twice.lookupKM(k)->value, 1);
  EXPECT_EQ(twice.lookupKM(simpleChar(U'z'))->value, 3);
  EXPECT_EQ(describeBindings(twice),
            (std::vector<BindingDescription>{{show(k), "first"}, {"<printable character>", "typed"}}));
  // The character row comes before useKey(k), so it takes k with 3; ctrl-k is not a printable
  // character and falls to the unconsumed row, 4.
  const auto classFirst = choiceCmd<int>({useChar([](char32_t) { return 3; }), useKey(k, 1), withoutConsuming(4)});
  EXPECT_EQ(classFirst.lookupKM(k)->value, 3);
  EXPECT_EQ(classFirst.lookupKM(ctrlChar(U'k'))->value, 4);
  EXPECT_FALSE(classFirst.lookupKM(ctrlChar(U'k'))->consumed());
}

TEST(Command, MappedMapChangesWhatEveryKindOfRowSelects) {
  // Values, values made from the character and a map's own lookup, in one table: the
  // mapped map keeps each row's place and consumption and gives f of what it selected,
  // of a new type. f runs on the value rows once, when the map is built.
  const Key k = simpleChar(U'k');
  // A raw lookup row that answers only ctrl-c, with 7, unconsumed.
  const KeyMap<int> custom(KeyMap<int>::Lookup([](const Key& key) -> std::optional<KeyConsumed<int>> {
    if (key != ctrlChar(U'c')) return std::nullopt;
    return NotConsumed(7);
  }));
  const auto ints = choiceCmd<int>({useKey(k, 1), custom, useChar([](char32_t c) { return static_cast<int>(c); })});
  int calls = 0;
  const KeyMap<std::string> texts = mapKeyMap(
      [&calls](int i) {
        ++calls;
        return std::to_string(i);
      },
      ints);
  // After building, f has run once, for the single value row; the lookup and character rows still
  // produce their values at lookup time.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(texts.lookupKM(k)->value, "1");
  const auto fromLookup = texts.lookupKM(ctrlChar(U'c'));
  ASSERT_TRUE(fromLookup);
  EXPECT_EQ(fromLookup->value, "7");
  EXPECT_FALSE(fromLookup->consumed());
  // 'A' goes through the character row, 65, which becomes "65"; ctrl-d matches no row.
  EXPECT_EQ(texts.lookupKM(simpleChar(U'A'))->value, "65");
  EXPECT_FALSE(texts.lookupKM(ctrlChar(U'd')));
  EXPECT_EQ(ints.lookupKM(k)->value, 1);  // the map mapped from is unchanged
}

TEST(Command, WhichKeysMatch) {
  const auto chars = useChar([](char32_t c) { return c; });
  // Keys with any modifier flag set miss the character class, even on 'a'.
  const Key withFlags[] = {Key{Modifier{true, false, false}, KeyChar{U'a'}}, metaChar(U'a'),
                           Key{Modifier{false, false, true}, KeyChar{U'a'}}};
  // Printable characters, a combining mark included, match; tab, escape, a private-use point and
  // 0x10FFFF do not.
  for (char32_t c : {U'a', U'A', U' ', char32_t{0x0301}}) EXPECT_TRUE(chars.lookupKM(simpleChar(c))) << static_cast<std::uint32_t>(c);
  for (char32_t c : {char32_t{0x09}, char32_t{0x1B}, char32_t{0xE000}, char32_t{0x10FFFF}}) {
    EXPECT_FALSE(chars.lookupKM(simpleChar(c))) << static_cast<std::uint32_t>(c);
  }
  for (const Key& k : withFlags) EXPECT_FALSE(chars.lookupKM(k)) << show(k);
  EXPECT_FALSE(chars.lookupKM(simpleKey(LeftKey{})));

  const Key ctrlA = ctrlKey(simpleChar(U'a'));
  const auto bound = useKey(ctrlA, 1);
  EXPECT_TRUE(bound.lookupKM(ctrlA));
  EXPECT_FALSE(bound.lookupKM(metaKey(ctrlA)));
  EXPECT_FALSE(bound.lookupKM(simpleChar(U'a')));
  // ctrlKey of 'a' and ctrlChar('a') are different keys here, and adding meta also misses.
  EXPECT_FALSE(bound.lookupKM(ctrlChar(U'a')));  // keys are not normalised before matching
}

TEST(Command, FollowedByPassesAnUnconsumedKeyOn) {
  // The chosen command waits for no key, so the key goes to the command after it.
  const KeyCommand<InsertMode, InsertMode> notUsed = withoutConsuming(unchanged);
  const Cmd then = keyCommand(useKey(simpleChar(U'q'), moveLeft));
  // notUsed consumes nothing, so 'q' goes to the command after it and moves left once, to "a|b".
  const Cmd both = keyCommand(followedBy(notUsed, then));
  EXPECT_EQ(walkLine(both(im(U"ab|")), typed(U"q")).result, "a|b");

  // doBefore moves left before the wait, and 'q' moves left again: two LineChanges, ending at
  // "|ab".
  const KeyCommand<InsertMode, InsertMode> before = doBefore(moveLeft, KeyCommand<InsertMode, InsertMode>(useKey(simpleChar(U'q'), moveLeft)));
  const Walked run = walkLine(keyCommand(before)(im(U"ab|")), typed(U"q"));
  EXPECT_EQ(run.result, "|ab");
  EXPECT_EQ(run.shown.size(), 2u);
}

TEST(Command, EffectsKeepTheirOrder) {
  const auto e = [](const char* text) { return effect(PrintLines{{text}}); };
  // Right- and left-nested thens emit their effects in the same order.
  const auto right = then(e("1"), then(e("2"), e("3")));
  const auto left = then(then(e("1"), e("2")), e("3"));
  const auto showUnit = [](std::monostate) { return std::string("done"); };
  const std::vector<std::string> expected = {"print 1", "print 2", "print 3"};
  EXPECT_EQ(walk(right, {}, showUnit).shown, expected);
  EXPECT_EQ(walk(left, {}, showUnit).shown, expected);
  EXPECT_EQ(walk(clearScreenCmd(emptyIM), {}, [](const InsertMode&) { return ""; }).shown,
            std::vector<std::string>{"clear"});

  // Applying and combining values also runs the first program first.
  const auto valued = [&](const char* text, int n) { return then(e(text), pureCmd(n)); };
  const auto showInt = [](int n) { return std::to_string(n); };
  // combineCmd runs a's effects before b's and gives 1 * 10 + 2 = 12.
  const Walked combined = walk(combineCmd([](int a, int b) { return a * 10 + b; }, valued("a", 1), valued("b", 2)), {},
                               showInt);
  EXPECT_EQ(combined.shown, (std::vector<std::string>{"print a", "print b"}));
  EXPECT_EQ(combined.result, "12");
  const auto addOne = then(e("f"), pureCmd(std::function<int(int)>([](int n) { return n + 1; })));
  // apCmd runs the function's program before the argument's, "f" then "x", and gives 4 + 1 = 5.
  const Walked applied = walk(apCmd(addOne, valued("x", 4)), {}, showInt);
  EXPECT_EQ(applied.shown, (std::vector<std::string>{"print f", "print x"}));
  EXPECT_EQ(applied.result, "5");
}

TEST(Command, StatesAndResults) {
  // setState of the state already shown still emits one LineChange.
  const Walked same = walkLine(setState(im(U"a|b")), {});
  EXPECT_EQ(same.shown, std::vector<std::string>{"line a|b"});
  EXPECT_EQ(same.result, "a|b");

  const auto line = [](const LineResult& r) { return r ? "just " + platform::toUtf8(*r) : std::string("none"); };
  // finish gives the whole line wherever the cursor is, "abc"; failCmd gives no line.
  EXPECT_EQ(walk(finish(im(U"ab|c")), {}, line).result, "just abc");
  EXPECT_EQ(walk(failCmd(im(U"ab|c")), {}, line).result, "none");
  EXPECT_EQ(walk(mapCmd([](int n) { return n + 1; }, pureCmd(1)), {}, [](int n) { return std::to_string(n); }).result,
            "2");
}

TEST(Command, SimpleCommandShowsAnEffectOrANewState) {
  using Outcome = std::variant<Effect, InsertMode>;
  int actions = 0;
  // When the action returns an Effect, that effect is shown and the state is kept; when it returns
  // a state, a LineChange is shown.
  const auto bell = simpleCommand([](Ctx&, const InsertMode&) { return Outcome(RingBell{}); }, im(U"a|"));
  const Walked rang = walk(bell, {}, [](const InsertMode& s) { return str(s); }, &actions);
  EXPECT_EQ(rang.shown, std::vector<std::string>{"bell"});
  EXPECT_EQ(rang.result, "a|");

  const auto counted = simpleCommand(
      [](Ctx&, const InsertMode& s) {
        ++actionsRun;
        return Outcome(insertChar(U'x', s));
      },
      im(U"a|"));
  const Walked moved = walk(counted, {}, [](const InsertMode& s) { return str(s); }, &actions);
  EXPECT_EQ(moved.shown, std::vector<std::string>{"line ax|"});
  EXPECT_EQ(actions, 1);

  // charCommand binds printable characters and passes the typed character to the action.
  const auto typedChar = charCommand<InsertMode>(
      [](Ctx&, char32_t c, const InsertMode& s) { return Outcome(insertChar(c, s)); });
  EXPECT_EQ(walkLine(keyCommand(typedChar)(emptyIM), typed(U"z")).result, "z|");
  const auto fromChar =
      changeFromChar<InsertMode>([](char32_t c, const InsertMode& s) { return insertChar(c, s); });
  EXPECT_EQ(walkLine(keyCommand(KeyCommand<InsertMode, InsertMode>(fromChar))(emptyIM), typed(U"y")).result,
            "y|");
}

TEST(Command, BuildingRunsNothing) {
  int ran = 0;
  int looked = 0;
  // Building the program calls neither the action nor the lookup, so both counters stay 0 until it
  // is walked.
  const auto action = lift([&](Ctx&) { return ++ran; });
  const auto waits = CmdM<int>::GetKey(KeyMap<CmdM<int>>([&](const Key&) {
    ++looked;
    return std::optional<KeyConsumed<CmdM<int>>>();
  }));
  const auto program = bindCmd(then(action, waits), [](int n) { return CmdM<int>::Result(n); });
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(looked, 0);
  CommandWalk<int> walker(program);
  testing::ScriptedContext ctx;
  // advance runs up to the first key wait, running the action but not the lookup; feeding 'a'
  // consults the map once, and because the map binds nothing the outcome is Unbound.
  walker.advance(ctx.editor(), [](const Effect&) {});
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(looked, 0);
  EXPECT_EQ(walker.feedKey(simpleChar(U'a')), KeyOutcome::Unbound);
  EXPECT_EQ(looked, 1);
}

// The loop of a mode: every printable key is typed and the same map waits again.
const Command<InsertMode, LineResult>& typingLoop() {
  using LoopMap = KeyCommand<InsertMode, LineResult>;
  // The static loop refers to itself only through typingLoop() inside `again`, which is called at
  // run time, so its initialization does not recurse. Each printable key is inserted and the same
  // map waits again; Enter finishes.
  static const Command<InsertMode, LineResult> loop = [] {
    const Command<InsertMode, LineResult> accept = [](const InsertMode& s) { return finish(s); };
    const Command<InsertMode, LineResult> again = [](const InsertMode& s) { return typingLoop()(s); };
    const auto typeChar =
        changeFromChar<InsertMode>([](char32_t c, const InsertMode& s) { return insertChar(c, s); });
    return keyChoiceCmd<InsertMode, LineResult>({
        LoopMap(useKey(simpleChar(U'\n'), accept)),
        followedBy(KeyCommand<InsertMode, InsertMode>(typeChar), again),
    });
  }();
  return loop;
}

TEST(Command, SelfReferringKeyMapRunsAMillionKeysInConstantStack) {
  // A million keys through the self-referring map must run without the stack growing per key;
  // changes counts one LineChange per typed character and none for the Enter that finishes.
  std::deque<Key> keys(1000000, simpleChar(U'x'));
  keys.push_back(simpleChar(U'\n'));
  testing::ScriptedContext ctx;
  std::size_t changes = 0;
  const auto result = runWithKeys(
      ctx.editor(), typingLoop()(emptyIM), keys, [&](const Effect&) { ++changes; }, [](const Key&) {});
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->size(), 1000000u);
  EXPECT_EQ(changes, 1000000u);
}

TEST(Command, LongBindChainsWalkAndFreeIteratively) {
  CmdM<int> program = pureCmd(0);
  // A chain of a million binds, each nested around the one before, walks to 1000000; the effect
  // chain below is built and then dropped at the end of the scope, and neither may recurse through
  // a million nested programs.
  for (int i = 0; i < 1000000; ++i) program = bindCmd(program, [](int n) { return pureCmd(n + 1); });
  EXPECT_EQ(walk(program, {}, [](int n) { return std::to_string(n); }).result, "1000000");
  CmdM<std::monostate> effects = pureCmd(std::monostate{});
  for (int i = 0; i < 1000000; ++i) effects = CmdM<std::monostate>::DoEffect(RingBell{}, effects);
}

TEST(Command, WalkDroppedWhileBindsWaitFreesItsFrames) {
  // A key wait inside 10^5 binds: the walk holds a frame per bind when the keys run out
  // (what is not freed, the address sanitizer reports); the program can be walked again.
  CmdM<int> program = CmdM<int>::GetKey(useKey(simpleChar(U'a'), pureCmd(0)));
  // The key wait sits innermost; with no keys the walk ends without a result while its frames are
  // held, and the same program walked again with 'a' gives 100000.
  for (int i = 0; i < 100000; ++i) program = bindCmd(program, [](int n) { return pureCmd(n + 1); });
  const auto showInt = [](int n) { return std::to_string(n); };
  EXPECT_FALSE(walk(program, {}, showInt).result.has_value());
  EXPECT_EQ(walk(program, typed(U"a"), showInt).result, "100000");
}

}  // namespace
}  // namespace quenlo
