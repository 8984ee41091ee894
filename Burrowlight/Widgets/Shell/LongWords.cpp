/*
 * Finds the long words of a text by walking its line-break boundaries: each stretch between two
 * boundaries, less its trailing spaces, that is longer than `longestWrappedWord` is one. Both
 * public functions share one walker; `longWords` collects every word in order, while
 * `holdsLongWord` stops at the first. A text no longer than the limit returns at once, before any
 * finder is made.
 */
#include "Burrowlight/Widgets/Shell/LongWords.h"

#include "Burrowlight/Widgets/Shell/TextBoundaries.h"

namespace burrowlight {

namespace {

// Hands each long word of `text` to `found` until it answers false.
template <typename Found> void findLongWords(QStringView text, TextBoundaries& breaks, Found found) {
    if (text.size() <= longestWrappedWord) {
        return;
    }
    // A finder handed in may already have moved, so it is read again from the start.
    breaks.setPosition(0);
    qsizetype start = 0;
    for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        if (next - start > longestWrappedWord) {
            qsizetype end = next;
            // Trailing spaces do not count: a stretch of 1003 units ending in five spaces ends at
            // 998, so it is not long.
            while (end > start && text.at(end - 1).isSpace()) {
                --end;
            }
            if (end - start > longestWrappedWord && !found(LongWord{start, end})) {
                return;
            }
        }
        start = next;
    }
}

} // namespace

std::vector<LongWord> longWords(QStringView text) {
    if (text.size() <= longestWrappedWord) {
        return {};
    }
    TextBoundaries lineBreaks(QTextBoundaryFinder::Line, text);
    return longWords(text, lineBreaks);
}

std::vector<LongWord> longWords(QStringView text, TextBoundaries& lineBreaks) {
    std::vector<LongWord> words;
    findLongWords(text, lineBreaks, [&words](LongWord word) {
        words.push_back(word);
        return true;
    });
    return words;
}

bool holdsLongWord(QStringView text) {
    if (text.size() <= longestWrappedWord) {
        return false;
    }
    TextBoundaries lineBreaks(QTextBoundaryFinder::Line, text);
    bool holds = false;
    findLongWords(text, lineBreaks, [&holds](LongWord) {
        holds = true;
        // Answering false stops the walk at the first long word.
        return false;
    });
    return holds;
}

} // namespace burrowlight
