#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include "Burrowlight/Widgets/Shell/ShownCharacters.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

namespace burrowlight {

namespace {

constexpr QChar paragraphSeparator(QChar::ParagraphSeparator);

// How far around an edit a character that shows all of its code units may reach.
constexpr qsizetype reach = 2 * mostShownOfACharacter;

qsizetype codePointAfter(QStringView text, qsizetype at) {
    return at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

qsizetype codePointBefore(QStringView text, qsizetype at) {
    return at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate() ? 2 : 1;
}

// Where the run of regional indicators that holds the one at `at` ends.
qsizetype regionalRunEnd(QStringView text, qsizetype at) {
    while (regionalIndicatorAt(text, at)) {
        at += 2;
    }
    return at;
}

} // namespace

// A document holds each as a paragraph separator; the last two mark a frame's start and end.
bool breaksLine(QChar unit) {
    const char16_t code = unit.unicode();
    return code == u'\n' || code == u'\r' || code == QChar::ParagraphSeparator || code == 0xFDD0 ||
           code == 0xFDD1;
}

// A piece always holds a whole character, and room to spare for the next one.
ShownInField::ShownInField(QString stored, FieldBreaks breaks, qsizetype longestLine)
    : stored_(std::move(stored)), breaks_(breaks),
      longestLine_(std::max(longestLine, 2 * mostShownOfACharacter)) {
    const ShownCharacters found = findShownCharacters(stored_);
    const QStringView text(stored_);
    auto marks = found.hidden.begin();
    qsizetype pair = breaks_ == FieldBreaks::asParagraphs ? text.indexOf(u"\r\n") : -1;
    qsizetype excess = 0;
    while (marks != found.hidden.end() || pair != -1) {
        if (pair == -1 || (marks != found.hidden.end() && marks->start < pair)) {
            spots_.push_back({marks->start, marks->start - excess, marks->end - marks->start, 0,
                              marks->character, cuttable(marks->start, marks->end, {})});
            excess += marks->end - marks->start;
            ++marks;
        } else {
            spots_.push_back({pair, pair - excess, 2, 1, pair, false});
            excess += 1;
            pair = text.indexOf(u"\r\n", pair + 2);
        }
    }
    if (breaks_ != FieldBreaks::asParagraphs || stored_.size() <= longestLine_) {
        return;
    }
    std::vector<qsizetype> pieceEnds;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (breaksLine(text.at(at))) {
            appendPieceEnds(lineStart, at, pieceEnds);
            lineStart = startsLineBreakPair(text, at) ? ++at + 1 : at + 1;
        }
    }
    appendPieceEnds(lineStart, text.size(), pieceEnds);
    addPieceEnds(pieceEnds);
}

qsizetype ShownInField::shownLength() const {
    return spots_.empty() ? stored_.size()
                          : stored_.size() - (spots_.back().storedEnd() - spots_.back().shownEnd());
}

bool ShownInField::hidesMarks() const {
    return std::ranges::any_of(spots_, &Spot::hides);
}

QString ShownInField::shown() const {
    return shownBetween(0, shownLength());
}

QString ShownInField::shownBetween(qsizetype start, qsizetype end) const {
    start = std::clamp<qsizetype>(start, 0, shownLength());
    end = std::clamp<qsizetype>(end, start, shownLength());
    QString shown;
    qsizetype at = start;
    for (auto spot = std::ranges::upper_bound(spots_, start, {}, &Spot::shownEnd);
         spot != spots_.end() && spot->shown < end; ++spot) {
        shown += asShown(QStringView(stored_).sliced(storedPosition(at), spot->shown - at));
        if (!spot->hides()) {
            shown += paragraphSeparator;
        }
        at = spot->shownEnd();
    }
    return shown += asShown(QStringView(stored_).sliced(storedPosition(at), end - at));
}

qsizetype ShownInField::storedPosition(qsizetype shownPosition) const {
    shownPosition = std::clamp<qsizetype>(shownPosition, 0, shownLength());
    const auto after = std::ranges::upper_bound(spots_, shownPosition, {}, &Spot::shownEnd);
    if (after == spots_.begin()) {
        return shownPosition;
    }
    const Spot& before = *std::prev(after);
    return shownPosition + (before.storedEnd() - before.shownEnd());
}

qsizetype ShownInField::shownPosition(qsizetype storedPosition) const {
    return shownAt(std::clamp<qsizetype>(storedPosition, 0, stored_.size()));
}

qsizetype ShownInField::shownAt(qsizetype storedPosition) const {
    const auto after = std::ranges::upper_bound(spots_, storedPosition, {}, &Spot::stored);
    if (after == spots_.begin()) {
        return storedPosition;
    }
    const Spot& before = *std::prev(after);
    if (storedPosition < before.storedEnd()) {
        return before.shown;
    }
    return storedPosition - before.storedEnd() + before.shownEnd();
}

qsizetype ShownInField::shownBefore(qsizetype storedPosition) const {
    const auto after = std::ranges::upper_bound(spots_, storedPosition, {}, &Spot::stored);
    const bool pieceEnds = after != spots_.begin() && std::prev(after)->endsPiece() &&
                           std::prev(after)->stored == storedPosition;
    return shownAt(storedPosition) - (pieceEnds ? 1 : 0);
}

bool ShownInField::endsPieceAt(qsizetype shownPosition) const {
    for (auto spot = std::ranges::lower_bound(spots_, shownPosition, {}, &Spot::shown);
         spot != spots_.end() && spot->shown == shownPosition; ++spot) {
        if (spot->endsPiece()) {
            return true;
        }
    }
    return false;
}

QString ShownInField::storedBetween(qsizetype shownStart, qsizetype shownEnd) const {
    const qsizetype from = storedPosition(shownStart);
    return stored_.mid(from, std::max<qsizetype>(storedPosition(shownEnd) - from, 0));
}

size_t ShownInField::firstSpotFrom(qsizetype stored) const {
    return std::ranges::lower_bound(spots_, stored, {}, &Spot::stored) - spots_.begin();
}

const ShownInField::Spot* ShownInField::hiddenAround(qsizetype stored) const {
    const auto spot = std::ranges::upper_bound(spots_, stored, {}, &Spot::storedEnd);
    return spot != spots_.end() && spot->hides() && spot->character <= stored ? &*spot : nullptr;
}

AppliedEdit ShownInField::fieldChanged(qsizetype start, qsizetype end, const QString& text,
                                       std::optional<qsizetype> caretBefore) {
    start = std::clamp<qsizetype>(start, 0, shownLength());
    end = std::clamp<qsizetype>(end, start, shownLength());
    const qsizetype fieldDelta = text.size() - (end - start);
    ShownRange taken{start, end};
    if (text.isEmpty() && end == start + 1 && caretBefore && endsPieceAt(start)) {
        taken = beyondPieceEnd(taken, *caretBefore);
    }
    qsizetype storedStart = storedPosition(taken.start);
    qsizetype storedEnd = storedPosition(taken.end);
    QString replacement;
    // Only the character the change starts inside can keep hidden marks that the change reaches.
    const auto next = std::ranges::upper_bound(spots_, taken.start, {}, &Spot::shown);
    const bool keeps =
        next != spots_.end() && next->hides() && next->shown <= taken.end && next->character < storedStart;
    if (keeps) {
        replacement = QStringView(stored_).sliced(next->stored, next->storedLength).toString();
    }
    // Marks whose joining depends on what stands around them are read again.
    const qsizetype keptLength = keeps && next->cuttable ? replacement.size() : 0;
    replacement += asStored(text);
    // A line feed right after a lone CR would join it into one CR LF, where the field shows two
    // breaks: the line feeds go before the CRs instead, and every break keeps its kind.
    if (breaks_ == FieldBreaks::asParagraphs && !keeps && storedStart > 0 &&
        stored_.at(storedStart - 1) == QLatin1Char('\r')) {
        const qsizetype typed = sharedStart(replacement, QString(replacement.size(), QLatin1Char('\n')));
        qsizetype following = 0;
        if (typed == replacement.size()) {
            while (storedEnd + following < stored_.size() &&
                   stored_.at(storedEnd + following) == QLatin1Char('\n')) {
                ++following;
            }
        }
        if (typed + following > 0) {
            qsizetype crs = storedStart;
            while (crs > 0 && stored_.at(crs - 1) == QLatin1Char('\r')) {
                --crs;
            }
            replacement = QString(typed + following, QLatin1Char('\n')) +
                          stored_.mid(crs, storedStart - crs) + replacement.mid(typed);
            storedStart = crs;
            storedEnd += following;
            // Told whole, so that undoing it brings back the CRs as what it replaced: the caret
            // goes back after them, where the break was typed.
            const QString replaced = stored_.mid(storedStart, storedEnd - storedStart);
            AppliedEdit edit = apply(storedStart, storedEnd, replacement, keptLength, fieldDelta, taken);
            edit.storedStart = storedStart;
            edit.removed = replaced;
            edit.inserted = replacement;
            return edit;
        }
    }
    AppliedEdit edit = apply(storedStart, storedEnd, replacement, keptLength, fieldDelta, taken);
    edit.keptMarks = keeps;
    return edit;
}

// Backspace takes the code point before the piece's end, Delete the character after it, as they
// would with the caret on the other side.
ShownInField::ShownRange ShownInField::beyondPieceEnd(ShownRange taken, qsizetype caretBefore) const {
    if (caretBefore == taken.end) {
        const QString before = shownBetween(taken.start - 2, taken.start);
        const qsizetype units =
            before.size() == 2 && before.at(0).isHighSurrogate() && before.at(1).isLowSurrogate() ? 2 : 1;
        return {taken.start - units, taken.start};
    }
    if (caretBefore == taken.start) {
        const qsizetype character = storedPosition(taken.end);
        qsizetype end = characterEndAt(character, character, {});
        if (const Spot* marks = hiddenAround(end - 1); marks && marks->character == character) {
            end = marks->storedEnd();
        }
        return {taken.end, taken.end + shownUnitsOf(stored_, character, end)};
    }
    return taken;
}

AppliedEdit ShownInField::storedChanged(const TextEdit& edit) {
    const qsizetype start = std::clamp<qsizetype>(edit.start, 0, stored_.size());
    const qsizetype end = std::clamp<qsizetype>(edit.end, start, stored_.size());
    return apply(start, end, edit.text, 0, 0, std::nullopt);
}

// The characters around the edit are found again, from the start of the one before it to the end of
// the one after it, or as far as the edit pairs regional indicators anew; the characters beyond
// keep their spots, moved. Hidden marks that stand there unchanged (a character's beside the edit,
// or those the edit kept) are never read again but for their first and last code points, which
// tell where their character meets its neighbours.
AppliedEdit ShownInField::apply(qsizetype start, qsizetype end, const QString& replacement,
                                qsizetype keptLength, qsizetype fieldDelta,
                                std::optional<ShownRange> inField) {
    // An edit that ends between the halves of a surrogate pair, or may make one, takes in the half
    // beside it: what the edit touches starts and ends between code points.
    QString text = replacement;
    const qsizetype keptStart = start;
    if (start > 0 && stored_.at(start - 1).isHighSurrogate()) {
        --start;
        text.prepend(stored_.at(start));
    }
    if (end < stored_.size() && stored_.at(end).isLowSurrogate()) {
        text.append(stored_.at(end));
        ++end;
    }
    const qsizetype regionStart = characterStartBefore(start);
    const qsizetype shownStart = shownBefore(regionStart);
    std::vector<Kept> kept;
    if (const Spot* before = start > 0 ? hiddenAround(start - 1) : nullptr;
        before && before->cuttable && before->stored < start && before->character == regionStart) {
        kept.push_back({before->stored, std::min(before->storedEnd(), start)});
    }
    const Spot* after = end < stored_.size() ? hiddenAround(end) : nullptr;
    const qsizetype afterEnd = after ? after->storedEnd() : -1;
    const qsizetype afterKept = after ? std::max(after->stored, end) : -1;
    const bool afterCuttable = after && after->cuttable;

    AppliedEdit edit;
    edit.removed = stored_.mid(start, end - start);
    stored_.replace(start, end - start, text);
    const qsizetype delta = text.size() - (end - start);
    const qsizetype textEnd = start + text.size();
    if (keptLength > 0) {
        kept.push_back({keptStart, keptStart + keptLength});
    }
    if (afterCuttable) {
        kept.push_back({afterKept + delta, afterEnd + delta});
    }
    const qsizetype oldLength = stored_.size() - delta;
    qsizetype regionEnd = afterCuttable
                              ? afterEnd + delta
                              : characterEndAt(regionStart, after ? afterEnd + delta - 1 : textEnd, kept);
    // A run of regional indicators that goes on past the region is paired anew to its end.
    if (regionalIndicatorAt(stored_, regionEnd) && regionalIndicatorAt(stored_, regionEnd - 2)) {
        regionEnd = characterEndAt(regionStart, regionalRunEnd(stored_, regionEnd) - 1, kept);
    }
    // A character may now reach past where one ended (a joiner that joins the pictograph after it
    // once a pictograph stands before it): the region takes in whole characters of hidden marks.
    while (regionEnd - delta < oldLength) {
        const Spot* reached = hiddenAround(regionEnd - delta);
        if (!reached || reached->character == regionEnd - delta) {
            break;
        }
        regionEnd = reached->storedEnd() + delta;
        if (reached->cuttable) {
            kept.push_back({std::max(reached->stored + delta, textEnd), regionEnd});
        } else {
            regionEnd = characterEndAt(regionStart, regionEnd - 1, kept);
        }
    }
    const qsizetype oldRegionEnd = regionEnd - delta;

    const std::vector<qsizetype> pieceEnds =
        pieceEndsKept(regionStart, oldRegionEnd, start, end, delta, inField);
    const size_t first = firstSpotFrom(regionStart);
    // A piece's end where the region ends is the region's: the field may have taken it.
    size_t beyond = firstSpotFrom(oldRegionEnd);
    while (beyond < spots_.size() && spots_[beyond].stored == oldRegionEnd && spots_[beyond].endsPiece()) {
        ++beyond;
    }
    // Spots are still as they were: the region's old shown length is read off them.
    const qsizetype oldShownEnd = [&] {
        if (beyond == 0) {
            return oldRegionEnd;
        }
        const Spot& last = spots_[beyond - 1];
        return oldRegionEnd - last.storedEnd() + last.shownEnd();
    }();
    std::vector<Spot> found;
    edit.shown = show(regionStart, regionEnd, shownStart, kept, pieceEnds, found);
    const qsizetype shownDelta = edit.shown.size() - (oldShownEnd - shownStart);
    for (size_t spot = beyond; spot < spots_.size(); ++spot) {
        spots_[spot].stored += delta;
        spots_[spot].character += delta;
        spots_[spot].shown += shownDelta;
    }
    spots_.erase(spots_.begin() + first, spots_.begin() + beyond);
    spots_.insert(spots_.begin() + first, found.begin(), found.end());

    edit.shownStart = shownStart;
    edit.fieldLength = oldShownEnd - shownStart + fieldDelta;
    if (breaks_ == FieldBreaks::asParagraphs) {
        settlePieces(edit);
    }
    // The field's own change ends before a piece's end it typed at; any other after it.
    edit.caret = inField ? shownBefore(textEnd) : shownAt(textEnd);
    // What the stored text gained and lost, without what stayed the same at either end.
    const qsizetype same = sharedStart(edit.removed, text);
    const qsizetype sameAtEnd = sharedEnd(edit.removed, text, same);
    edit.storedStart = start + same;
    edit.removed = edit.removed.mid(same, edit.removed.size() - same - sameAtEnd);
    edit.inserted = text.mid(same, text.size() - same - sameAtEnd);
    return edit;
}

// Where the pieces' ends in the region stand after the edit: before it as they were, after it moved
// along; one the field took, or that the stored edit replaced, is gone. One at the edit's place
// stays on the side of it the field shows it on.
std::vector<qsizetype> ShownInField::pieceEndsKept(qsizetype regionStart, qsizetype oldRegionEnd,
                                                   qsizetype start, qsizetype end, qsizetype delta,
                                                   std::optional<ShownRange> inField) const {
    std::vector<qsizetype> ends;
    for (size_t spot = firstSpotFrom(regionStart);
         spot < spots_.size() && spots_[spot].stored <= oldRegionEnd; ++spot) {
        const Spot& piece = spots_[spot];
        if (!piece.endsPiece()) {
            continue;
        }
        // A stored place shows after a piece's end there: what is inserted there goes after it.
        const bool before = inField ? piece.shown < inField->start : piece.stored <= start;
        const bool beyond = inField ? piece.shown >= inField->end : piece.stored >= end;
        if (before && piece.stored <= start) {
            ends.push_back(piece.stored);
        } else if (beyond && piece.stored >= end) {
            ends.push_back(piece.stored + delta);
        }
    }
    return ends;
}

qsizetype ShownInField::characterStartBefore(qsizetype stored) const {
    if (stored == 0) {
        return 0;
    }
    const QStringView text(stored_);
    const qsizetype last = stored - 1;
    if (const Spot* spot = hiddenAround(last)) {
        return spot->character;
    }
    if (joinsNoNeighbour(text.at(last)) && (last == 0 || joinsNoNeighbour(text.at(last - 1)))) {
        return startsLineBreakPair(text, last - 1) ? last - 1 : last;
    }
    // The character is short: it starts within reach, where reading may start from the end of any
    // character of hidden marks, or from anywhere but inside a surrogate pair or a run of regional
    // indicators.
    qsizetype from = std::max<qsizetype>(0, last - reach);
    const auto ended = std::ranges::upper_bound(spots_, last, {}, &Spot::storedEnd);
    if (ended != spots_.begin()) {
        from = std::max(from, std::prev(ended)->storedEnd());
    }
    if (from > 0 && text.at(from).isLowSurrogate()) {
        --from;
    }
    from = readingStartFor(text, from);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.sliced(from, stored - from));
    characters.toEnd();
    return from + characters.toPreviousBoundary();
}

