#include "Burrowlight/Widgets/Editor/FieldHistory.h"

#include <utility>

namespace burrowlight {

namespace {

bool isOneCodePoint(const QString& text) {
    return text.size() == 1 ||
           (text.size() == 2 && text.front().isHighSurrogate() && text.back().isLowSurrogate());
}

} // namespace

void FieldHistory::record(qsizetype start, const QString& removed, const QString& inserted) {
    if (removed.isEmpty() && inserted.isEmpty()) {
        return;
    }
    undone_.clear();
    if (!joinsLast(start, removed, inserted)) {
        done_.push_back({start, removed, inserted});
    }
    joins_ = true;
}

// A key typed right after the last, or a code point deleted right beside the last ones deleted the
// same way.
bool FieldHistory::joinsLast(qsizetype start, const QString& removed, const QString& inserted) {
    if (!joins_ || done_.empty()) {
        return false;
    }
    Step& last = done_.back();
    if (removed.isEmpty() && last.removed.isEmpty() && isOneCodePoint(inserted) &&
        start == last.start + last.inserted.size()) {
        last.inserted += inserted;
        return true;
    }
    if (!inserted.isEmpty() || !last.inserted.isEmpty() || !isOneCodePoint(removed)) {
        return false;
    }
    if (start + removed.size() == last.start) {
        last.start = start;
        last.removed.prepend(removed);
        return true;
    }
    if (start == last.start) {
        last.removed += removed;
        return true;
    }
    return false;
}

void FieldHistory::clear() {
    done_.clear();
    undone_.clear();
    joins_ = false;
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
    joins_ = false;
    const QString& gone = back ? step.inserted : step.removed;
    const QString& comes = back ? step.removed : step.inserted;
    Move move{{step.start, step.start + gone.size(), comes}, step.start + comes.size()};
    to.push_back(std::move(step));
    return move;
}

} // namespace burrowlight
