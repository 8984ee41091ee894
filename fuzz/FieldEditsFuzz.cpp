// Edits in a bound line edit or note, as users and assistive technology make them, and undoing and
// redoing them, checked against a reference written apart from the binding: a whole-text model that
// keeps its own stored text, finds what shows of it from scratch, turns each edit the field makes into
// the new stored text, and keeps its own undo history. After each step the bound field must store,
// show, hold its caret and undo as the reference does.
//
// The reference is itself checked against unbound Qt fields: on texts that show as they are stored,
// a plain QLineEdit or QPlainTextEdit with Qt's own undo must end each step where the reference does,
// but in the few ways the bound fields differ from Qt on purpose.

#include "Burrowlight/Widgets/Editor/FieldBinding.h"
#include "FuzzInput.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

using namespace burrowlight;

namespace {

// Never destroyed: Qt's application ends after the statics it needs when destroyed at exit.
QApplication& application() {
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "FieldEditsFuzz";
    static std::array<char*, 2> argv{name, nullptr};
    static QApplication& app = *new QApplication(argc, argv.data());
    (void)offscreen;
    return app;
}

// The kind of field and the step under way, to tell a finding by.
QString& stepUnderWay() {
    static QString step;
    return step;
}

// FIELD_EDITS_ONLY=TEXT ends quietly a run that breaks a promise whose line lacks TEXT, so that
// minimising a finding keeps to its kind.
struct OtherFinding {};

// A broken promise says which before aborting, so that a finding tells its kind.
void require(bool promise, const char* what, const QString& detail = {}) {
    if (promise) {
        return;
    }
    const QString finding = stepUnderWay() + QStringLiteral(": ") + QLatin1String(what);
    static const QString only = qEnvironmentVariable("FIELD_EDITS_ONLY");
    if (!finding.contains(only)) {
        throw OtherFinding{};
    }
    std::fprintf(stderr, "FieldEditsFuzz: %s %s\n", qPrintable(finding), qPrintable(detail));
    fuzzing::require(promise);
}

// Runs of one code unit (hidden marks) as one.
QString escaped(const QString& text) {
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at];
        qsizetype run = 1;
        while (at + run < text.size() && text[at + run] == c) {
            ++run;
        }
        const QString one = c.unicode() > 0x20 && c.unicode() < 0x7f
                                ? QString(c)
                                : QStringLiteral("<%1>").arg(c.unicode(), 0, 16);
        out += run > 3 ? QStringLiteral("%1x%2").arg(one).arg(run) : one.repeated(run);
        at += run;
    }
    return out;
}

// FIELD_EDITS_TRACE=1 tells each step, to read a finding by.
void trace(const QString& what) {
    if (!what.startsWith(QLatin1Char(' '))) {
        stepUnderWay() = stepUnderWay().section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') +
                         what.section(QLatin1Char(' '), 0, 0);
    }
    static const bool tracing = qEnvironmentVariableIsSet("FIELD_EDITS_TRACE");
    if (tracing) {
        std::fprintf(stderr, "| %s\n", qPrintable(what));
    }
}

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    qsizetype below(qsizetype bound) { return bound <= 0 ? 0 : (next() | next() << 8) % bound; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr char16_t paragraphSeparator = u'\u2029';

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == paragraphSeparator || c == u'\uFDD0' || c == u'\uFDD1';
}

// ---- What shows of a stored text

// One character of a stored text (a grapheme cluster over the whole text) and what shows of it.
struct Character {
    qsizetype storedStart = 0;
    qsizetype storedEnd = 0;
    qsizetype shownStart = 0;
    qsizetype shownEnd = 0;
    // How many stored code units show; the rest are hidden marks. A CR LF shows its two as one.
    qsizetype storedShown = 0;
    bool crLf = false;

    qsizetype hiddenStart() const { return storedStart + storedShown; }
    bool hidesMarks() const { return !crLf && hiddenStart() < storedEnd; }
};

// The view of a stored text, found from scratch: no soft breaks (the field chooses those).
class ReferenceView {
  public:
    ReferenceView(const QString& stored, bool document) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stored);
        qsizetype start = 0;
        while (start < stored.size()) {
            const qsizetype end = std::max<qsizetype>(finder.toNextBoundary(), start + 1);
            add(stored.mid(start, end - start), start, document);
            start = end;
        }
    }

    const QString& shown() const { return shown_; }
    const std::vector<Character>& characters() const { return characters_; }

    // A shown place right after a character's last shown unit is after its hidden marks.
    qsizetype storedPlace(qsizetype shown) const {
        const Character* c = endingAfter(shown);
        if (c == nullptr) {
            return 0;
        }
        return shown == c->shownEnd ? c->storedEnd : c->storedStart + (shown - c->shownStart);
    }
    // A place among hidden marks shows right after the last shown unit; inside a CR LF, before it.
    qsizetype shownPlace(qsizetype stored) const {
        const auto after =
            std::upper_bound(characters_.begin(), characters_.end(), stored,
                             [](qsizetype p, const Character& c) { return p < c.storedStart; });
        if (after == characters_.begin()) {
            return 0;
        }
        const Character& c = *std::prev(after);
        if (stored >= c.storedEnd) {
            return c.shownEnd;
        }
        if (c.crLf) {
            return c.shownStart;
        }
        return c.shownStart + std::min(stored - c.storedStart, c.storedShown);
    }
    // The character whose shown units hold `shown` strictly inside.
    const Character* around(qsizetype shown) const {
        const Character* c = endingAfter(shown);
        return c != nullptr && c->shownStart < shown && shown < c->shownEnd ? c : nullptr;
    }
    bool isCharacterEdge(qsizetype shown) const {
        const Character* c = endingAfter(shown);
        return c == nullptr || c->shownEnd == shown;
    }

  private:
    void add(const QString& units, qsizetype storedStart, bool document) {
        Character c;
        c.storedStart = storedStart;
        c.storedEnd = storedStart + units.size();
        c.shownStart = shown_.size();
        QString shows = units;
        if (document && units == QStringLiteral("\r\n")) {
            c.crLf = true;
            c.storedShown = 2;
            shows = QString(QChar(paragraphSeparator));
        } else {
            if (document && isLineBreak(units.front())) {
                shows[0] = QChar(paragraphSeparator);
            }
            qsizetype kept = std::min<qsizetype>(units.size(), 32);
            if (kept == 32 && units[31].isHighSurrogate()) {
                kept = 31;
            }
            c.storedShown = kept;
            shows.truncate(kept);
        }
        shown_ += shows;
        c.shownEnd = shown_.size();
        characters_.push_back(c);
    }
    // The character whose shown units end at or after `shown` and start before it.
    const Character* endingAfter(qsizetype shown) const {
        const auto at = std::lower_bound(characters_.begin(), characters_.end(), shown,
                                         [](const Character& c, qsizetype p) { return c.shownEnd < p; });
        return at == characters_.end() || shown == 0 ? nullptr : &*at;
    }

    std::vector<Character> characters_;
    QString shown_;
};