qsizetype ShownInField::characterEndAt(qsizetype start, qsizetype stored,
                                       const std::vector<Kept>& kept) const {
    const QStringView text(stored_);
    if (stored >= text.size()) {
        return text.size();
    }
    const QChar unit = text.at(stored);
    const bool followedFreely = stored + 1 == text.size() || joinsNoNeighbour(text.at(stored + 1));
    if (joinsNoNeighbour(unit) && followedFreely && (stored == 0 || joinsNoNeighbour(text.at(stored - 1)))) {
        return startsLineBreakPair(text, stored) ? stored + 2 : stored + 1;
    }
    qsizetype readTo = std::min(text.size(), stored + reach);
    if (readTo < text.size() && text.at(readTo).isLowSurrogate()) {
        ++readTo;
    }
    for (qsizetype end : characterEnds(start, readTo, kept)) {
        if (end > stored) {
            return end;
        }
    }
    return readTo;
}

// The finder reads the text with each kept piece cut down to its first and last code points.
std::vector<qsizetype> ShownInField::characterEnds(qsizetype start, qsizetype end,
                                                   const std::vector<Kept>& kept) const {
    const QStringView text(stored_);
    // Where each piece of what the finder reads starts, there and in the stored text.
    struct Piece {
        qsizetype read;
        qsizetype stored;
        qsizetype length;
        bool cut;
    };
    std::vector<Piece> pieces;
    QString read;
    qsizetype from = readingStartFor(text, start);
    const auto addPiece = [&](qsizetype to, bool cut) {
        if (to <= from) {
            return;
        }
        if (cut) {
            const qsizetype head = codePointAfter(text, from);
            const qsizetype tail = to - from > head ? codePointBefore(text, to) : 0;
            pieces.push_back({read.size(), from, to - from, true});
            read += text.sliced(from, head);
            read += text.sliced(to - tail, tail);
        } else {
            pieces.push_back({read.size(), from, to - from, false});
            read += text.sliced(from, to - from);
        }
        from = to;
    };
    for (const Kept& piece : kept) {
        if (piece.end <= from || piece.start >= end) {
            continue;
        }
        addPiece(std::max(piece.start, from), false);
        addPiece(std::min(piece.end, end), true);
    }
    addPiece(end, false);

    std::vector<qsizetype> ends;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, read);
    auto piece = pieces.begin();
    for (qsizetype at = characters.toNextBoundary(); at != -1; at = characters.toNextBoundary()) {
        while (std::next(piece) != pieces.end() && std::next(piece)->read <= at) {
            ++piece;
        }
        if (at == piece->read) {
            ends.push_back(piece->stored);
        } else if (!piece->cut) {
            ends.push_back(piece->stored + (at - piece->read));
        } else if (at == read.size() || (std::next(piece) != pieces.end() && at == std::next(piece)->read)) {
            ends.push_back(piece->stored + piece->length);
        }
    }
    std::erase_if(ends, [start](qsizetype at) { return at <= start; });
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

