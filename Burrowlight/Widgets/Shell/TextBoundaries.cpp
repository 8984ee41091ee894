#include "Burrowlight/Widgets/Shell/TextBoundaries.h"

#include <algorithm>

namespace burrowlight {

namespace {

constexpr qsizetype keptOfARun = 2;
// Shorter runs are read as they are.
constexpr qsizetype shortestCutRun = 4;

// Marks that take the script of the letter they follow, so that they read with it.
bool isInheritedMark(QChar unit) {
    const QChar::Category category = unit.category();
    return (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) &&
           unit.script() == QChar::Script_Inherited;
}

// Qt finds the characters and line breaks of these scripts by Unicode's rules alone, with none of its
// own for their syllables.
bool isPlainLetter(QChar unit) {
    const QChar::Script script = unit.script();
    return unit.isLetter() && (script == QChar::Script_Latin || script == QChar::Script_Greek ||
                               script == QChar::Script_Cyrillic);
}

// The code units from `at` that are one unit repeated, to be read as `kept` of them.
struct Run {
    qsizetype end;
    qsizetype kept;
};

// Runs of a unit below U+0300 are read as they are: only a mark is cut short.
Run runAt(QStringView text, qsizetype at) {
    const QChar unit = text[at];
    if (unit.unicode() < 0x300) {
        return {at + 1, 1};
    }
    qsizetype end = at + 1;
    while (end < text.size() && text[end] == unit) {
        ++end;
    }
    const bool cut =
        end - at >= shortestCutRun && at > 0 && isInheritedMark(unit) && isPlainLetter(text[at - 1]);
    return {end, cut ? keptOfARun : end - at};
}

} // namespace

TextBoundaries::TextBoundaries(QTextBoundaryFinder::BoundaryType type, QStringView text) : text_(text) {
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size();) {
        const Run run = runAt(text, at);
        if (run.kept < run.end - at) {
            copy_.append(text.sliced(copied, at + run.kept - copied));
            cuts_.push_back({copy_.size(), run.end});
            copied = run.end;
        }
        at = run.end;
    }
    if (!cuts_.empty()) {
        copy_.append(text.sliced(copied));
    }
    finder_ = QTextBoundaryFinder(type, read());
}

TextBoundaries::TextBoundaries(QTextBoundaryFinder::BoundaryType type, const TextBoundaries& sameText)
    : text_(sameText.text_), copy_(sameText.copy_), cuts_(sameText.cuts_), finder_(type, read()) {}

QStringView TextBoundaries::read() const {
    return cuts_.empty() ? text_ : QStringView(copy_);
}

void TextBoundaries::setPosition(qsizetype position) {
    finder_.setPosition(readPosition(position));
}

qsizetype TextBoundaries::toNextBoundary() {
    const qsizetype next = finder_.toNextBoundary();
    return next < 0 ? next : textPosition(next);
}

qsizetype TextBoundaries::textPosition(qsizetype readPosition) const {
    const auto after = std::ranges::upper_bound(cuts_, readPosition, {}, &Cut::readEnd);
    if (after == cuts_.begin()) {
        return readPosition;
    }
    const Cut& cut = *std::prev(after);
    return cut.textEnd + (readPosition - cut.readEnd);
}

// A position inside a run, past the marks kept of it, reads as the last of them: no boundary comes
// before the run's end.
qsizetype TextBoundaries::readPosition(qsizetype textPosition) const {
    const auto after = std::ranges::upper_bound(cuts_, textPosition, {}, &Cut::textEnd);
    qsizetype read = textPosition;
    if (after != cuts_.begin()) {
        const Cut& cut = *std::prev(after);
        read = cut.readEnd + (textPosition - cut.textEnd);
    }
    return after == cuts_.end() ? read : std::min(read, after->readEnd - 1);
}

qsizetype unitsReadAs(QStringView text, qsizetype length) {
    qsizetype at = 0;
    for (qsizetype read = 0; at < text.size() && read < length;) {
        const Run run = runAt(text, at);
        read += run.kept;
        at = run.end;
    }
    return at;
}

} // namespace burrowlight
