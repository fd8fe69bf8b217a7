// The masked field's model: its places, and every way of putting text in or taking it out,
// each keeping the field's N places. Plain C++, like the rest of the model.
#include <algorithm>
#include <utility>

#include "ui/model.h"

namespace ui {

// The places end at the first semicolon: "999;1; " gives three, "999". Without a semicolon the
// whole mask counts.
EditMask::EditMask(std::string_view mask) : places_(mask.substr(0, mask.find(';'))) {}

bool EditMask::Admits(int place, char c) const {
    if (place < 0 || place >= Places()) return false;
    if (c == ' ') return true;  // every place of our masks is optional
    // The character tests below are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 128) return false;
    switch (places_[static_cast<std::size_t>(place)]) {
        case '9':
        case '0': return std::isdigit(u) != 0;
        case 'a':
        case 'A': return std::isalnum(u) != 0;
        case 'l':
        case 'L': return std::isalpha(u) != 0;
        default: return true;
    }
}

// Characters keep their positions, and a refused one leaves a blank: with mask "999", "1x3"
// becomes "1 3".
std::string EditMask::Fit(std::string_view text) const {
    std::string out(static_cast<std::size_t>(Places()), ' ');
    for (int i = 0; i < Places() && i < static_cast<int>(text.size()); ++i)
        if (Admits(i, text[static_cast<std::size_t>(i)])) out[static_cast<std::size_t>(i)] = text[static_cast<std::size_t>(i)];
    return out;
}

MaskEdit::MaskEdit(Form& form, const ControlDesc& desc, Control* parent)
    : Control(form, desc, parent), mask_(desc.mask ? desc.mask : ""), text_(mask_.Fit(desc.caption)) {}

void MaskEdit::SetText(std::string_view text) {
    auto fitted = mask_.Fit(text);
    // Changed is raised only for a real difference, here and in the other edits.
    if (fitted == text_) return;
    text_ = std::move(fitted);
    Changed(Prop::Text);
}

namespace {
void Blank(std::string& s, int from, int to) {
    for (int i = std::max(0, from); i < to && i < static_cast<int>(s.size()); ++i) s[static_cast<std::size_t>(i)] = ' ';
}
}  // namespace

// Refused characters are skipped, and the selection is blanked only once a character is accepted;
// if none is, text and selection stay as they were. Typing "x9" over the first two places of "123"
// gives "9 3" with the caret at 1.
MaskEdit::Selection MaskEdit::Type(int caret, int selEnd, std::string_view chars) {
    int from = std::clamp(std::min(caret, selEnd), 0, mask_.Places());
    int to = std::clamp(std::max(caret, selEnd), 0, mask_.Places());
    Selection sel{caret, selEnd};
    std::string next = text_;
    for (char c : chars) {
        if (from >= mask_.Places() || !mask_.Admits(from, c)) continue;
        Blank(next, from, to);
        next[static_cast<std::size_t>(from)] = c;
        to = ++from;
        sel = {from, from};
    }
    if (next != text_) {
        text_ = std::move(next);
        Changed(Prop::Text);
    }
    return sel;
}

// Blanks the selection, or else the place before the caret, without pulling later text left: "123"
// with the caret at 2 becomes "1 3", caret 1.
int MaskEdit::Backspace(int caret, int selEnd) {
    auto [from, to] = Span(caret, selEnd);
    if (from == to) {
        if (from == 0) return 0;
        --from;
    }
    return BlankOut(from, to);
}

int MaskEdit::Delete(int caret, int selEnd) {
    const auto [from, to] = Span(caret, selEnd);
    // At the very end this range lies past the text, and Blank's bounds make it do nothing.
    return BlankOut(from, from == to ? from + 1 : to);
}

// Unlike Delete, leaves the text alone when nothing is selected.
int MaskEdit::Clear(int caret, int selEnd) {
    const auto [from, to] = Span(caret, selEnd);
    return from == to ? from : Delete(from, to);
}

// Accepts the two ends in either order and returns them sorted, within 0 to Places().
std::pair<int, int> MaskEdit::Span(int caret, int selEnd) const {
    return {std::clamp(std::min(caret, selEnd), 0, mask_.Places()), std::clamp(std::max(caret, selEnd), 0, mask_.Places())};
}

int MaskEdit::BlankOut(int from, int to) {
    std::string next = text_;
    Blank(next, from, to);
    if (next != text_) {
        text_ = std::move(next);
        Changed(Prop::Text);
    }
    return from;
}

// Unlike Fit, closes up over refused characters: with mask "999", "1x3" becomes "13 ".
void MaskEdit::Retype(std::string_view text) {
    std::string next(static_cast<std::size_t>(mask_.Places()), ' ');
    int at = 0;
    for (char c : text)
        if (at < mask_.Places() && mask_.Admits(at, c)) next[static_cast<std::size_t>(at++)] = c;
    if (next == text_) return;
    text_ = std::move(next);
    Changed(Prop::Text);
}

// Takes text that was changed outside the model, works out which part of the old text was
// replaced, and repeats that edit through Type or Clear so that the places survive. With "12 " and
// the caret at 1, a shown "152 " means "5" was inserted there; Type overwrites the 2, giving "15 "
// and caret 2.
MaskEdit::Selection MaskEdit::Adopt(std::string_view shown, Selection before, int caret) {
    // A view into text_, so it must not be read once Type or Clear has run.
    const std::string_view old = text_;
    const int n = static_cast<int>(shown.size()), o = static_cast<int>(old.size());
    const auto at = [](std::string_view s, int from, int count = -1) {
        return s.substr(static_cast<std::size_t>(from), count < 0 ? std::string_view::npos : static_cast<std::size_t>(count));
    };
    const int a = std::clamp(std::min(before.start, before.end), 0, o);
    const int b = std::clamp(std::max(before.start, before.end), 0, o);
    int head = 0, tail = 0;
    // The length test comes first: it keeps the two kept ends from overlapping and the substring
    // start from going negative.
    if (n >= a + (o - b) && at(shown, 0, a) == at(old, 0, a) && at(shown, n - (o - b)) == at(old, b)) {
        head = a;  // the selection was replaced
        tail = o - b;
    } else {
        // What follows the caret is what stayed of the old end; when it is not, the longest
        // common end is.
        caret = std::clamp(caret, 0, n);
        // For example "123" shown as "13" with the caret at 1: tail is 1 and head becomes 1,
        // nothing was inserted, and Clear(1, 2) yields "1 3".
        tail = n - caret;
        if (tail > o || at(shown, caret) != at(old, o - tail)) {
            tail = 0;
            while (tail < std::min(n, o) && shown[static_cast<std::size_t>(n - 1 - tail)] == old[static_cast<std::size_t>(o - 1 - tail)])
                ++tail;
        }
        // Stops short of the tail, so no character is counted in both ends.
        while (head < std::min(n, o) - tail && shown[static_cast<std::size_t>(head)] == old[static_cast<std::size_t>(head)])
            ++head;
    }
    const std::string_view inserted = at(shown, head, n - tail - head);
    if (!inserted.empty()) return Type(head, o - tail, inserted);
    const int place = Clear(head, o - tail);
    return {place, place};
}

}  // namespace ui