QString ShownInField::show(qsizetype start, qsizetype end, qsizetype shownStart,
                           const std::vector<Kept>& kept, const std::vector<qsizetype>& pieceEnds,
                           std::vector<Spot>& spots) const {
    const QStringView region = QStringView(stored_).sliced(start, end - start);
    QString shown;
    auto pieceEnd = pieceEnds.begin();
    // A piece's end stands only where two characters meet.
    const auto endPiecesAt = [&](qsizetype at) {
        for (; pieceEnd != pieceEnds.end() && *pieceEnd <= at; ++pieceEnd) {
            if (*pieceEnd == at) {
                spots.push_back({at, shownStart + shown.size(), 0, 1, at, false});
                shown += paragraphSeparator;
            }
        }
    };
    if (kept.empty() && std::ranges::all_of(region, joinsNoNeighbour)) {
        qsizetype from = start;
        for (; pieceEnd != pieceEnds.end() && *pieceEnd <= end;) {
            const qsizetype to = std::max(*pieceEnd, from);
            shown += showPlain(from, to, shownStart + shown.size(), spots);
            endPiecesAt(to);
            from = to;
        }
        return shown += showPlain(from, end, shownStart + shown.size(), spots);
    }
    qsizetype from = start;
    for (qsizetype to : characterEnds(start, end, kept)) {
        endPiecesAt(from);
        showCharacter(from, to, shownStart, kept, shown, spots);
        from = to;
    }
    endPiecesAt(end);
    return shown;
}