// The field as it stands: the view with the soft breaks the field chose, each checked against where a
// soft break may stand.
class FieldLayout {
  public:
    FieldLayout(const ReferenceView& view, const QString& field, qsizetype longestLine) {
        const QString& shown = view.shown();
        qsizetype at = 0;
        for (const QChar c : field) {
            if (at < shown.size() && shown[at] == c) {
                ++at;
                continue;
            }
            require(c == paragraphSeparator, "field shows other than the view:",
                    escaped(field) + QStringLiteral(" view ") + escaped(shown));
            softBreaks_.push_back(at);
        }
        require(at == shown.size(), "field shows less than the view:",
                escaped(field) + QStringLiteral(" view ") + escaped(shown));
        for (size_t i = 0; i < softBreaks_.size(); ++i) {
            const qsizetype place = softBreaks_[i];
            require(place > 0 && place < shown.size() && shown[place - 1] != paragraphSeparator &&
                        shown[place] != paragraphSeparator,
                    "soft break at a line's edge");
            require(i == 0 || softBreaks_[i - 1] != place, "soft breaks side by side");
            require(view.isCharacterEdge(place), "soft break inside a character");
        }
        qsizetype line = 0;
        for (const QChar c : field) {
            line = c == paragraphSeparator ? 0 : line + 1;
            require(line <= longestLine, "line longer than the longest line");
        }
    }

    bool isSoftBreak(qsizetype fieldIndex) const {
        for (size_t i = 0; i < softBreaks_.size(); ++i) {
            if (softBreaks_[i] + qsizetype(i) == fieldIndex) {
                return true;
            }
        }
        return false;
    }
    qsizetype viewPlace(qsizetype fieldPlace) const {
        qsizetype before = 0;
        while (before < qsizetype(softBreaks_.size()) && softBreaks_[before] + before < fieldPlace) {
            ++before;
        }
        return fieldPlace - before;
    }
    // A place at a soft break shows after it; one among hidden marks with the character's shown
    // units, before it (`within`).
    qsizetype fieldPlace(qsizetype viewPlace, bool within = false) const {
        return viewPlace + std::count_if(softBreaks_.begin(), softBreaks_.end(), [&](qsizetype at) {
                   return within ? at < viewPlace : at <= viewPlace;
               });
    }

  private:
    std::vector<qsizetype> softBreaks_;
};

// ---- The stored text and its edits

struct StoredChange {
    qsizetype start = 0;
    QString removed;
    QString inserted;

    void apply(QString& text) const { text.replace(start, removed.size(), inserted); }
    void revert(QString& text) const { text.replace(start, inserted.size(), removed); }
};

// What an edit did to the stored text, and where the caret then stands in it.
struct StoredEdit {
    QString text;
    StoredChange change;
    qsizetype caret = 0;
};

StoredChange changeBetween(const QString& was, const QString& now, qsizetype start, qsizetype end) {
    return {start, was.mid(start, end - start), now.mid(start, now.size() - was.size() + end - start)};
}

// What two texts share at both ends is no part of a change.
StoredChange trimmed(StoredChange change) {
    qsizetype front = 0;
    while (front < change.removed.size() && front < change.inserted.size() &&
           change.removed[front] == change.inserted[front]) {
        ++front;
    }
    qsizetype back = 0;
    while (back < change.removed.size() - front && back < change.inserted.size() - front &&
           change.removed[change.removed.size() - 1 - back] ==
               change.inserted[change.inserted.size() - 1 - back]) {
        ++back;
    }
    return {change.start + front, change.removed.mid(front, change.removed.size() - front - back),
            change.inserted.mid(front, change.inserted.size() - front - back)};
}

