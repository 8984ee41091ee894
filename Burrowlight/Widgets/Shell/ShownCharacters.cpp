#include "Burrowlight/Widgets/Shell/ShownCharacters.h"

#include "Burrowlight/Widgets/Shell/TextBoundaries.h"

#include <algorithm>

namespace burrowlight {

namespace {

// Where finding characters starts over, in code units as the finder reads them: a finder reads all of
// the text it is given as it is made, and only the start of a long text may show.
constexpr qsizetype firstReading = 8192;

bool joinsNone(QStringView stretch) {
    return std::ranges::all_of(stretch, joinsNoNeighbour);
}

// A stretch never ends between the halves of a surrogate pair: the finder would take the first half
// for a character of its own, and end the one before it there.
qsizetype stretchEndFrom(const QString& text, qsizetype start, qsizetype length) {
    qsizetype end = start + unitsReadAs(QStringView(text).sliced(start), length);
    if (end < text.size() && end > start + 1 && text.at(end - 1).isHighSurrogate() &&
        text.at(end).isLowSurrogate()) {
        --end;
    }
    return end;
}

class Reading {
  public:
    Reading(const QString& text, qsizetype mostShown) : text_(text), mostShown_(mostShown) {
        shown_.end = text.size();
    }

    qsizetype start() const { return start_; }
    ShownCharacters&& shown() { return std::move(shown_); }

    // The characters of a stretch, but for one that may go on after it; false where what shows ends.
    bool takeStretch(qsizetype stretchEnd) {
        return joinsNone(QStringView(text_).sliced(start_, stretchEnd - start_)) ? takePlain(stretchEnd)
                                                                                 : takeFound(stretchEnd);
    }

  private:
    bool take(qsizetype end) {
        const qsizetype kept = shownUnitsOf(text_, start_, end);
        if (count_ + kept > mostShown_) {
            shown_.end = start_;
            return false;
        }
        count_ += kept;
        if (start_ + kept < end) {
            shown_.hidden.push_back({start_, start_ + kept, end});
        }
        start_ = end;
        return true;
    }

    bool takePlain(qsizetype stretchEnd) {
        qsizetype end = stretchEnd < text_.size() ? stretchEnd - 1 : stretchEnd;
        if (startsLineBreakPair(text_, end - 1)) {
            --end;
        }
        if (count_ + (end - start_) <= mostShown_) {
            count_ += end - start_;
            start_ = end;
            return true;
        }
        qsizetype cut = start_ + (mostShown_ - count_);
        if (startsLineBreakPair(text_, cut - 1)) {
            --cut;
        }
        shown_.end = cut;
        return false;
    }

    bool takeFound(qsizetype stretchEnd) {
        const qsizetype readFrom = readingStartFor(text_, start_);
        TextBoundaries characters(QTextBoundaryFinder::Grapheme,
                                  QStringView(text_).sliced(readFrom, stretchEnd - readFrom));
        const qsizetype stretchStart = start_;
        for (qsizetype end = characters.toNextBoundary(); end != -1; end = characters.toNextBoundary()) {
            end += readFrom;
            if (end <= stretchStart) {
                continue;
            }
            if (end == stretchEnd && end < text_.size()) {
                break;
            }
            if (!take(end)) {
                return false;
            }
        }
        return true;
    }

    const QString& text_;
    qsizetype mostShown_;
    ShownCharacters shown_;
    qsizetype count_ = 0;
    qsizetype start_ = 0;
};

} // namespace

qsizetype shownUnitsOf(QStringView text, qsizetype start, qsizetype end) {
    if (end - start <= mostShownOfACharacter) {
        return end - start;
    }
    // Never half of a surrogate pair.
    return text.at(start + mostShownOfACharacter - 1).isHighSurrogate() ? mostShownOfACharacter - 1
                                                                        : mostShownOfACharacter;
}

bool regionalIndicatorAt(QStringView text, qsizetype at) {
    return at >= 0 && at + 1 < text.size() && text.at(at).unicode() == 0xD83C &&
           text.at(at + 1).unicode() >= 0xDDE6 && text.at(at + 1).unicode() <= 0xDDFF;
}

qsizetype readingStartFor(QStringView text, qsizetype at) {
    if (!regionalIndicatorAt(text, at)) {
        return at;
    }
    qsizetype runStart = at;
    while (regionalIndicatorAt(text, runStart - 2)) {
        runStart -= 2;
    }
    if (runStart == 0) {
        return (at / 2) % 2 == 0 ? at : at - 2;
    }
    const qsizetype before = runStart - (runStart >= 2 && text.at(runStart - 1).isLowSurrogate() &&
                                                 text.at(runStart - 2).isHighSurrogate()
                                             ? 2
                                             : 1);
    if (at == runStart) {
        return before;
    }
    QTextBoundaryFinder pairs(QTextBoundaryFinder::Grapheme, text.sliced(before, runStart + 4 - before));
    pairs.setPosition(runStart + 2 - before);
    const qsizetype pairing = pairs.isAtBoundary() ? runStart + 2 : runStart;
    return ((at - pairing) / 2) % 2 == 0 ? at : at - 2;
}

bool startsLineBreakPair(QStringView text, qsizetype at) {
    return at >= 0 && at + 1 < text.size() && text.at(at) == QLatin1Char('\r') &&
           text.at(at + 1) == QLatin1Char('\n');
}

// The text is read a stretch at a time, each from the start of a character: a character's end is
// known only before the stretch ends, and a character longer than a stretch is read again in one
// twice as long.
ShownCharacters findShownCharacters(const QString& text, qsizetype mostShown) {
    Reading reading(text, mostShown);
    if (text.size() <= mostShownOfACharacter) {
        return reading.shown();
    }
    qsizetype length = firstReading;
    while (reading.start() < text.size()) {
        const qsizetype stretchStart = reading.start();
        if (!reading.takeStretch(stretchEndFrom(text, stretchStart, length))) {
            break;
        }
        length = reading.start() == stretchStart ? length * 2 : firstReading;
    }
    return reading.shown();
}

QString withoutHidden(QStringView text, const std::vector<HiddenMarks>& hidden, qsizetype start,
                      qsizetype end) {
    QString shown;
    for (auto marks = std::ranges::upper_bound(hidden, start, {}, &HiddenMarks::end);
         marks != hidden.end() && marks->start < end; ++marks) {
        shown += text.sliced(start, std::max(marks->start, start) - start);
        start = std::min(marks->end, end);
    }
    return shown.append(text.sliced(start, end - start));
}

QString shownStart(const QString& text) {
    const ShownCharacters shown = findShownCharacters(text, mostShownOfAText);
    if (shown.end == text.size() && shown.hidden.empty()) {
        return text;
    }
    QString start = withoutHidden(text, shown.hidden, 0, shown.end);
    if (shown.end < text.size()) {
        start += QChar(0x2026);
    }
    return start;
}

} // namespace burrowlight