QString ShownInField::showPlain(qsizetype start, qsizetype end, qsizetype shownStart,
                                std::vector<Spot>& spots) const {
    const QStringView region = QStringView(stored_).sliced(start, end - start);
    if (breaks_ == FieldBreaks::asStored) {
        return region.toString();
    }
    QString shown;
    qsizetype from = 0;
    for (qsizetype at = region.indexOf(u"\r\n"); at != -1; at = region.indexOf(u"\r\n", from)) {
        shown += asShown(region.sliced(from, at - from));
        spots.push_back({start + at, shownStart + shown.size(), 2, 1, start + at, false});
        shown += paragraphSeparator;
        from = at + 2;
    }
    return shown += asShown(region.sliced(from));
}

void ShownInField::showCharacter(qsizetype start, qsizetype end, qsizetype shownStart,
                                 const std::vector<Kept>& kept, QString& shown,
                                 std::vector<Spot>& spots) const {
    const QStringView text(stored_);
    if (breaks_ == FieldBreaks::asParagraphs && end - start == 2 && startsLineBreakPair(text, start)) {
        spots.push_back({start, shownStart + shown.size(), 2, 1, start, false});
        shown += paragraphSeparator;
        return;
    }
    const qsizetype shownUnits = shownUnitsOf(text, start, end);
    shown += asShown(text.sliced(start, shownUnits));
    if (start + shownUnits < end) {
        spots.push_back({start + shownUnits, shownStart + shown.size(), end - start - shownUnits, 0, start,
                         cuttable(start + shownUnits, end, kept)});
    }
}