// How the stored text changes when the field replaces shown places [s, e) of the view by `shown`.
StoredEdit fieldEdit(const QString& stored, bool document, qsizetype s, qsizetype e, const QString& shown) {
    const ReferenceView view(stored, document);
    const qsizetype x = view.storedPlace(s);
    const qsizetype y = view.storedPlace(e);
    // Marks that the edit reaches stay with the character it starts inside.
    QString kept;
    if (const Character* c = view.around(s); c != nullptr && c->hidesMarks() && e >= c->shownEnd) {
        kept = stored.mid(c->hiddenStart(), c->storedEnd - c->hiddenStart());
    }
    QString typed = shown;
    if (document) {
        typed.replace(QChar(paragraphSeparator), QLatin1Char('\n'));
    }
    QString after = kept + typed + stored.mid(y);
    qsizetype changeStart = x;
    qsizetype changeEnd = y;
    // A lone CR never takes the LF after it as a CR LF: the LFs go before the CRs.
    if (document && after.startsWith(QLatin1Char('\n')) && x > 0 && stored[x - 1] == u'\r' &&
        !(x < stored.size() && stored[x] == u'\n')) {
        qsizetype run = x;
        while (run > 0 && stored[run - 1] == u'\r') {
            --run;
        }
        qsizetype feeds = 0;
        while (feeds < after.size() && after[feeds] == u'\n') {
            ++feeds;
        }
        after = after.left(feeds) + stored.mid(run, x - run) + after.mid(feeds);
        changeStart = run;
        // Feeds that stood after the edit move too.
        changeEnd = y + std::max<qsizetype>(0, feeds - (kept.size() + typed.size()));
    }
    StoredEdit edit;
    edit.text = stored.left(changeStart) + after;
    edit.change = changeBetween(stored, edit.text, changeStart, changeEnd);
    if (!kept.isEmpty()) {
        edit.change = trimmed(edit.change);
    }
    edit.caret = x + kept.size() + typed.size();
    return edit;
}

StoredEdit accessibleEdit(const QString& stored, qsizetype a, qsizetype b, const QString& text) {
    StoredEdit edit;
    edit.text = stored.left(a) + text + stored.mid(b);
    edit.change = {a, stored.mid(a, b - a), text};
    edit.caret = a + text.size();
    return edit;
}

// ---- Undo history

enum class ChangeKind {
    // Line edit
    insert,
    backspace,
    forwardDelete,
    selection,
    // Note
    noteInsert,
    replace,
    remove,
    ownStep,
    // Both
    accessible,
};

struct Part {
    StoredChange change;
    ChangeKind kind;
    // Only to tell where Qt's own fields differ.
    bool pasted = false;
};

struct Step {
    std::vector<Part> parts;
    // Line edit: the step did not begin only because its kind differed from the step below.
    bool fresh = true;
    qsizetype anchorBefore = 0;
    qsizetype caretBefore = 0;
    // Note: which insertion into the field was this step's last.
    qsizetype lastInsertion = -1;

    qsizetype start() const {
        qsizetype first = parts.front().change.start;
        for (const Part& part : parts) {
            first = std::min(first, part.change.start);
        }
        return first;
    }
    qsizetype removedSize() const {
        qsizetype size = 0;
        for (const Part& part : parts) {
            size += part.change.removed.size();
        }
        return size;
    }
    qsizetype insertedSize() const {
        qsizetype size = 0;
        for (const Part& part : parts) {
            size += part.change.inserted.size();
        }
        return size;
    }
};

// Where undoing or redoing leaves the text and the caret (and, undoing a line edit's selection
// removal, the selection).
struct Restored {
    QString text;
    std::optional<qsizetype> caret;
    std::optional<qsizetype> anchor;
    // Qt's document merges fewer removals than the note.
    bool joinedRemovals = false;
    // Qt's own note puts the caret at the line's end undoing a paste at its start.
    bool beganWithPaste = false;
};

// Groups changes into undo steps as a plain Qt field does with the same keys.
class ReferenceHistory {
  public:
    explicit ReferenceHistory(bool document) : document_(document) {}

    void clear() {
        done_.clear();
        undone_.clear();
        apart_ = false;
    }
    void userMoved() { moved_ = true; }
    bool canRedo() const { return !undone_.empty(); }

    // Whether the change joined the step before it.
    bool record(const StoredChange& change, ChangeKind kind, qsizetype anchorBefore, qsizetype caretBefore,
                bool pasted = false) {
        if (change.removed == change.inserted) {
            // An edit that stores nothing, over a selection or after a move, still parts the edits
            // around it, and a document holds what it typed.
            if (anchorBefore != caretBefore || moved_) {
                moved_ = true;
                apart_ = true;
                ++insertions_;
            }
            return false;
        }
        undone_.clear();
        return document_ ? recordInNote({change, kind, pasted})
                         : recordInLine({change, kind, pasted}, anchorBefore, caretBefore);
    }

    std::optional<Restored> undo(QString text) {
        if (done_.empty()) {
            return std::nullopt;
        }
        const Step step = done_.back();
        done_.pop_back();
        for (auto part = step.parts.rbegin(); part != step.parts.rend(); ++part) {
            part->change.revert(text);
        }
        undone_.push_back(step);
        mayJoin_ = !step.fresh;
        apart_ = false;
        Restored restored{text,
                          {},
                          {},
                          step.parts.size() > 1 && step.parts.front().kind == ChangeKind::remove,
                          step.parts.front().pasted};
        const Part& first = step.parts.front();
        if (document_) {
            restored.caret = step.start() + step.removedSize();
        } else if (first.kind == ChangeKind::selection) {
            restored.anchor = step.anchorBefore;
            restored.caret = step.caretBefore;
        } else if (first.kind != ChangeKind::accessible) {
            // QLineEdit's caret follows the key it takes back last, the first: where it stood before.
            restored.caret = step.caretBefore;
        }
        return restored;
    }

