#pragma once

#include "Burrowlight/Core/SharedText.h"

#include <QString>
#include <optional>
#include <vector>

namespace burrowlight {

// How a field holds line breaks: a line edit as they are stored; a document each break (CR LF, CR,
// LF, the paragraph separator, and the two code points that mark a frame) as one paragraph
// separator.
enum class FieldBreaks { asStored, asParagraphs };
// Whether a document takes `unit` for a line break.
bool breaksLine(QChar unit);
// A document lays out a paragraph whole, taking seconds for one of megabytes at each key: a line
// longer than this many shown code units shows in pieces, split by breaks that stand for nothing
// stored.
inline constexpr qsizetype longestShownLine = 2048;

// What stood from `start` to `end` is now `text`.
struct TextEdit {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    bool operator==(const TextEdit&) const = default;
};

// What an edit did: to the stored text (`removed` gave way to `inserted` at `storedStart`), and to
// what the field should hold: from `shownStart`, the `fieldLength` code units the field holds now
// are to read `shown`. `caret` is the shown place where the edit ends.
struct AppliedEdit {
    qsizetype storedStart = 0;
    QString removed;
    QString inserted;
    qsizetype shownStart = 0;
    qsizetype fieldLength = 0;
    QString shown;
    qsizetype caret = 0;
    // A character the edit started inside kept its hidden marks: the caret goes after them.
    bool keptMarks = false;
};

// A stored text as an editable field shows it: each character with at most as many of its marks as
// a read-only text shows, as Qt's text engine takes seconds to lay out and edit a letter carrying
// tens of thousands; in a document each line break as one separator, and a line longer than
// `longestLine` in pieces, split by separators that stand for nothing stored. Only the places where
// the two differ in length are kept (a character's hidden marks, a CR LF shown as one break, a
// piece's end), so that an edit costs what it touches, not what the text holds: what it changes is
// found again as far as its effect reaches.
class ShownInField {
  public:
    explicit ShownInField(QString stored = {}, FieldBreaks breaks = FieldBreaks::asStored,
                          qsizetype longestLine = longestShownLine);

    const QString& stored() const { return stored_; }
    qsizetype shownLength() const;
    bool hidesMarks() const;
    // All of what shows, as the field holds it, and what shows from `start` to `end`.
    QString shown() const;
    QString shownBetween(qsizetype start, qsizetype end) const;

    // A place between two shown code units, in the stored text: after the hidden marks of the
    // character before it. Both sides of a piece's end are the same stored place.
    qsizetype storedPosition(qsizetype shownPosition) const;
    // A place in the stored text, shown: a place among hidden marks, or inside a CR LF, shows where
    // they start; a piece's end shows after it.
    qsizetype shownPosition(qsizetype storedPosition) const;
    QString storedBetween(qsizetype shownStart, qsizetype shownEnd) const;

    // The field replaced what showed from `start` to `end` by `text`, as it holds it: the stored
    // text changes alike. The hidden marks of a character keep with it while its start stays, and
    // go with it when it is replaced whole. A new break is never stored where it would join a lone
    // CR into one CR LF. A piece's end that Backspace or Delete took alone (told by where the caret
    // stood before) takes the character beyond it instead, as on the other side of it.
    AppliedEdit fieldChanged(qsizetype start, qsizetype end, const QString& text,
                             std::optional<qsizetype> caretBefore = std::nullopt);
    // The stored text changes (undoing, assistive technology); the field is to follow.
    AppliedEdit storedChanged(const TextEdit& edit);

