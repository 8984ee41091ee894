#include "Burrowlight/Widgets/Editor/FieldHistory.h"

#include <algorithm>
#include <utility>

namespace burrowlight {

namespace {

bool holdsLineBreak(const QString& text) {
    return std::ranges::any_of(text, breaksLine);
}

} // namespace

void FieldHistory::record(const AppliedEdit& applied, const QString& stored, const Made& made) {
    // An edit that changed nothing stored (the same typed over a selection) is still one the user
    // made: the next one starts a step of its own.
    if (applied.removed.isEmpty() && applied.inserted.isEmpty()) {
        if (made.afterMove || made.replacedSelection()) {
            apart_ = true;
            ++insertions_;
        }
        return;
    }
    Step change = spanning(applied, stored, made.before);
    change.first = made.alone ? Kind::other : kindOf(change, made);
    // A line edit types over a selection as it removes it, then inserts at the caret; nothing joins
    // a paste there.
    const bool typedOver =
        field_ == Field::line && change.first == Kind::selection && !change.inserted.isEmpty();
    change.last = made.pasted && field_ == Field::line ? Kind::other
                  : typedOver                          ? Kind::insert
                                                       : change.first;

    undone_.clear();
    const bool apart = std::exchange(apart_, false);
    const bool joinsSome =
        change.first != Kind::selection && change.first != Kind::other && !made.pasted && !apart;
    if (!done_.empty() && joinsSome && joins(done_.back(), change, made)) {
        join(done_.back(), reaching(done_.back(), change, stored));
    } else {
        change.fresh = !joinable_ || done_.empty() || made.afterMove || !joinsSome;
        if (!change.inserted.isEmpty()) {
            change.insertion = ++insertions_;
        }
        done_.push_back(std::move(change));
    }
    joinable_ = true;
}

// What the edit left as it was of the selection it replaced is still part of what it replaced:
// typing "b" over "ab" inserts "b" where the selection started.
FieldHistory::Step FieldHistory::spanning(const AppliedEdit& applied, const QString& stored,
                                          const Selection& before) {
    Step change{.start = applied.storedStart,
                .removed = applied.removed,
                .inserted = applied.inserted,
                .before = before};
    if (before.isEmpty()) {
        return change;
    }
    const qsizetype from = std::min(before.start(), change.start);
    const qsizetype removedEnd = change.start + change.removed.size();
    const QString ahead = stored.mid(from, change.start - from);
    const QString behind =
        stored.mid(change.start + change.inserted.size(), std::max(before.end(), removedEnd) - removedEnd);
    change.start = from;
    change.removed = ahead + change.removed + behind;
    change.inserted = ahead + change.inserted + behind;
    return change;
}

// A document makes a line break a step of its own, typed or removed; text typed over a selection
// that held one is typing all the same.
FieldHistory::Kind FieldHistory::kindOf(const Step& change, const Made& made) const {
    if (field_ == Field::document &&
        (made.breaks || (!made.replacedSelection() && holdsLineBreak(change.removed)))) {
        return Kind::other;
    }
    if (made.replacedSelection()) {
        // A document's removal of a selection is a step of its own.
        return field_ == Field::document && change.inserted.isEmpty() ? Kind::other : Kind::selection;
    }
    switch (made.keystroke) {
    case Keystroke::typed:
        return change.removed.isEmpty() ? Kind::insert : Kind::other;
    case Keystroke::backspace:
        return change.inserted.isEmpty() ? Kind::backspace : Kind::other;
    case Keystroke::forwardDelete:
        return change.inserted.isEmpty() ? Kind::forwardDelete : Kind::other;
    default:
        return Kind::other;
    }
}

// A line edit joins keys of one kind pressed one after another where the caret stands; a document
// joins typing that goes on where it last inserted text, and removals that touch.
bool FieldHistory::joins(const Step& top, const Step& change, const Made& made) const {
    const qsizetype topEnd = top.start + top.inserted.size();
    // Keys of one kind join wherever they land, as in Qt: marks a field hides may stand between
    // what two Backspaces took.
    if (field_ == Field::line) {
        return joinable_ && !made.afterMove && (top.last == change.first || top.last == Kind::selection);
    }
    if (change.first == Kind::insert) {
        return (top.last == Kind::insert || top.last == Kind::selection) && change.start == topEnd &&
               top.insertion == insertions_;
    }
    return (top.last == Kind::backspace || top.last == Kind::forwardDelete) &&
           (change.start + change.removed.size() == top.start || change.start == top.start);
}

// The change taken as far as the step, what stands between them replaced by itself.
FieldHistory::Step FieldHistory::reaching(const Step& top, Step change, const QString& stored) {
    const qsizetype topEnd = top.start + top.inserted.size();
    const qsizetype changeEnd = change.start + change.removed.size();
    if (changeEnd < top.start) {
        const QString between = stored.mid(change.start + change.inserted.size(), top.start - changeEnd);
        change.removed += between;
        change.inserted += between;
    } else if (change.start > topEnd) {
        const QString between = stored.mid(topEnd, change.start - topEnd);
        change.start = topEnd;
        change.removed.prepend(between);
        change.inserted.prepend(between);
    }
    return change;
}

// The two edits touch: what `change` replaced is in the text `top` left.
void FieldHistory::join(Step& top, const Step& change) {
    const qsizetype changeEnd = change.start + change.removed.size();
    const qsizetype before = std::max<qsizetype>(0, top.start - change.start);
    const qsizetype after = std::max<qsizetype>(0, changeEnd - (top.start + top.inserted.size()));
    const qsizetype from = std::max<qsizetype>(0, change.start - top.start);
    const qsizetype to = std::min(changeEnd - top.start, top.inserted.size());
    top.removed.prepend(change.removed.first(before)).append(change.removed.last(after));
    top.inserted.replace(from, to - from, change.inserted);
    top.start = std::min(top.start, change.start);
    top.last = change.last;
    if (!change.inserted.isEmpty()) {
        top.insertion = ++insertions_;
    }
}

void FieldHistory::clear() {
    done_.clear();
    undone_.clear();
    joinable_ = false;
    apart_ = false;
}

std::optional<FieldHistory::Move> FieldHistory::undo() {
    return moveLast(done_, undone_, true);
}

std::optional<FieldHistory::Move> FieldHistory::redo() {
    return moveLast(undone_, done_, false);
}

// Takes the last step of `from` over to `to`, undoing it (`back`) or doing it again.
std::optional<FieldHistory::Move> FieldHistory::moveLast(std::vector<Step>& from, std::vector<Step>& to,
                                                         bool back) {
    if (from.empty()) {
        return std::nullopt;
    }
    Step step = std::move(from.back());
    from.pop_back();
    // A step undone leaves the one before it open to the next edit, unless it began anew.
    joinable_ = !back || !step.fresh;
    // A line edit's caret moved before an edit that stored nothing still parts what comes next.
    apart_ = apart_ && field_ == Field::line;
    const QString& gone = back ? step.inserted : step.removed;
    const QString& comes = back ? step.removed : step.inserted;
    const qsizetype end = step.start + comes.size();
    // A line edit's keys undone put the caret, or the selection, back where it was before them.
    const Selection selection =
        back && field_ == Field::line && step.first != Kind::other ? step.before : Selection{end, end};
    Move move{{step.start, step.start + gone.size(), comes}, selection};
    to.push_back(std::move(step));
    return move;
}

} // namespace burrowlight