    std::optional<Restored> redo(QString text) {
        if (undone_.empty()) {
            return std::nullopt;
        }
        const Step step = undone_.back();
        undone_.pop_back();
        for (const Part& part : step.parts) {
            part.change.apply(text);
        }
        done_.push_back(step);
        // Nothing joins a line edit's paste, done again or not.
        mayJoin_ = !step.parts.back().pasted;
        apart_ = false;
        const Part& last = step.parts.back();
        return Restored{text,
                        document_ ? step.start() + step.insertedSize()
                                  : last.change.start + last.change.inserted.size(),
                        {},
                        step.parts.size() > 1 && step.parts.front().kind == ChangeKind::remove};
    }

  private:
    // Qt's document merges what touches in the text, and typing only where it last typed.
    bool recordInNote(const Part& part) {
        // Whatever inserts text, assistive technology too, adds to what Qt's document holds.
        const bool inserts = !part.change.inserted.isEmpty();
        // A paste starts a step; typing after it may join it.
        const bool apart = std::exchange(apart_, false);
        const bool joins = !done_.empty() && !part.pasted && !apart && noteJoins(done_.back(), part);
        if (inserts) {
            ++insertions_;
        }
        if (!joins) {
            done_.push_back({});
        }
        Step& step = done_.back();
        step.parts.push_back(part);
        if (inserts) {
            step.lastInsertion = insertions_;
        }
        return joins;
    }
    bool noteJoins(const Step& top, const Part& part) const {
        const ChangeKind kind = top.parts.front().kind;
        const Part& last = top.parts.back();
        switch (part.kind) {
        case ChangeKind::noteInsert:
            return (kind == ChangeKind::noteInsert || kind == ChangeKind::replace) &&
                   part.change.start == last.change.start + last.change.inserted.size() &&
                   top.lastInsertion == insertions_;
        case ChangeKind::remove:
            return kind == ChangeKind::remove &&
                   (part.change.start + part.change.removed.size() == top.start() ||
                    part.change.start == top.start());
        default:
            return false;
        }
    }

    // QLineEdit joins runs of one kind of change until the user moves or selects; removing a selection
    // glues to what follows.
    bool recordInLine(const Part& part, qsizetype anchorBefore, qsizetype caretBefore) {
        const ChangeKind kind = part.kind;
        const bool runs =
            kind == ChangeKind::insert || kind == ChangeKind::backspace || kind == ChangeKind::forwardDelete;
        // QLineEdit separates a paste from what comes before and after it.
        const bool mayJoin = !done_.empty() && mayJoin_ && !moved_ && runs && !part.pasted;
        moved_ = false;
        mayJoin_ = kind != ChangeKind::accessible && !part.pasted;
        if (mayJoin && lineJoins(done_.back(), kind)) {
            done_.back().parts.push_back(part);
            return true;
        }
        Step step;
        step.fresh = !mayJoin;
        step.anchorBefore = anchorBefore;
        step.caretBefore = caretBefore;
        // QLineEdit removes a selection, then inserts: typing after it joins the insertion.
        const StoredChange& change = part.change;
        if (kind == ChangeKind::selection && !change.inserted.isEmpty()) {
            step.parts.push_back({{change.start, change.removed, {}}, kind, part.pasted});
            step.parts.push_back({{change.start, {}, change.inserted}, ChangeKind::insert, part.pasted});
        } else {
            step.parts.push_back(part);
        }
        done_.push_back(step);
        return false;
    }
    static bool lineJoins(const Step& top, ChangeKind kind) {
        if (top.parts.back().kind == kind) {
            return true;
        }
        const Part& only = top.parts.front();
        return top.parts.size() == 1 && only.kind == ChangeKind::selection &&
               only.change.inserted.isEmpty() && !only.change.removed.isEmpty();
    }

    bool document_;
    std::vector<Step> done_;
    std::vector<Step> undone_;
    bool mayJoin_ = false;
    bool moved_ = false;
    bool apart_ = false;
    qsizetype insertions_ = 0;
};

// ---- What the fuzzer does

// What a user types in a plain text, where the field shows what is stored; and what a crafted one
// holds besides.
const std::array<QString, 6> plainPieces{QStringLiteral("a"),    QStringLiteral("b"),
                                         QStringLiteral(" "),    QStringLiteral("\u00a0"),
                                         QStringLiteral("word"), QStringLiteral("\t")};
// Shows as stored in both kinds of field, once the note has made its breaks LFs.
const std::array<QString, 7> showsAsStored{
    QStringLiteral("\r\n"),       QStringLiteral("\r"),
    QStringLiteral("\u2028"),     QStringLiteral("\U0001F1E6\U0001F1E8"),
    QStringLiteral("\U0001F1E6"), QStringLiteral("e\u0301"),
    QStringLiteral("\U0001F600")};
QString craftedPiece(Input& input) {
    switch (input.next() % 14) {
    case 0:
        return QString(30 + input.below(60), QChar(0x0301));
    case 1:
        return QString::fromUcs4(U"\U000101FD").repeated(1 + input.below(30));
    case 2:
        return QStringLiteral("x") + QString(30, QChar(0x0301)) + QString::fromUcs4(U"\U000101FD");
    case 3:
        return QStringLiteral("\u200D\U0001F600");
    case 4:
        return QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    case 5:
        return QStringLiteral("\uFDD0");
    case 6:
        return QStringLiteral("\u2029");
    case 7:
        return QStringLiteral("\n");
    case 8:
    case 9:
        return showsAsStored[input.next() % showsAsStored.size()];
    default:
        return plainPieces[input.next() % plainPieces.size()];
    }
}
QString plainPiece(Input& input, bool alike) {
    const uint8_t pick = input.next();
    return alike && pick % 3 == 0 ? showsAsStored[pick / 3 % showsAsStored.size()]
                                  : plainPieces[pick % plainPieces.size()];
}
const std::array<QString, 9> typedCharacters{
    QStringLiteral("a"),      QStringLiteral("b"),          QStringLiteral(" "),
    QStringLiteral("\u00e9"), QStringLiteral("\u0301"),     QStringLiteral("\U0001F1E6"),
    QStringLiteral("\u200D"), QStringLiteral("\U0001F600"), QStringLiteral("\U000101FD")};

