#pragma once

#include <QString>
#include <limits>
#include <vector>

namespace burrowlight {

// A character (a letter with its marks) shows at most this many of its UTF-16 code units: shaping a
// character grows with the square of its marks, and no script puts more marks on one than this.
inline constexpr qsizetype mostShownOfACharacter = 32;
// A read-only text shows at most this many code units of its start: more than a window shows, and
// each new width lays out all of them again.
inline constexpr qsizetype mostShownOfAText = 4096;

// How many of its code units the character from `start` to `end` of `text` shows.
qsizetype shownUnitsOf(QStringView text, qsizetype start, qsizetype end);
// Below U+0300 no code unit joins the one before it but LF after CR, and none joins the one after
// it: such a unit and its neighbours need no finder to tell their characters.
inline bool joinsNoNeighbour(QChar unit) {
    return unit.unicode() < 0x300;
}
// Whether a CR LF starts at `at`.
bool startsLineBreakPair(QStringView text, qsizetype at);
// Whether a regional indicator (U+1F1E6 to U+1F1FF) starts at `at`.
bool regionalIndicatorAt(QStringView text, qsizetype at);
// Where a finder must start reading for the characters it finds from `at` on to be the whole
// text's: Qt pairs regional indicators from the start of their run, or from the second of them when
// a pictograph stands before the run.
qsizetype readingStartFor(QStringView text, qsizetype at);

// Marks of a character beyond those it shows, from `start` to `end`; the character starts at
// `character`.
struct HiddenMarks {
    qsizetype character;
    qsizetype start;
    qsizetype end;
};

// What of a text is laid out: its start up to `end` (where a shown text is cut), without the marks
// it hides, in order.
struct ShownCharacters {
    qsizetype end = 0;
    std::vector<HiddenMarks> hidden;
};

// The start of `text` of whole characters up to `mostShown` of their shown code units, each showing
// at most `mostShownOfACharacter` of them, cut between code points.
ShownCharacters findShownCharacters(const QString& text,
                                    qsizetype mostShown = std::numeric_limits<qsizetype>::max());
// What shows of `text` from `start` to `end`: all but the marks hidden there.
QString withoutHidden(QStringView text, const std::vector<HiddenMarks>& hidden, qsizetype start,
                      qsizetype end);
// What a read-only text shows of `text`: its shown code units, then "…" where it is cut.
QString shownStart(const QString& text);

} // namespace burrowlight
