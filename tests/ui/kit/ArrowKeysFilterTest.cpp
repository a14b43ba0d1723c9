/*
 * Drives ArrowKeys::filter with plain values instead of live windows: a Facts that describes one
 * key press and a callback that stands in for the handler. The rows of the table start from the
 * same press, change a few facts, and state the verdict and the key the callback must have been
 * offered. One loop runs them all, so a new case needs a row and no new code. A second test calls
 * the filter with an empty callback.
 */
#include "ui/kit/ArrowKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Facts = ArrowKeys::Facts;
using FilterKey = ArrowKeys::Key;
using FilterRole = ArrowKeys::Role;
using Verdict = ArrowKeys::Verdict;

// A handler's answer: handled, declined, or no handler at all.
enum class Handler { takes, declines, absent };

// The offered key is checked apart from the verdict because pass has two causes: a rule stopped
// the key before the handler was asked (offered is empty), or the handler was asked and did not
// take it (offered holds the key).
struct FilterRow {
    const char* name;
    std::function<void(Facts&)> change;
    Handler handler;
    Verdict verdict;
    std::optional<FilterKey> offered;
};

// Down typed in the active window while the content area has the focus, with a handler that
// takes every key.
Facts plainDown()
{
    // Facts not set here keep their defaults, and the rows count on those letting the key through:
    // "dead hook" only has to turn hookAlive off.
    Facts f;
    f.role = FilterRole::content;
    f.key = Qt::Key_Down;
    return f;
}