enum class Key { type, paste, backspace, forwardDelete, wordBackspace, enter, shiftEnter };

bool removes(Key key) {
    return key == Key::backspace || key == Key::forwardDelete || key == Key::wordBackspace;
}

void press(QWidget& field, Key key, const QString& text) {
    switch (key) {
    case Key::type:
        if (text.size() == 1 && text[0].unicode() < 0x80) {
            QTest::keyClicks(&field, text);
        } else {
            QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, text, Qt::NoModifier);
        }
        return;
    case Key::paste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        return;
    case Key::backspace:
        QTest::keyClick(&field, Qt::Key_Backspace);
        return;
    case Key::forwardDelete:
        QTest::keyClick(&field, Qt::Key_Delete);
        return;
    case Key::wordBackspace:
        QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier);
        return;
    case Key::enter:
        QTest::keyClick(&field, Qt::Key_Return);
        return;
    case Key::shiftEnter:
        QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
        return;
    }
}

struct Selection {
    qsizetype anchor = 0;
    qsizetype caret = 0;
    qsizetype start() const { return std::min(anchor, caret); }
    qsizetype end() const { return std::max(anchor, caret); }
    bool empty() const { return anchor == caret; }
    qsizetype size() const { return end() - start(); }
    bool operator==(const Selection&) const = default;
};

// A field's text as Qt holds it (a note's breaks as paragraph separators), and its selection.
QString fieldText(QWidget& field) {
    if (auto* note = qobject_cast<QPlainTextEdit*>(&field)) {
        return note->document()->toRawText();
    }
    return static_cast<QLineEdit&>(field).text();
}
Selection selectionOf(QWidget& field) {
    if (auto* note = qobject_cast<QPlainTextEdit*>(&field)) {
        return {note->textCursor().anchor(), note->textCursor().position()};
    }
    auto& line = static_cast<QLineEdit&>(field);
    const qsizetype caret = line.cursorPosition();
    if (!line.hasSelectedText()) {
        return {caret, caret};
    }
    const qsizetype start = line.selectionStart();
    return {caret == start ? start + line.selectionLength() : start, caret};
}
void select(QWidget& field, Selection selection) {
    if (auto* note = qobject_cast<QPlainTextEdit*>(&field)) {
        QTextCursor cursor = note->textCursor();
        cursor.setPosition(int(selection.anchor));
        cursor.setPosition(int(selection.caret), QTextCursor::KeepAnchor);
        note->setTextCursor(cursor);
        return;
    }
    auto& line = static_cast<QLineEdit&>(field);
    line.setCursorPosition(int(selection.anchor));
    if (!selection.empty()) {
        // As a user drags from the anchor: QLineEdit takes only a move of its caret as a move.
        line.cursorForward(true, selection.caret > selection.anchor ? 1 : -1);
        line.setSelection(int(selection.anchor), int(selection.caret - selection.anchor));
    }
}

// What a key does to a field's text as Qt's own widgets do it: shown places [start, end) of the field
// became `text`, the caret then at `caret`.
struct FieldChange {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

// Unbound copies of the fields, where a key shows what Qt makes of it without the binding.
class ScratchFields {
  public:
    ScratchFields() { line_.setMaxLength(std::numeric_limits<int>::max()); }

    std::optional<FieldChange> change(bool document, const QString& text, Selection selection, Key key,
                                      const QString& typed) {
        QWidget& field = document ? static_cast<QWidget&>(note_) : line_;
        document ? note_.setPlainText(text) : line_.setText(text);
        require(fieldText(field) == text, "scratch field holds other than it was given:", escaped(text));
        select(field, selection);
        // The note takes Shift+Return as Return.
        press(field, document && key == Key::shiftEnter ? Key::enter : key, typed);
        const QString now = fieldText(field);
        const Selection after = selectionOf(field);
        std::optional<FieldChange> change;
        if (!removes(key)) {
            if (after.empty() && (now != text || !selection.empty())) {
                change = FieldChange{selection.start(), selection.end(),
                                     now.mid(selection.start(), now.size() - text.size() + selection.size())};
            }
        } else if (now != text) {
            // What went starts where the caret then stands (QLineEdit's Ctrl+Backspace may reach past
            // the selection, to the word's start).
            change = FieldChange{after.caret, after.caret + text.size() - now.size(), {}};
        }
        if (change) {
            require(now == text.left(change->start) + change->text + text.mid(change->end),
                    "a key changed other than the reference reads:",
                    escaped(text) + QStringLiteral(" -> ") + escaped(now));
        } else {
            require(now == text, "a key changed the text unseen");
        }
        return change;
    }

  private:
    QLineEdit line_;
    QPlainTextEdit note_;
};

ScratchFields& scratch() {
    static ScratchFields& fields = *new ScratchFields;
    return fields;
}

// One fuzz run: a field (bound, or plain Qt when checking the reference itself) and the reference
// stepped alike.
class Run {
  public:
    Run(bool crafted, bool document, bool againstQt, qsizetype longestLine)
        : crafted_(crafted), document_(document), againstQt_(againstQt), longestLine_(longestLine),
          history_(document) {
        const auto write = [this](const QString& text) { written_ = text; };
        if (againstQt_) {
            line_.setMaxLength(std::numeric_limits<int>::max());
        } else if (document_) {
            fieldText::bindDocument(note_, write, longestLine_);
        } else {
            fieldText::bindLine(line_, write);
            line_.setMaxLength(std::numeric_limits<int>::max());
        }
        field().setFocus();
    }