// Kept pieces were cuttable when they were found: only what lies between them is read.
bool ShownInField::cuttable(qsizetype start, qsizetype end, const std::vector<Kept>& kept) const {
    const QStringView text(stored_);
    const auto joinsByContext = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to; ++at) {
            // U+200D ZERO WIDTH JOINER, or a regional indicator.
            if (text.at(at).unicode() == 0x200D || regionalIndicatorAt(text, at)) {
                return true;
            }
        }
        return false;
    };
    qsizetype from = start;
    for (const Kept& piece : kept) {
        if (piece.end <= from || piece.start >= end) {
            continue;
        }
        if (joinsByContext(from, std::max(piece.start, from))) {
            return false;
        }
        from = std::min(piece.end, end);
    }
    return !joinsByContext(from, end);
}

QString ShownInField::asShown(QStringView stored) const {
    QString shown = stored.toString();
    if (breaks_ == FieldBreaks::asParagraphs) {
        std::ranges::replace_if(shown, breaksLine, paragraphSeparator);
    }
    return shown;
}

QString ShownInField::asStored(const QString& inField) const {
    QString stored = inField;
    if (breaks_ == FieldBreaks::asParagraphs) {
        stored.replace(paragraphSeparator, QLatin1Char('\n'));
    }
    return stored;
}