TEST(ArrowKeysFilter, DecidesEachKeyPressByTheFirstRuleThatApplies)
{
    // Rows without a change still need a callable, since the loop calls change unconditionally and
    // an empty std::function would throw.
    const auto none = [](Facts&) {};
    const FilterRow rows[] = {
        {"plain down", none, Handler::takes, Verdict::consume, FilterKey::down},
        {"dead hook", [](Facts& f) { f.hookAlive = false; }, Handler::takes, Verdict::pass, {}},
        {"hook in no window", [](Facts& f) { f.hookInWindow = false; }, Handler::takes, Verdict::pass, {}},
        {"event in no window", [](Facts& f) { f.eventHasWindow = false; }, Handler::takes, Verdict::pass, {}},
        {"event in another window", [](Facts& f) { f.eventInHookWindow = false; }, Handler::takes, Verdict::pass, {}},
        {"event typed in the shown panel",
         [](Facts& f) {
             // The panel is a window of its own, so both window rules would refuse this press;
             // typedInPanel outweighs them.
             f.eventInHookWindow = false;
             f.hookWindowActive = false;
             f.typedInPanel = true;
             f.panelVisible = true;
         },
         Handler::takes, Verdict::consume, FilterKey::down},
        {"inactive window", [](Facts& f) { f.hookWindowActive = false; }, Handler::takes, Verdict::pass, {}},
        {"inactive window, typed in the panel",
         [](Facts& f) {
             // Here eventInHookWindow keeps its default, so the row tests the exception to the
             // inactive-window rule by itself.
             f.hookWindowActive = false;
             f.typedInPanel = true;
         },
         Handler::takes, Verdict::consume, FilterKey::down},
        {"sheet", [](Facts& f) { f.sheetOpen = true; }, Handler::takes, Verdict::pass, {}},
        {"sheet over a typed-in panel",
         [](Facts& f) {
             // The sheet rule outranks the panel exception: a press that would be consumed without
             // the sheet passes.
             f.sheetOpen = true;
             f.typedInPanel = true;
         },
         Handler::takes,
         Verdict::pass,
         {}},
        {"shift", [](Facts& f) { f.modifiers = Qt::ShiftModifier; }, Handler::takes, Verdict::pass, {}},
        {"control", [](Facts& f) { f.modifiers = Qt::ControlModifier; }, Handler::takes, Verdict::pass, {}},
        {"alt", [](Facts& f) { f.modifiers = Qt::AltModifier; }, Handler::takes, Verdict::pass, {}},
        {"meta", [](Facts& f) { f.modifiers = Qt::MetaModifier; }, Handler::takes, Verdict::pass, {}},
        {"keypad alone", [](Facts& f) { f.modifiers = Qt::KeypadModifier; }, Handler::takes, Verdict::consume,
         FilterKey::down},
        {"keypad with shift",
         [](Facts& f) { f.modifiers = Qt::KeypadModifier | Qt::ShiftModifier; },
         Handler::takes,
         Verdict::pass,
         {}},
        {"editor focused", [](Facts& f) { f.textObjectFocused = true; }, Handler::takes, Verdict::pass, {}},
        {"escape, panel shown",
         [](Facts& f) {
             // The handler would take any key, yet offered stays empty: closing the panel is
             // decided without asking it.
             f.key = Qt::Key_Escape;
             f.panelVisible = true;
         },
         Handler::takes,
         Verdict::closePanel,
         {}},
        {"escape, panel shown, focus elsewhere",
         [](Facts& f) {
             // focusElsewhere makes a content hook pass Down, but it does not keep Escape from
             // closing the panel.
             f.key = Qt::Key_Escape;
             f.panelVisible = true;
             f.focusElsewhere = true;
         },
         Handler::takes,
         Verdict::closePanel,
         {}},
        {"escape, panel shown, editing text",
         [](Facts& f) {
             // The text rule comes before the Escape rule, so the field being edited gets the key
             // and the panel stays.
             f.key = Qt::Key_Escape;
             f.panelVisible = true;
             f.textObjectFocused = true;
         },
         Handler::takes,
         Verdict::pass,
         {}},
        {"escape, no panel", [](Facts& f) { f.key = Qt::Key_Escape; }, Handler::takes, Verdict::pass, {}},
        {"sidebar, focus inside",
         [](Facts& f) {
             // A sidebar hook needs the focus inside it, while a content hook only needs it not to
             // be elsewhere; the next row drops focusInside and the key passes.
             f.role = FilterRole::sidebar;
             f.focusInside = true;
         },
         Handler::takes, Verdict::consume, FilterKey::down},
        {"sidebar, focus outside", [](Facts& f) { f.role = FilterRole::sidebar; }, Handler::takes, Verdict::pass, {}},
        {"sidebar ignores a list elsewhere",
         [](Facts& f) {
             f.role = FilterRole::sidebar;
             f.focusInside = true;
             f.focusElsewhere = true;
         },
         Handler::takes, Verdict::consume, FilterKey::down},
        {"content, list elsewhere", [](Facts& f) { f.focusElsewhere = true; }, Handler::takes, Verdict::pass, {}},
        {"inner, list elsewhere",
         [](Facts& f) {
             // An inner hook follows the content rule, not the sidebar one: the next row consumes
             // Down without setting focusInside.
             f.role = FilterRole::inner;
             f.focusElsewhere = true;
         },
         Handler::takes,
         Verdict::pass,
         {}},
        {"inner, focus not elsewhere", [](Facts& f) { f.role = FilterRole::inner; }, Handler::takes, Verdict::consume,
         FilterKey::down},
        {"left", [](Facts& f) { f.key = Qt::Key_Left; }, Handler::takes, Verdict::consume, FilterKey::left},
        {"right", [](Facts& f) { f.key = Qt::Key_Right; }, Handler::takes, Verdict::consume, FilterKey::right},
        {"up", [](Facts& f) { f.key = Qt::Key_Up; }, Handler::takes, Verdict::consume, FilterKey::up},
        {"space", [](Facts& f) { f.key = Qt::Key_Space; }, Handler::takes, Verdict::consume, FilterKey::space},
        {"return", [](Facts& f) { f.key = Qt::Key_Return; }, Handler::takes, Verdict::consume, FilterKey::enter},
        {"keypad enter",
         [](Facts& f) {
             // Qt reports the keypad's Enter as a key code of its own together with
             // KeypadModifier, so both must be accepted to arrive at FilterKey::enter.
             f.key = Qt::Key_Enter;
             f.modifiers = Qt::KeypadModifier;
         },
         Handler::takes, Verdict::consume, FilterKey::enter},
        {"tab", [](Facts& f) { f.key = Qt::Key_Tab; }, Handler::takes, Verdict::pass, {}},
        {"delete", [](Facts& f) { f.key = Qt::Key_Delete; }, Handler::takes, Verdict::pass, {}},
        {"backspace", [](Facts& f) { f.key = Qt::Key_Backspace; }, Handler::takes, Verdict::pass, {}},
        {"letter", [](Facts& f) { f.key = Qt::Key_A; }, Handler::takes, Verdict::pass, {}},
        {"handler declines", none, Handler::declines, Verdict::pass, FilterKey::down},
        {"no handler", none, Handler::absent, Verdict::pass, FilterKey::down},
    };
    for (const FilterRow& row : rows) {
        // Built anew for each row, so that one row's changes can't leak into the next.
        Facts facts = plainDown();
        row.change(facts);
        std::optional<FilterKey> offered;
        int offers = 0;
        // The return type is spelled out because the body returns both nullopt and a bool, which
        // can't be deduced to one type.
        const auto offer = [&](FilterKey key) -> std::optional<bool> {
            offered = key;
            ++offers;
            if (row.handler == Handler::absent)
                return std::nullopt;
            return row.handler == Handler::takes;
        };
        EXPECT_EQ(ArrowKeys::filter(facts, offer), row.verdict) << row.name;
        EXPECT_EQ(offered, row.offered) << row.name;
        // At most one, not exactly one: rows stopped by a rule make no offer at all. A second
        // offer of the same key would not show in offered.
        EXPECT_LE(offers, 1) << row.name;
    }
}

TEST(ArrowKeysFilter, WithoutAnyHandlerEveryKeyPasses)
{
    // Unlike the "no handler" row, where a callback exists and answers nullopt, there is nothing
    // to call here.
    EXPECT_EQ(ArrowKeys::filter(plainDown(), {}), Verdict::pass);
}

} // namespace