    // False once a run against Qt leaves what it can compare.
    bool step(Input& input) {
        switch (input.next() % 13) {
        case 0:
        case 1:
            return key(Key::type, typedCharacters[input.next() % (crafted_ ? typedCharacters.size() : 4)]);
        case 2:
            // QLineEdit keeps a paste apart from the typing on both sides; the bound field joins them.
            if (againstQt_ && !document_) {
                return false;
            }
            return key(Key::paste, piece(input));
        case 3:
            return key(input.next() % 2 ? Key::backspace : Key::forwardDelete, {});
        case 4: {
            const uint8_t which = input.next() % 3;
            return key(which == 0 ? Key::wordBackspace : which == 1 ? Key::enter : Key::shiftEnter, {});
        }
        case 5:
            return move(input);
        case 6: {
            const qsizetype anchor = input.below(fieldText(field()).size() + 1);
            return selectPlaces(anchor, input.below(fieldText(field()).size() + 1));
        }
        case 7:
        case 8:
            return undoOrRedo(true);
        case 9:
            return undoOrRedo(false);
        case 10:
            return accessible(input);
        case 11:
            return show(input);
        default:
            return key(Key::backspace, {});
        }
    }

    // After every step: the field stores, tells its model and shows what the reference does.
    void check() {
        const Selection now = selectionOf(field());
        trace(QStringLiteral("    stored %1 field %2 selection %3..%4")
                  .arg(escaped(stored_), escaped(fieldText(field())))
                  .arg(now.anchor)
                  .arg(now.caret));
        if (againstQt_) {
            require(qtStored() == stored_, "Qt's field stores other than the reference:",
                    escaped(qtStored()) + QStringLiteral(" reference ") + escaped(stored_));
            return;
        }
        require(fieldText::wholeText(field()) == stored_, "stored text differs from the reference:",
                escaped(fieldText::wholeText(field())) + QStringLiteral(" reference ") + escaped(stored_));
        require(written_ == stored_, "the model holds other than the stored text");
        layout();
    }

    // Compares the reference with Qt only while the reference shows all it stores, as Qt's field does.
    bool comparable() const {
        const ReferenceView view(stored_, document_);
        QString asQt = stored_;
        if (document_) {
            asQt.replace(QLatin1Char('\n'), QChar(paragraphSeparator));
        }
        return view.shown() == asQt;
    }

  private:
    QWidget& field() { return document_ ? static_cast<QWidget&>(note_) : line_; }
    QString qtStored() {
        QString text = fieldText(field());
        if (document_) {
            text.replace(QChar(paragraphSeparator), QLatin1Char('\n'));
        }
        return text;
    }
    FieldLayout layout() {
        // A line edit shows its one line whole, and so does Qt's own note.
        return FieldLayout(ReferenceView(stored_, document_), fieldText(field()),
                           document_ && !againstQt_ ? longestLine_ : std::numeric_limits<qsizetype>::max());
    }
    QString piece(Input& input) {
        if (crafted_) {
            return craftedPiece(input);
        }
        return plainPiece(input, againstQt_);
    }

    qsizetype fieldPlace(qsizetype storedPlace) {
        const FieldLayout shown = layout();
        const ReferenceView view(stored_, document_);
        const qsizetype viewPlace = view.shownPlace(storedPlace);
        return shown.fieldPlace(viewPlace, view.storedPlace(viewPlace) != storedPlace);
    }

    bool key(Key pressed, const QString& typed) {
        static const std::array<const char*, 7> names{"type",           "paste",  "Backspace",   "Delete",
                                                      "Ctrl+Backspace", "Return", "Shift+Return"};
        trace(QStringLiteral("%1 %2").arg(QLatin1String(names[size_t(pressed)]), escaped(typed)));
        const QString before = fieldText(field());
        const Selection selection = selectionOf(field());
        const std::optional<FieldChange> change =
            scratch().change(document_, before, selection, pressed, typed);
        const FieldLayout shown = layout();
        const ReferenceView view(stored_, document_);
        const auto storedPlace = [&](qsizetype place) { return view.storedPlace(shown.viewPlace(place)); };
        // Qt's own note takes Shift+Return as a line separator; the bound note as Return.
        press(field(), againstQt_ && pressed == Key::shiftEnter && document_ ? Key::enter : pressed, typed);
        if (!change) {
            if (selectionOf(field()).caret != selection.caret) {
                history_.userMoved();
            }
            return true;
        }
        FieldChange made = *change;
        // A soft break removed alone stands for nothing: the key acts on its other side.
        if (selection.empty() && (pressed == Key::backspace || pressed == Key::forwardDelete) &&
            made.end - made.start == 1 && shown.isSoftBreak(made.start)) {
            made = pressed == Key::backspace ? codePointBefore(before, made.start)
                                             : characterAfter(before, made.end);
        }
        const qsizetype s = shown.viewPlace(made.start);
        const qsizetype e = shown.viewPlace(made.end);
        // What shows the same after the edit is stored the same: a document tells of such changes
        // (formats) as of a break typed over a selected one.
        const StoredEdit edit = before.mid(made.start, made.end - made.start) == made.text
                                    ? StoredEdit{stored_, {}, storedPlace(made.start + made.text.size())}
                                    : fieldEdit(stored_, document_, s, e, made.text);
        const Selection storedBefore{storedPlace(selection.anchor), storedPlace(selection.caret)};
        const ChangeKind kind = kindOf(pressed, selection, made, edit.change);
        // QLineEdit's Ctrl+Backspace drags the caret from where it was to the word's start, the
        // anchor staying, then removes that selection: its caret is the end the anchor is not.
        const qsizetype wordCaret =
            storedPlace(made.start) == storedBefore.anchor ? storedPlace(made.end) : storedPlace(made.start);
        const Selection wordSelection{storedBefore.anchor, wordCaret};
        const bool selects = !document_ && pressed == Key::wordBackspace;
        stored_ = edit.text;
        history_.record(edit.change, kind, selects ? wordSelection.anchor : storedBefore.anchor,
                        selects ? wordSelection.caret : storedBefore.caret, pressed == Key::paste);
        expectCaret(edit.caret, {}, "caret after an edit");
        // A change that changes nothing keeps what can be redone; Qt's fields drop it.
        const bool changedNothing = edit.change.removed == edit.change.inserted;
        return !(againstQt_ && changedNothing);
    }
    FieldChange codePointBefore(const QString& text, qsizetype place) {
        const qsizetype size =
            place >= 2 && text[place - 1].isLowSurrogate() && text[place - 2].isHighSurrogate() ? 2 : 1;
        return {place - size, place, {}};
    }
    FieldChange characterAfter(const QString& text, qsizetype place) {
        const std::optional<FieldChange> deleted =
            scratch().change(document_, text, {place, place}, Key::forwardDelete, {});
        return deleted ? *deleted : FieldChange{place, place, {}};
    }