  private:
    // Where stored and shown differ in length: `storedLength` stored code units from `stored` show
    // as `shownLength` from `shown` (hidden marks: none; a CR LF: one; a piece's end: one for none).
    // Hidden marks belong to the character that starts at `character`; they are `cuttable` when
    // whether they join one another depends on nothing around them (no joiner, no regional
    // indicator among them).
    struct Spot {
        qsizetype stored;
        qsizetype shown;
        qsizetype storedLength;
        qsizetype shownLength;
        qsizetype character;
        bool cuttable;
        qsizetype storedEnd() const { return stored + storedLength; }
        qsizetype shownEnd() const { return shown + shownLength; }
        bool hides() const { return shownLength == 0; }
        bool endsPiece() const { return storedLength == 0; }
    };
    // Stored code units that are read as they were, never again: the hidden marks of a character
    // that an edit kept, or that stand beside it unchanged.
    struct Kept {
        qsizetype start;
        qsizetype end;
    };
    // Shown places the field replaced.
    struct ShownRange {
        qsizetype start;
        qsizetype end;
    };

    qsizetype shownAt(qsizetype storedPosition) const;
    // As `shownAt`, but before a piece's end that stands there.
    qsizetype shownBefore(qsizetype storedPosition) const;
    bool endsPieceAt(qsizetype shownPosition) const;
    // The first spot that starts at `stored` or after.
    size_t firstSpotFrom(qsizetype stored) const;
    // The spot of hidden marks whose character holds the stored code unit at `stored`.
    const Spot* hiddenAround(qsizetype stored) const;
    // Where the character that holds the stored code unit before `stored` starts.
    qsizetype characterStartBefore(qsizetype stored) const;
    // Where the character that holds the stored code unit at `stored` ends, reading on from the
    // character start `start`.
    qsizetype characterEndAt(qsizetype start, qsizetype stored, const std::vector<Kept>& kept) const;
    std::vector<qsizetype> characterEnds(qsizetype start, qsizetype end, const std::vector<Kept>& kept) const;
    ShownRange beyondPieceEnd(ShownRange taken, qsizetype caretBefore) const;

    AppliedEdit apply(qsizetype start, qsizetype end, const QString& text, qsizetype keptLength,
                      qsizetype fieldDelta, std::optional<ShownRange> inField);
    std::vector<qsizetype> pieceEndsKept(qsizetype regionStart, qsizetype oldRegionEnd, qsizetype start,
                                         qsizetype end, qsizetype delta,
                                         std::optional<ShownRange> inField) const;
    // What the characters from `start` to `end` show, and their spots, shown from `shownStart`, with
    // the pieces' ends `pieceEnds` where characters meet.
    QString show(qsizetype start, qsizetype end, qsizetype shownStart, const std::vector<Kept>& kept,
                 const std::vector<qsizetype>& pieceEnds, std::vector<Spot>& spots) const;
    void showCharacter(qsizetype start, qsizetype end, qsizetype shownStart, const std::vector<Kept>& kept,
                       QString& shown, std::vector<Spot>& spots) const;
    QString showPlain(qsizetype start, qsizetype end, qsizetype shownStart, std::vector<Spot>& spots) const;
    bool cuttable(qsizetype start, qsizetype end, const std::vector<Kept>& kept) const;
    QString asShown(QStringView stored) const;
    QString asStored(const QString& inField) const;

    // Pieces: where a line from `start` to `end` (no break in it) ends its pieces, evenly.
    void appendPieceEnds(qsizetype start, qsizetype end, std::vector<qsizetype>& ends) const;
    void addPieceEnds(const std::vector<qsizetype>& ends);
    void reshowFrom(size_t spot);
    // After an edit: the pieces around it are mended when one grew too long, or a piece's end came
    // to stand beside a break.
    void settlePieces(AppliedEdit& edit);
    qsizetype pieceStartBefore(qsizetype shown) const;
    qsizetype pieceEndFrom(qsizetype shown) const;
    bool piecesBroken(qsizetype start, qsizetype end) const;
    qsizetype breakPieces(qsizetype start, qsizetype end);

    QString stored_;
    FieldBreaks breaks_;
    qsizetype longestLine_;
    std::vector<Spot> spots_;
};

} // namespace burrowlight