// A line longer than a piece is cut into even pieces, each cut at the start of the character that
// holds the place it falls on, or after a space a little before it: the pieces are short enough
// that such a step back never makes one too long.
void ShownInField::appendPieceEnds(qsizetype start, qsizetype end, std::vector<qsizetype>& ends) const {
    if (end - start <= longestLine_) {
        return;
    }
    struct Hidden {
        qsizetype start;
        qsizetype end;
    };
    std::vector<Hidden> hidden;
    qsizetype hiddenUnits = 0;
    for (size_t spot = firstSpotFrom(start); spot < spots_.size() && spots_[spot].stored < end; ++spot) {
        if (spots_[spot].hides()) {
            hidden.push_back({spots_[spot].stored, spots_[spot].storedEnd()});
            hiddenUnits += spots_[spot].storedLength;
        }
    }
    const qsizetype shownUnits = end - start - hiddenUnits;
    // A piece ends after a space where one stands this close before the even cut: a paragraph breaks
    // where it could wrap.
    const qsizetype wordReach = std::min<qsizetype>(256, (longestLine_ - 2 * mostShownOfACharacter) / 2);
    const qsizetype most = longestLine_ - mostShownOfACharacter - wordReach - 1;
    const qsizetype pieces = (shownUnits + most - 1) / most;
    auto marks = hidden.begin();
    qsizetype at = start;
    qsizetype shownAtAt = 0;
    for (qsizetype piece = 1; piece < pieces; ++piece) {
        const qsizetype shownCut = piece * shownUnits / pieces;
        while (marks != hidden.end() && marks->start - at <= shownCut - shownAtAt) {
            shownAtAt += marks->start - at;
            at = marks->end;
            ++marks;
        }
        qsizetype falls = at + (shownCut - shownAtAt);
        if (stored_.at(falls).isLowSurrogate() && falls > at) {
            --falls;
        }
        qsizetype cut = characterStartBefore(falls + codePointAfter(stored_, falls));
        for (qsizetype word = cut; word > std::max(start + 1, cut - wordReach); --word) {
            if (stored_.at(word - 1) == QLatin1Char(' ') && joinsNoNeighbour(stored_.at(word))) {
                cut = word;
                break;
            }
        }
        if (cut > start && (ends.empty() || cut > ends.back())) {
            ends.push_back(cut);
        }
    }
}