    ChangeKind kindOf(Key pressed, Selection selection, const FieldChange& made,
                      const StoredChange& change) const {
        if (!document_) {
            if (!selection.empty() || pressed == Key::wordBackspace) {
                return ChangeKind::selection;
            }
            return pressed == Key::backspace       ? ChangeKind::backspace
                   : pressed == Key::forwardDelete ? ChangeKind::forwardDelete
                                                   : ChangeKind::insert;
        }
        // A break typed, or removed without a selection, is a step of its own; typing over a
        // selection that held one is typing all the same.
        const bool breaks =
            made.text.contains(QChar(paragraphSeparator)) ||
            (selection.empty() && std::any_of(change.removed.begin(), change.removed.end(), isLineBreak));
        if (breaks) {
            return ChangeKind::ownStep;
        }
        if (!selection.empty()) {
            return made.text.isEmpty() ? ChangeKind::ownStep : ChangeKind::replace;
        }
        if (!made.text.isEmpty()) {
            return ChangeKind::noteInsert;
        }
        // Qt deletes a word as a selection it removes: a step of its own.
        return pressed == Key::forwardDelete || pressed == Key::backspace ? ChangeKind::remove
                                                                          : ChangeKind::ownStep;
    }

    // Both sides of a soft break are one stored place: the caret may stand on either.
    void expectCaret(qsizetype storedCaret, std::optional<qsizetype> storedAnchor, const char* what) {
        const Selection now = selectionOf(field());
        const auto sameStoredPlace = [&](qsizetype fieldPlace, qsizetype expected) {
            return fieldPlace == expected ||
                   (layout().isSoftBreak(expected - 1) && fieldPlace == expected - 1);
        };
        const qsizetype caret = fieldPlace(storedCaret);
        const qsizetype anchor = storedAnchor ? fieldPlace(*storedAnchor) : caret;
        const bool empty = !storedAnchor && now.anchor == now.caret;
        require(sameStoredPlace(now.caret, caret) && (empty || sameStoredPlace(now.anchor, anchor)), what,
                QStringLiteral("field %1..%2, reference %3..%4 in ")
                        .arg(now.anchor)
                        .arg(now.caret)
                        .arg(anchor)
                        .arg(caret) +
                    escaped(fieldText(field())));
    }

    bool move(Input& input) {
        const Selection before = selectionOf(field());
        switch (input.next() % 6) {
        case 0:
            QTest::keyClick(&field(), Qt::Key_Home);
            break;
        case 1:
            QTest::keyClick(&field(), Qt::Key_End);
            break;
        case 2:
            QTest::keyClick(&field(), Qt::Key_Left);
            break;
        case 3:
            QTest::keyClick(&field(), Qt::Key_Right);
            break;
        case 4:
            QTest::keyClick(&field(), Qt::Key_Left, Qt::ShiftModifier);
            break;
        default:
            QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
            break;
        }
        trace(QStringLiteral("move to %1..%2")
                  .arg(selectionOf(field()).anchor)
                  .arg(selectionOf(field()).caret));
        return moved(before);
    }
    // Only where a user can put the caret: between characters of what the field holds.
    bool selectPlaces(qsizetype anchor, qsizetype caret) {
        const QString text = fieldText(field());
        const auto edge = [&text](qsizetype place) {
            if (place == 0 || place == text.size()) {
                return place;
            }
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            finder.setPosition(place);
            return finder.isAtBoundary() ? place : finder.toPreviousBoundary();
        };
        const Selection before = selectionOf(field());
        select(field(), {edge(anchor), edge(caret)});
        trace(QStringLiteral("select %1..%2").arg(edge(anchor)).arg(edge(caret)));
        // The caret goes to the anchor first, then drags: a move even where it ends as it began.
        if (edge(anchor) != before.caret || edge(anchor) != edge(caret)) {
            history_.userMoved();
        }
        return moved(before);
    }
    // QLineEdit takes a selection dropped or made without moving the caret (Ctrl+A at the end) for
    // no move: typing on joins the step before.
    bool moved(Selection before) {
        if (selectionOf(field()).caret != before.caret) {
            history_.userMoved();
        }
        return true;
    }

