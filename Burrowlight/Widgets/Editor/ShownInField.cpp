#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include "Burrowlight/Widgets/Shell/ShownCharacters.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

namespace burrowlight {

namespace {

constexpr QChar paragraphSeparator(QChar::ParagraphSeparator);
// What a document takes for a line break: it holds each as a paragraph separator.
constexpr char16_t frameStart = 0xFDD0;
constexpr char16_t frameEnd = 0xFDD1;

bool breaksLine(QChar unit) {
    const char16_t code = unit.unicode();
    return code == u'\n' || code == u'\r' || code == QChar::ParagraphSeparator || code == frameStart ||
           code == frameEnd;
}

// How far around an edit a character that shows all of its code units may reach.
constexpr qsizetype reach = 2 * mostShownOfACharacter;

qsizetype codePointAfter(QStringView text, qsizetype at) {
    return at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

qsizetype codePointBefore(QStringView text, qsizetype at) {
    return at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate() ? 2 : 1;
}

} // namespace

qsizetype sharedStart(QStringView one, QStringView other) {
    return std::ranges::mismatch(one, other).in1 - one.begin();
}

qsizetype sharedEnd(QStringView one, QStringView other, qsizetype beyond) {
    const qsizetype most = std::min(one.size(), other.size()) - beyond;
    qsizetype length = 0;
    while (length < most && one.at(one.size() - 1 - length) == other.at(other.size() - 1 - length)) {
        ++length;
    }
    return length;
}

ShownInField::ShownInField(QString stored, FieldBreaks breaks, qsizetype longestLine)
    : stored_(std::move(stored)), breaks_(breaks), longestLine_(longestLine) {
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
    qsizetype from = storedPosition(start);
    const qsizetype to = std::max(from, storedPosition(end));
    QString shown;
    for (size_t spot = firstSpotFrom(from); spot < spots_.size() && spots_[spot].stored < to; ++spot) {
        shown += asShown(QStringView(stored_).sliced(from, spots_[spot].stored - from));
        if (!spots_[spot].hides()) {
            shown += paragraphSeparator;
        }
        from = spots_[spot].storedEnd();
    }
    return shown += asShown(QStringView(stored_).sliced(from, to - from));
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

AppliedEdit ShownInField::fieldChanged(qsizetype start, qsizetype end, const QString& text) {
    start = std::clamp<qsizetype>(start, 0, shownLength());
    end = std::clamp<qsizetype>(end, start, shownLength());
    const qsizetype storedStart = storedPosition(start);
    const qsizetype storedEnd = storedPosition(end);
    QString replacement;
    // Only the character the change starts inside can keep hidden marks that the change reaches.
    const auto next = std::ranges::upper_bound(spots_, start, {}, &Spot::shown);
    const bool keeps =
        next != spots_.end() && next->hides() && next->shown <= end && next->character < storedStart;
    if (keeps) {
        replacement = QStringView(stored_).sliced(next->stored, next->storedLength).toString();
    }
    // Marks whose joining depends on what stands around them are read again.
    const qsizetype keptLength = keeps && next->cuttable ? replacement.size() : 0;
    replacement += asStored(text);
    // A new break right after a lone CR would join it into one CR LF, where the field shows two.
    if (breaks_ == FieldBreaks::asParagraphs && !keeps && storedStart > 0 &&
        stored_.at(storedStart - 1) == QLatin1Char('\r')) {
        const QChar following = !replacement.isEmpty()       ? replacement.front()
                                : storedEnd < stored_.size() ? stored_.at(storedEnd)
                                                             : QChar();
        if (following == QLatin1Char('\n')) {
            replacement.prepend(QLatin1Char('\n'));
        }
    }
    return apply(storedStart, storedEnd, replacement, keptLength, text.size() - (end - start));
}

AppliedEdit ShownInField::storedChanged(const TextEdit& edit) {
    const qsizetype start = std::clamp<qsizetype>(edit.start, 0, stored_.size());
    const qsizetype end = std::clamp<qsizetype>(edit.end, start, stored_.size());
    return apply(start, end, edit.text, 0, 0);
}

// The characters around the edit are found again, from the start of the one before it to the end of
// the one after it; the characters beyond keep their spots, moved. Hidden marks that stand there
// unchanged (a character's beside the edit, or those the edit kept) are never read again but for
// their first and last code points, which tell where their character meets its neighbours.
AppliedEdit ShownInField::apply(qsizetype start, qsizetype end, const QString& replacement,
                                qsizetype keptLength, qsizetype fieldDelta) {
    // An edit that ends between the halves of a surrogate pair, or may make one, takes in the half
    // beside it: what the edit touches starts and ends between code points.
    QString text = replacement;
    qsizetype keptStart = start;
    if (start > 0 && stored_.at(start - 1).isHighSurrogate()) {
        --start;
        text.prepend(stored_.at(start));
    }
    if (end < stored_.size() && stored_.at(end).isLowSurrogate()) {
        text.append(stored_.at(end));
        ++end;
    }
    const qsizetype regionStart = characterStartBefore(start);
    const qsizetype shownStart = shownAt(regionStart);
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

    const size_t first = firstSpotFrom(regionStart);
    const size_t beyond = firstSpotFrom(oldRegionEnd);
    // Spots are still as they were: the region's old shown length is read off them.
    const qsizetype oldShownEnd = [&] {
        if (beyond == 0) {
            return oldRegionEnd;
        }
        const Spot& last = spots_[beyond - 1];
        return oldRegionEnd - last.storedEnd() + last.shownEnd();
    }();
    std::vector<Spot> found;
    edit.shown = show(regionStart, regionEnd, shownStart, kept, found);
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
    edit.caret = shownAt(textEnd);
    // What the stored text gained and lost, without what stayed the same at either end.
    const qsizetype same = sharedStart(edit.removed, text);
    const qsizetype sameAtEnd = sharedEnd(edit.removed, text, same);
    edit.storedStart = start + same;
    edit.removed = edit.removed.mid(same, edit.removed.size() - same - sameAtEnd);
    edit.inserted = text.mid(same, text.size() - same - sameAtEnd);
    return edit;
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
    // character of hidden marks, or from anywhere but inside a surrogate pair.
    qsizetype from = std::max<qsizetype>(0, last - reach);
    const auto ended = std::ranges::upper_bound(spots_, last, {}, &Spot::storedEnd);
    if (ended != spots_.begin()) {
        from = std::max(from, std::prev(ended)->storedEnd());
    }
    if (from > 0 && text.at(from).isLowSurrogate()) {
        --from;
    }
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
    qsizetype from = start;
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
                           const std::vector<Kept>& kept, std::vector<Spot>& spots) const {
    const QStringView region = QStringView(stored_).sliced(start, end - start);
    QString shown;
    if (kept.empty() && std::ranges::all_of(region, joinsNoNeighbour)) {
        if (breaks_ == FieldBreaks::asStored) {
            return region.toString();
        }
        qsizetype from = 0;
        for (qsizetype at = region.indexOf(u"\r\n"); at != -1; at = region.indexOf(u"\r\n", from)) {
            shown += asShown(region.sliced(from, at - from));
            spots.push_back({start + at, shownStart + shown.size(), 2, 1, start + at, false});
            shown += paragraphSeparator;
            from = at + 2;
        }
        shown += asShown(region.sliced(from));
        return shown;
    }
    qsizetype from = start;
    for (qsizetype to : characterEnds(start, end, kept)) {
        showCharacter(from, to, shownStart, kept, shown, spots);
        from = to;
    }
    return shown;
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
            const char16_t unit = text.at(at).unicode();
            // U+200D ZERO WIDTH JOINER, or a regional indicator (U+1F1E6 to U+1F1FF).
            if (unit == 0x200D ||
                (unit == 0xD83C && at + 1 < text.size() && text.at(at + 1).unicode() >= 0xDDE6 &&
                 text.at(at + 1).unicode() <= 0xDDFF)) {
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

} // namespace burrowlight