void ShownInField::addPieceEnds(const std::vector<qsizetype>& ends) {
    if (ends.empty()) {
        return;
    }
    const size_t first = firstSpotFrom(ends.front());
    std::vector<Spot> merged(spots_.begin(), spots_.begin() + first);
    merged.reserve(spots_.size() + ends.size());
    auto spot = spots_.begin() + first;
    for (qsizetype end : ends) {
        for (; spot != spots_.end() && spot->stored < end; ++spot) {
            merged.push_back(*spot);
        }
        merged.push_back({end, 0, 0, 1, end, false});
    }
    merged.insert(merged.end(), spot, spots_.end());
    spots_ = std::move(merged);
    reshowFrom(first);
}

void ShownInField::reshowFrom(size_t spot) {
    qsizetype excess = spot == 0 ? 0 : spots_[spot - 1].storedEnd() - spots_[spot - 1].shownEnd();
    for (; spot < spots_.size(); ++spot) {
        spots_[spot].shown = spots_[spot].stored - excess;
        excess += spots_[spot].storedLength - spots_[spot].shownLength;
    }
}

// The pieces around an edit, from the one before the first it touched to the one after the last,
// are cut again when one grew too long, or a piece's end came to stand beside a break or another
// one; otherwise they stay as they are, so that typing moves no piece's end but at long intervals.
void ShownInField::settlePieces(AppliedEdit& edit) {
    const qsizetype regionEnd = edit.shownStart + edit.shown.size();
    const qsizetype start = pieceStartBefore(edit.shownStart);
    const qsizetype end = pieceEndFrom(regionEnd);
    if (!piecesBroken(start, end)) {
        return;
    }
    const qsizetype fieldLength = end - start - edit.shown.size() + edit.fieldLength;
    const qsizetype newEnd = breakPieces(start, end);
    edit.shownStart = start;
    edit.fieldLength = fieldLength;
    edit.shown = shownBetween(start, newEnd);
}