    bool undoOrRedo(bool undo) {
        const QString fieldBefore = fieldText(field());
        const Selection selectionBefore = selectionOf(field());
        const std::optional<Restored> restored = undo ? history_.undo(stored_) : history_.redo(stored_);
        trace(QLatin1String(undo ? "undo" : "redo"));
        QTest::keyClick(&field(), Qt::Key_Z,
                        undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        if (againstQt_) {
            // Qt's document keeps steps that change nothing, and merges fewer removals.
            if (document_ && fieldText(field()) == fieldBefore &&
                (restored || selectionOf(field()) != selectionBefore)) {
                return false;
            }
            if (document_ && restored && restored->joinedRemovals && qtStored() != restored->text) {
                return false;
            }
            // QLineEdit keeps a selection made before an undo or redo, stale, where its caret was.
            if (!document_ && !selectionBefore.empty()) {
                return false;
            }
        }
        if (!restored) {
            require(fieldText(field()) == fieldBefore, "undo or redo with nothing to do changed the field");
            require(selectionOf(field()) == selectionBefore,
                    "undo or redo with nothing to do moved the caret");
            return true;
        }
        stored_ = restored->text;
        check();
        if (!restored->caret || (againstQt_ && document_ && undo && restored->beganWithPaste)) {
            return true;
        }
        if (undo || document_) {
            expectCaret(*restored->caret, restored->anchor, undo ? "caret after undo" : "caret after redo");
        } else {
            // Where a line edit's redo leaves a selection is not said: only its caret is. QLineEdit
            // keeps the selection the last undo brought back, stale.
            if (againstQt_ && !selectionOf(field()).empty()) {
                return false;
            }
            // QLineEdit's redo runs on through the mark that parts it from the next step, which holds
            // where its caret stood once that step's first key was in: the caret goes there.
            if (againstQt_ && history_.canRedo()) {
                return false;
            }
            require(selectionOf(field()).caret == fieldPlace(*restored->caret), "caret after redo");
        }
        return true;
    }

    bool accessible(Input& input) {
        if (againstQt_) {
            return true;
        }
        const auto codePointEdge = [this](qsizetype place) {
            return place > 0 && place < stored_.size() && stored_[place].isLowSurrogate() &&
                           stored_[place - 1].isHighSurrogate()
                       ? place - 1
                       : place;
        };
        const qsizetype a = codePointEdge(input.below(stored_.size() + 1));
        const qsizetype b = codePointEdge(a + input.below(stored_.size() - a + 1));
        const QString text = piece(input);
        const StoredEdit edit = accessibleEdit(stored_, a, b, text);
        // Whether an edit that changes nothing moves the caret is for the binding to say.
        if (edit.text == stored_) {
            return true;
        }
        trace(QStringLiteral("accessible %1..%2 %3").arg(a).arg(b).arg(escaped(text)));
        QAccessible::queryAccessibleInterface(&field())->editableTextInterface()->replaceText(int(a), int(b),
                                                                                              text);
        stored_ = edit.text;
        history_.record(edit.change, ChangeKind::accessible, a, a);
        expectCaret(edit.caret, {}, "caret after an accessible edit");
        return true;
    }

    bool show(Input& input) {
        const QString text = piece(input).repeated(1 + input.below(4));
        if (againstQt_) {
            trace(QStringLiteral("show %1").arg(escaped(text)));
            QString asQt = text;
            if (document_) {
                asQt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            if (asQt == stored_) {
                return true;
            }
            document_ ? note_.setPlainText(asQt) : line_.setText(asQt);
            stored_ = asQt;
            history_.clear();
            return true;
        }
        trace(QStringLiteral("show %1").arg(escaped(text)));
        const Selection before = selectionOf(field());
        document_ ? fieldText::show(note_, text) : fieldText::show(line_, text);
        if (text == stored_) {
            require(selectionOf(field()) == before, "showing the same text moved the caret");
            return true;
        }
        stored_ = text;
        written_ = text;
        history_.clear();
        return true;
    }

    bool crafted_;
    bool document_;
    bool againstQt_;
    qsizetype longestLine_;
    QLineEdit line_;
    fieldText::PlainTextField note_;
    QString stored_;
    QString written_;
    ReferenceHistory history_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    application();
    Input input(data, size);
    const uint8_t kind = input.next();
    // FIELD_EDITS_AGAINST_QT=1 checks only the reference, against Qt's own fields.
    static const bool onlyAgainstQt = qEnvironmentVariableIsSet("FIELD_EDITS_AGAINST_QT");
    const bool againstQt = onlyAgainstQt || (kind & 4) != 0;
    const qsizetype longestLine = 64 + input.next() % 49;
    stepUnderWay() =
        QLatin1String(againstQt ? "Qt's " : "") + QLatin1String((kind & 2) != 0 ? "note" : "line edit");
    Run run(!againstQt && (kind & 1) != 0, (kind & 2) != 0, againstQt, longestLine);
    trace(QStringLiteral("%1%2, longest line %3")
              .arg(QLatin1String(againstQt         ? "Qt's own "
                                 : (kind & 1) != 0 ? "crafted "
                                                   : "plain "),
                   QLatin1String((kind & 2) != 0 ? "note" : "line edit"))
              .arg(longestLine));
    try {
        while (!input.empty()) {
            if (!run.step(input)) {
                break;
            }
            run.check();
            if (againstQt && !run.comparable()) {
                break;
            }
        }
    } catch (const OtherFinding&) {
    }
    return 0;
}
