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
    if (done_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(done_.back());
    done_.pop_back();
    joins_ = false;
    Move move{{step.start, step.start + step.inserted.size(), step.removed},
              step.start + step.removed.size()};
    undone_.push_back(std::move(step));
    return move;
}

std::optional<FieldHistory::Move> FieldHistory::redo() {
    if (undone_.empty()) {
        return std::nullopt;
    }
    Step step = std::move(undone_.back());
    undone_.pop_back();
    joins_ = false;
    Move move{{step.start, step.start + step.removed.size(), step.inserted},
              step.start + step.inserted.size()};
    done_.push_back(std::move(step));
    return move;
}

} // namespace burrowlight