// Where the piece before the one that holds `shown` starts, or the line does, if it starts first.
qsizetype ShownInField::pieceStartBefore(qsizetype shown) const {
    qsizetype at = shown;
    for (int breaks = 0; breaks < 2 && at > 0;) {
        const qsizetype from = std::max<qsizetype>(0, at - longestLine_ - 1);
        const qsizetype found = shownBetween(from, at).lastIndexOf(paragraphSeparator);
        if (found == -1) {
            at = from;
            continue;
        }
        at = from + found;
        if (breaks++ == 1 || !endsPieceAt(at)) {
            return at + 1;
        }
    }
    return std::max<qsizetype>(at, 0);
}

// Where the piece after the one that holds `shown` ends, or the line does, if it ends first.
qsizetype ShownInField::pieceEndFrom(qsizetype shown) const {
    const qsizetype length = shownLength();
    qsizetype at = shown;
    for (int breaks = 0; breaks < 2 && at < length;) {
        const qsizetype to = std::min(length, at + longestLine_ + 1);
        const qsizetype found = shownBetween(at, to).indexOf(paragraphSeparator);
        if (found == -1) {
            at = to;
            continue;
        }
        at += found;
        if (breaks++ == 1 || !endsPieceAt(at)) {
            return at;
        }
        ++at;
    }
    return std::min(at, length);
}

bool ShownInField::piecesBroken(qsizetype start, qsizetype end) const {
    const QString shown = shownBetween(start, end);
    qsizetype pieceStart = 0;
    for (qsizetype at = 0; at <= shown.size(); ++at) {
        const bool breaks = at < shown.size() && shown.at(at) == paragraphSeparator;
        if (at < shown.size() && !breaks) {
            continue;
        }
        if (at - pieceStart > longestLine_) {
            return true;
        }
        if (breaks && endsPieceAt(start + at) &&
            (at == pieceStart || at + 1 == shown.size() || shown.at(at + 1) == paragraphSeparator)) {
            return true;
        }
        pieceStart = at + 1;
    }
    return false;
}

// Cuts the lines from `start` to `end` (shown, each a piece's or a line's bounds) into pieces
// afresh; where they now end, shown.
qsizetype ShownInField::breakPieces(qsizetype start, qsizetype end) {
    const auto first = std::ranges::lower_bound(spots_, start, {}, &Spot::shown);
    const auto last = std::ranges::lower_bound(spots_, end, {}, &Spot::shown);
    const qsizetype removed = std::count_if(first, last, [](const Spot& spot) { return spot.endsPiece(); });
    const size_t from = first - spots_.begin();
    spots_.erase(std::remove_if(first, last, [](const Spot& spot) { return spot.endsPiece(); }), last);
    reshowFrom(from);

    const qsizetype storedStart = storedPosition(start);
    const qsizetype storedEnd = storedPosition(end - removed);
    const QStringView text(stored_);
    std::vector<qsizetype> ends;
    qsizetype lineStart = storedStart;
    for (qsizetype at = storedStart; at < storedEnd; ++at) {
        if (breaksLine(text.at(at))) {
            appendPieceEnds(lineStart, at, ends);
            lineStart = startsLineBreakPair(text, at) ? ++at + 1 : at + 1;
        }
    }
    appendPieceEnds(lineStart, storedEnd, ends);
    addPieceEnds(ends);
    return end - removed + static_cast<qsizetype>(ends.size());
}

} // namespace burrowlight
