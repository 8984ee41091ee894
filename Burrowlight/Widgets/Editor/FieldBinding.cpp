#include "Burrowlight/Widgets/Editor/FieldBinding.h"

#include "Burrowlight/Widgets/Editor/FieldHistory.h"
#include "Burrowlight/Widgets/Editor/FieldText.h"
#include "Burrowlight/Widgets/Editor/FieldTextAccessible.h"
#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <algorithm>
#include <memory>
#include <optional>

namespace burrowlight::fieldText {

namespace {

// A change the field made to itself: what showed from `start` to `end` gave way to `length` code
// units, now from `start` in the field.
struct FieldChange {
    qsizetype start;
    qsizetype end;
    qsizetype length;
};

// Where a change stands when nothing but the texts before and after tell: the place of the caret
// (in `after`, or -1) settles where among equal characters it was made.
FieldChange changeBetween(const QString& before, const QString& after, qsizetype caret) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = sharedStart(before, after);
    qsizetype suffix = sharedEnd(before, after);
    if (caret >= 0 && caret <= after.size()) {
        suffix = std::min(suffix, after.size() - caret);
        prefix = std::min(prefix, shorter - suffix);
    } else {
        suffix = std::min(suffix, shorter - prefix);
    }
    return {prefix, before.size() - suffix, after.size() - suffix - prefix};
}

// The field's child: where its text goes, the whole text the field shows a bounded part of, its
// undo history, and the model's value the field last heard of. Every change goes into the whole
// text as it is made (by the user in the field, by undoing, by assistive technology); the field then
// shows what it holds around the change, edited in place, so that its caret, selection and scroll
// stay where they are.
class Binding : public QObject {
    Q_OBJECT

  public:
    Binding(QWidget& field, Write write, FieldBreaks breaks, qsizetype longestLine = longestShownLine)
        : QObject(&field), field_(field), write_(std::move(write)), breaks_(breaks),
          longestLine_(longestLine),
          history_(breaks == FieldBreaks::asStored ? FieldHistory::Field::line
                                                   : FieldHistory::Field::document) {}

    const QString& stored() const { return contents_.stored(); }
    bool hidesMarks() const { return contents_.hidesMarks(); }
    qsizetype storedPosition(qsizetype fieldPosition) const {
        return contents_.storedPosition(fieldPosition);
    }
    qsizetype fieldPosition(qsizetype storedPosition) const {
        return contents_.shownPosition(storedPosition);
    }
    QString storedBetween(qsizetype fieldStart, qsizetype fieldEnd) const {
        return contents_.storedBetween(fieldStart, fieldEnd);
    }
    // Whether the field is changing at the binding's hand, or has a change the binding has not
    // taken in yet: assistive technology hears of it from the binding.
    bool settling() const { return quiet_ || unsettled(); }

    // As the user would type it: the model hears of it, and it can be undone, on its own.
    void edit(qsizetype storedStart, qsizetype storedEnd, const QString& text) {
        const AppliedEdit applied = contents_.storedChanged({storedStart, storedEnd, text});
        history_.record(applied, contents_.stored(), {{storedStart, storedEnd}, false, true});
        const qsizetype caret = contents_.shownPosition(storedStart + text.size());
        follow(applied, Selection{caret, caret});
    }
    void undo() { move(history_.undo()); }
    void redo() { move(history_.redo()); }
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }

    // Whether the field shows another text now.
    bool showStored(const QString& stored) {
        if (stored == contents_.stored()) {
            return false;
        }
        const QString before = contents_.stored();
        contents_ = ShownInField(stored, breaks_, longestLine_);
        history_.clear();
        {
            const QScopedValueRollback quiet(quiet_, true);
            setWholeText(contents_.shown());
        }
        fieldAccessibility::textChanged(field_, {0, before.size(), stored}, before, caretInStored());
        return true;
    }
    // Whether the model's value came from elsewhere: it changed, and not by what the user typed
    // here (which the model may have stored in its own form, as 7 for "007").
    bool isNews(const QString& value) {
        const bool news = !writing_ && value != heard_;
        heard_ = value;
        return news;
    }

  protected:
    // A selection, or the caret, in the field's places.
    using Selection = FieldHistory::Selection;

    void start(const QString& inField) { contents_ = ShownInField(inField, breaks_, longestLine_); }
    const ShownInField& contents() const { return contents_; }
    bool quiet() const { return quiet_; }

    // The field changed by itself, from the selection `before` (and after a move of it by the user,
    // `afterMove`): what the field now holds there goes into the stored text. `alone`: the field did
    // not tell how.
    void fieldChanged(const FieldChange& change, const Selection& before, bool afterMove = false,
                      bool alone = false) {
        const QString inserted = fieldText(change.start, change.start + change.length);
        const Selection storedBefore{contents_.storedPosition(before.anchor),
                                     contents_.storedPosition(before.caret)};
        const FieldHistory::Keystroke keystroke = keystrokeOf(change, before);
        // Backspace or Delete that took a piece's end alone takes the character beyond it; a word's
        // deletion that took only that takes nothing.
        const std::optional<qsizetype> caretBefore =
            before.anchor == before.caret && keyTaken_ != KeyTaken::word ? std::optional(before.caret)
                                                                         : std::nullopt;
        const AppliedEdit applied = contents_.fieldChanged(change.start, change.end, inserted, caretBefore);
        const bool breaks = inserted.contains(QChar(QChar::ParagraphSeparator));
        history_.record(applied, contents_.stored(),
                        {storedBefore, afterMove, alone, pasting_, breaks, keystroke});
        // Marks a character kept may show as the very units the field took: the field then needs
        // no mending, but its caret stands before them.
        const bool caretElsewhere = applied.keptMarks && caret() != applied.caret;
        follow(applied,
               caretElsewhere ? std::optional(Selection{applied.caret, applied.caret}) : std::nullopt);
    }
    // Typing inserts at the caret; Backspace takes what is before it, Delete what is after it (as
    // much as the field takes for one character).
    FieldHistory::Keystroke keystrokeOf(const FieldChange& change, const Selection& before) const {
        using Keystroke = FieldHistory::Keystroke;
        const qsizetype caret = before.caret;
        if (before.anchor != caret) {
            return Keystroke::overSelection;
        }
        if (change.start == change.end) {
            return change.start == caret && change.length > 0 ? Keystroke::typed : Keystroke::other;
        }
        if (change.length > 0) {
            return Keystroke::other;
        }
        if (keyTaken_ == KeyTaken::backspace && change.end == caret) {
            return Keystroke::backspace;
        }
        return keyTaken_ == KeyTaken::forwardDelete && change.start == caret ? Keystroke::forwardDelete
                                                                             : Keystroke::other;
    }

    // The field changed in a way that nothing but its text tells.
    void fieldChangedSomehow(const Selection& before) {
        fieldChanged(changeBetween(contents_.shown(), fieldText(0, fieldLength()), caret()), before, false,
                     true);
    }

    // The keys the binding takes from the field, having heard which key it is.
    bool takesKeys(QEvent& event) {
        hearKey(event);
        return undoKeys(event) || pasteKeys(event);
    }
    // Keys and menus of undoing and redoing act on the binding's history.
    // Asked only of key events: a field also hears of events as it is destroyed.
    bool undoKeys(QEvent& event) {
        if (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress) {
            return false;
        }
        auto& key = static_cast<QKeyEvent&>(event);
        const bool undoes = key.matches(QKeySequence::Undo);
        if ((!undoes && !key.matches(QKeySequence::Redo)) || readOnly()) {
            return false;
        }
        event.accept();
        if (event.type() == QEvent::KeyPress) {
            undoes ? undo() : redo();
        }
        return true;
    }
    // Which key the field is about to take: how much Backspace and Delete take is the field's to
    // say, and deleting a word is neither.
    void hearKey(const QEvent& event) {
        if (event.type() != QEvent::KeyPress) {
            return;
        }
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.matches(QKeySequence::DeleteStartOfWord) || key.matches(QKeySequence::DeleteEndOfWord)) {
            keyTaken_ = KeyTaken::word;
        } else if (key.key() == Qt::Key_Backspace) {
            keyTaken_ = KeyTaken::backspace;
        } else if (key.matches(QKeySequence::Delete)) {
            keyTaken_ = KeyTaken::forwardDelete;
        } else {
            keyTaken_ = KeyTaken::other;
        }
    }
    // Qt makes a paste a step of its own: the binding pastes, by the keys and from the menu, to know
    // an edit for one. Ctrl+Shift+Insert pastes the selection, which the field itself knows of.
    bool pasteKeys(QEvent& event) {
        if (event.type() != QEvent::KeyPress) {
            return false;
        }
        const auto& key = static_cast<QKeyEvent&>(event);
        const bool selection =
            key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!key.matches(QKeySequence::Paste) || selection || readOnly()) {
            return false;
        }
        const QScopedValueRollback pasting(pasting_, true);
        pasteClipboard();
        return true;
    }
    void takeOverPaste(QAction* action) {
        if (!action) {
            return;
        }
        action->disconnect();
        connect(action, &QAction::triggered, this, [this] {
            const QScopedValueRollback pasting(pasting_, true);
            pasteClipboard();
        });
    }
    void takeOverUndo(QAction* undoAction, QAction* redoAction) {
        for (auto [action, undoes] : {std::pair{undoAction, true}, std::pair{redoAction, false}}) {
            if (!action) {
                continue;
            }
            action->disconnect();
            action->setEnabled(undoes ? canUndo() : canRedo());
            connect(action, &QAction::triggered, this, [this, undoes] { undoes ? undo() : redo(); });
        }
    }

    virtual QString fieldText(qsizetype start, qsizetype end) const = 0;
    virtual qsizetype fieldLength() const = 0;
    virtual void replaceInField(qsizetype start, qsizetype end, const QString& text) = 0;
    virtual void setWholeText(const QString& text) = 0;
    virtual qsizetype caret() const = 0;
    virtual bool readOnly() const = 0;
    virtual void pasteClipboard() = 0;
    virtual void select(const Selection& selection) = 0;
    virtual bool unsettled() const { return false; }

  private:
    void move(const std::optional<FieldHistory::Move>& move) {
        if (move) {
            const AppliedEdit applied = contents_.storedChanged(move->edit);
            follow(applied, Selection{contents_.shownPosition(move->selection.anchor),
                                      contents_.shownPosition(move->selection.caret)});
        }
    }

    // The field shows what the stored text holds around the change, the model hears of it, and so
    // does assistive technology. A change the field made keeps the caret where the field put it,
    // unless the field had to be mended; any other goes to `selection`.
    void follow(const AppliedEdit& applied, std::optional<Selection> selection) {
        const QString inField = fieldText(applied.shownStart, applied.shownStart + applied.fieldLength);
        if (inField != applied.shown) {
            // Never between the halves of a surrogate pair: the document would hold them apart,
            // and Backspace take only the second.
            qsizetype same = sharedStart(inField, applied.shown);
            if (same > 0 && inField.at(same - 1).isHighSurrogate()) {
                --same;
            }
            qsizetype sameAtEnd = sharedEnd(inField, applied.shown, same);
            if (sameAtEnd > 0 && inField.at(inField.size() - sameAtEnd).isLowSurrogate()) {
                --sameAtEnd;
            }
            const QScopedValueRollback quiet(quiet_, true);
            replaceInField(applied.shownStart + same, applied.shownStart + inField.size() - sameAtEnd,
                           applied.shown.mid(same, applied.shown.size() - same - sameAtEnd));
            selection = selection.value_or(Selection{applied.caret, applied.caret});
        }
        if (selection) {
            const QScopedValueRollback quiet(quiet_, true);
            select(*selection);
        }
        if (applied.removed.isEmpty() && applied.inserted.isEmpty()) {
            return;
        }
        {
            const QScopedValueRollback writing(writing_, true);
            write_(contents_.stored());
        }
        fieldAccessibility::textChanged(
            field_, {applied.storedStart, applied.storedStart + applied.removed.size(), applied.inserted},
            applied.removed, caretInStored());
    }
    qsizetype caretInStored() const { return contents_.storedPosition(caret()); }

    QWidget& field_;
    Write write_;
    FieldBreaks breaks_;
    qsizetype longestLine_;
    ShownInField contents_;
    FieldHistory history_;
    bool quiet_ = false;
    bool writing_ = false;
    bool pasting_ = false;
    enum class KeyTaken { other, backspace, forwardDelete, word };
    KeyTaken keyTaken_ = KeyTaken::other;
    std::optional<QString> heard_;
};

// A line edit tells only that its text changed: where, follows from its caret and selection just
// before, as each of its edits replaces the selection or deletes beside the caret; an input
// method says itself what it replaces.
class LineBinding : public Binding {
  public:
    LineBinding(QLineEdit& field, Write write)
        : Binding(field, std::move(write), FieldBreaks::asStored), field_(field) {
        start(field.text());
        place_ = current();
        connect(&field, &QLineEdit::cursorPositionChanged, this, &LineBinding::remember);
        connect(&field, &QLineEdit::selectionChanged, this, &LineBinding::remember);
        connect(&field, &QLineEdit::textChanged, this, &LineBinding::changed);
        QClipboard* clipboard = QGuiApplication::clipboard();
        connect(clipboard, &QClipboard::dataChanged, this, [this] { copyStored(QClipboard::Clipboard); });
        connect(clipboard, &QClipboard::selectionChanged, this,
                [this] { copyStored(QClipboard::Selection); });
        field.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (takesKeys(*event)) {
            return true;
        }
        switch (event->type()) {
        case QEvent::InputMethod:
            return takeInputMethod(static_cast<QInputMethodEvent&>(*event));
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent&>(*event));
            return true;
        default:
            return false;
        }
    }

    QString fieldText(qsizetype start, qsizetype end) const override {
        return field_.text().mid(start, end - start);
    }
    qsizetype fieldLength() const override { return field_.text().size(); }
    void replaceInField(qsizetype start, qsizetype end, const QString& text) override {
        field_.setSelection(static_cast<int>(start), static_cast<int>(end - start));
        field_.insert(text);
        remember();
    }
    void setWholeText(const QString& text) override {
        field_.setText(text);
        remember();
    }
    qsizetype caret() const override { return field_.cursorPosition(); }
    bool readOnly() const override { return field_.isReadOnly(); }
    void pasteClipboard() override { field_.paste(); }
    void select(const Selection& selection) override {
        if (selection.isEmpty()) {
            field_.setCursorPosition(static_cast<int>(selection.caret));
        } else {
            field_.setSelection(static_cast<int>(selection.anchor),
                                static_cast<int>(selection.caret - selection.anchor));
        }
        remember();
    }

  private:
    struct Place {
        qsizetype caret;
        qsizetype selectionStart;
        qsizetype selectionEnd;
        bool operator==(const Place&) const = default;
    };
    struct InputMethodChange {
        qsizetype replacementStart;
        qsizetype replacementLength;
        bool takesInput;
    };

    Place current() const {
        const qsizetype caret = field_.cursorPosition();
        return field_.hasSelectedText() ? Place{caret, field_.selectionStart(), field_.selectionEnd()}
                                        : Place{caret, caret, caret};
    }
    // A move of the caret that the user makes, not an edit nor the binding, keeps the edits before
    // and after it apart; a selection made or dropped where the caret stays does not, as in Qt.
    void remember() {
        const Place now = current();
        moved_ = moved_ || (!quiet() && now.caret != place_.caret);
        place_ = now;
    }

    void changed() {
        if (quiet()) {
            return;
        }
        const auto [caret, start, end] = place_;
        const Selection before{caret == start ? end : start, caret};
        if (const auto change = deduced()) {
            fieldChanged(*change, before, moved_);
        } else {
            fieldChangedSomehow(before);
        }
        place_ = current();
        moved_ = false;
    }

    std::optional<FieldChange> deduced() const {
        const qsizetype before = contents().shownLength();
        const qsizetype after = field_.text().size();
        const qsizetype caret = field_.cursorPosition();
        if (inputMethod_) {
            return inputMethodChange(before, after);
        }
        const auto [_, start, end] = place_;
        if (start != end) {
            const qsizetype length = after - before + (end - start);
            return length >= 0 && (caret == start + length || caret == start)
                       ? std::optional(FieldChange{start, end, length})
                       : std::nullopt;
        }
        if (after > before && caret == start + (after - before)) {
            return FieldChange{start, start, after - before};
        }
        const qsizetype deleted = before - after;
        if (deleted > 0 && caret == start - deleted) {
            return FieldChange{caret, start, 0};
        }
        if (deleted > 0 && caret == start && start + deleted <= before) {
            return FieldChange{start, start + deleted, 0};
        }
        return std::nullopt;
    }

    // An input method takes away the selection, then replaces what it names around the caret with
    // what it commits: as one change from the first to the last code unit either touches.
    std::optional<FieldChange> inputMethodChange(qsizetype before, qsizetype after) const {
        const InputMethodChange& input = *inputMethod_;
        auto [caret, start, end] = place_;
        qsizetype removed = 0;
        if (input.takesInput && start != end) {
            removed = end - start;
            caret = caret > start ? caret - (std::min(caret, end) - start) : caret;
        }
        const qsizetype replaced = std::max<qsizetype>(0, caret + input.replacementStart);
        // Back in the places of the text before.
        const auto beforeRemoval = [&](qsizetype at) {
            return removed > 0 && at >= start ? at + removed : at;
        };
        qsizetype from = beforeRemoval(replaced);
        qsizetype to = beforeRemoval(replaced + input.replacementLength);
        if (removed > 0) {
            from = std::min(from, start);
            to = std::max(to, end);
        }
        to = std::min(to, before);
        const qsizetype length = after - (before - to) - from;
        return from <= to && length >= 0 ? std::optional(FieldChange{from, to, length}) : std::nullopt;
    }

    bool takeInputMethod(QInputMethodEvent& event) {
        if (inputMethod_) {
            return false;
        }
        inputMethod_ = InputMethodChange{event.replacementStart(), event.replacementLength(),
                                         !event.commitString().isEmpty() || event.replacementLength() > 0 ||
                                             event.preeditString() != preedit_};
        preedit_ = event.preeditString();
        QCoreApplication::sendEvent(&field_, &event);
        inputMethod_.reset();
        remember();
        return true;
    }

    void showMenu(const QContextMenuEvent& event) {
        QMenu* menu = field_.createStandardContextMenu();
        const auto actions = menu->actions();
        // A line edit's menu starts with Undo and Redo where it can be edited.
        if (!field_.isReadOnly() && actions.size() >= 2) {
            takeOverUndo(actions.at(0), actions.at(1));
        }
        // Its entries are named only by their words, which end in the keys they stand for.
        const QString pasteKeys =
            QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        const auto paste = std::ranges::find_if(
            actions, [&](const QAction* action) { return action->text().endsWith(pasteKeys); });
        takeOverPaste(paste != actions.end() ? *paste : nullptr);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event.globalPos());
    }

    // A line edit copies what it shows: what it copied of a character with hidden marks becomes
    // the whole character.
    void copyStored(QClipboard::Mode mode) {
        if (!hidesMarks() || !field_.hasSelectedText()) {
            return;
        }
        QClipboard& clipboard = *QGuiApplication::clipboard();
        const QString selected = field_.selectedText();
        if (clipboard.text(mode) != selected) {
            return;
        }
        const QString whole = storedBetween(field_.selectionStart(), field_.selectionEnd());
        if (whole != selected) {
            clipboard.setText(whole, mode);
        }
    }

    QLineEdit& field_;
    Place place_{};
    bool moved_ = false;
    std::optional<InputMethodChange> inputMethod_;
    // What the input method composes, not in the text yet.
    QString preedit_;
};

// A document says what each edit changed, where, and how much; it holds each line break as one
// paragraph separator, and Shift+Enter makes a line break as Enter does.
class DocumentBinding : public Binding {
  public:
    DocumentBinding(QPlainTextEdit& field, Write write, qsizetype longestLine)
        : Binding(field, std::move(write), FieldBreaks::asParagraphs, longestLine), field_(field),
          viewport_(field.viewport()) {
        // The binding keeps the history: the document's own could not bring back marks it never held.
        field.document()->setUndoRedoEnabled(false);
        start(field.document()->toRawText());
        remember();
        connect(&field, &QPlainTextEdit::cursorPositionChanged, this, &DocumentBinding::remember);
        connect(&field, &QPlainTextEdit::selectionChanged, this, &DocumentBinding::remember);
        connect(field.document(), &QTextDocument::contentsChange, this, &DocumentBinding::changing);
        connect(field.document(), &QTextDocument::contentsChanged, this, &DocumentBinding::changed);
        field.installEventFilter(this);
        // A mouse asks the viewport for the menu, which the field shows without an event of its own.
        viewport_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared, not asked of the field: the viewport hears of events as the field is destroyed.
        if (watched == viewport_) {
            if (event->type() != QEvent::ContextMenu) {
                return false;
            }
            showMenu(static_cast<QContextMenuEvent&>(*event));
            return true;
        }
        if (takesKeys(*event)) {
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            return breakLine(static_cast<QKeyEvent&>(*event));
        }
        if (event->type() == QEvent::ContextMenu) {
            showMenu(static_cast<QContextMenuEvent&>(*event));
            return true;
        }
        return false;
    }

    QString fieldText(qsizetype start, qsizetype end) const override {
        if (start >= end) {
            return {};
        }
        QTextCursor cursor(field_.document());
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }
    qsizetype fieldLength() const override { return field_.document()->characterCount() - 1; }
    void replaceInField(qsizetype start, qsizetype end, const QString& text) override {
        QTextCursor cursor(field_.document());
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    void setWholeText(const QString& text) override { field_.setPlainText(text); }
    qsizetype caret() const override { return field_.textCursor().position(); }
    bool readOnly() const override { return field_.isReadOnly(); }
    void pasteClipboard() override { field_.paste(); }
    void select(const Selection& selection) override {
        QTextCursor cursor = field_.textCursor();
        cursor.setPosition(static_cast<int>(selection.anchor));
        cursor.setPosition(static_cast<int>(selection.caret), QTextCursor::KeepAnchor);
        field_.setTextCursor(cursor);
    }
    bool unsettled() const override { return change_.has_value() || confused_; }

  private:
    // A document counts the end it always holds into a change that reaches its end.
    void changing(int at, int removed, int added) {
        if (quiet()) {
            return;
        }
        if (change_) {
            confused_ = true;
            return;
        }
        const qsizetype beyond = at + removed - contents().shownLength();
        if (beyond > 0) {
            removed -= static_cast<int>(beyond);
            added -= static_cast<int>(beyond);
        }
        change_ = FieldChange{at, at + removed, added};
        placeBefore_ = place_;
    }

    void remember() {
        const QTextCursor cursor = field_.textCursor();
        place_ = {cursor.selectionStart(), cursor.selectionEnd()};
    }

    // A document may say that more changed than did: a paste at the start of a line takes in the
    // rest of the line, and removing breaks tells of changes that change nothing. What it takes in
    // beyond the selection the edit replaced, and did not change, stays as it was stored.
    std::optional<FieldChange> withoutUnchanged(FieldChange change) const {
        const QString was = contents().shownBetween(change.start, change.end);
        const QString now = fieldText(change.start, change.start + change.length);
        // The document also tells of changes that change nothing (formats, as a break replaces a
        // selection), which look no different from a break typed over one: what shows the same is
        // stored the same.
        if (was == now) {
            return std::nullopt;
        }
        const auto [selectionStart, selectionEnd] = placeBefore_;
        const qsizetype beyondSelection = change.end - std::max(selectionEnd, change.start);
        const qsizetype sameAtEnd = std::min(beyondSelection, sharedEnd(was, now));
        if (sameAtEnd > 0) {
            change.end -= sameAtEnd;
            change.length -= sameAtEnd;
        }
        const qsizetype sameAtStart = std::min(selectionStart - change.start,
                                               sharedStart(QStringView(was).first(change.end - change.start),
                                                           QStringView(now).first(change.length)));
        if (sameAtStart > 0) {
            change.start += sameAtStart;
            change.length -= sameAtStart;
        }
        return change;
    }

    void changed() {
        if (quiet()) {
            return;
        }
        const auto change = std::exchange(change_, std::nullopt);
        const bool confused = std::exchange(confused_, false);
        if (!change && !confused) {
            return;
        }
        const bool fits =
            change && change->length >= 0 && change->start <= change->end &&
            fieldLength() == contents().shownLength() - (change->end - change->start) + change->length;
        const Selection before{placeBefore_.start, placeBefore_.end};
        if (confused || !fits) {
            fieldChangedSomehow(before);
        } else if (const auto changed = withoutUnchanged(*change)) {
            fieldChanged(*changed, before);
        } else if (before.anchor != before.caret) {
            // The user replaced a selection by what shows the same: nothing is stored, but the edit
            // keeps those around it apart, as any other would.
            fieldChanged({before.anchor, before.anchor, 0}, before);
        }
        // The field does not always tell where its caret went with a change (Ctrl+Backspace).
        remember();
    }

    bool breakLine(const QKeyEvent& event) {
        const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
        if (!enter || !(event.modifiers() & Qt::ShiftModifier)) {
            return false;
        }
        QKeyEvent plain(event.type(), event.key(), event.modifiers() & ~Qt::ShiftModifier, event.text(),
                        event.isAutoRepeat(), static_cast<ushort>(event.count()));
        QCoreApplication::sendEvent(&field_, &plain);
        return true;
    }

    void showMenu(const QContextMenuEvent& event) {
        QMenu* menu = field_.createStandardContextMenu(field_.viewport()->mapFromGlobal(event.globalPos()));
        takeOverUndo(menu->findChild<QAction*>(QStringLiteral("edit-undo")),
                     menu->findChild<QAction*>(QStringLiteral("edit-redo")));
        takeOverPaste(menu->findChild<QAction*>(QStringLiteral("edit-paste")));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event.globalPos());
    }

    struct Place {
        qsizetype start;
        qsizetype end;
    };

    QPlainTextEdit& field_;
    QWidget* viewport_;
    std::optional<FieldChange> change_;
    bool confused_ = false;
    // The selection, or the caret, and what it was as the change began.
    Place place_{};
    Place placeBefore_{};
};

Binding* bindingOf(const QObject& field) {
    return field.findChild<Binding*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void bindLine(QLineEdit& field, Write write) {
    new LineBinding(field, std::move(write)); // owned by the field
    fieldAccessibility::follow(field);
}

void bindDocument(QPlainTextEdit& field, Write write, qsizetype longestLine) {
    new DocumentBinding(field, std::move(write), longestLine); // owned by the field
    fieldAccessibility::follow(field);
}

QMimeData* PlainTextField::createMimeDataFromSelection() const {
    const Binding* binding = bindingOf(*this);
    if (!binding) {
        return QPlainTextEdit::createMimeDataFromSelection();
    }
    const QTextCursor cursor = textCursor();
    auto data = std::make_unique<QMimeData>();
    data->setText(binding->storedBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data.release(); // the caller owns it
}

bool isBound(const QObject& field) {
    return bindingOf(field) != nullptr;
}

bool settling(const QObject& field) {
    const Binding* binding = bindingOf(field);
    return binding && binding->settling();
}

const QString& wholeText(const QObject& field) {
    static const QString none;
    const Binding* binding = bindingOf(field);
    return binding ? binding->stored() : none;
}

qsizetype wholeTextPosition(const QObject& field, qsizetype fieldPosition) {
    const Binding* binding = bindingOf(field);
    return binding ? binding->storedPosition(fieldPosition) : fieldPosition;
}

qsizetype fieldPosition(const QObject& field, qsizetype wholeTextPosition) {
    const Binding* binding = bindingOf(field);
    return binding ? binding->fieldPosition(wholeTextPosition) : wholeTextPosition;
}

void edit(QObject& field, qsizetype start, qsizetype end, const QString& text) {
    if (Binding* binding = bindingOf(field)) {
        binding->edit(start, end, text);
    }
}

void show(QLineEdit& field, const QString& text) {
    Binding* binding = bindingOf(field);
    const bool changes = binding ? binding->showStored(text) : field.text() != text;
    if (!binding && changes) {
        field.setText(text);
    }
    // A field the user is not in shows the start of a text too long for it.
    if (changes && !field.hasFocus()) {
        field.setCursorPosition(0);
    }
}

void show(QPlainTextEdit& field, const QString& text) {
    if (Binding* binding = bindingOf(field)) {
        binding->showStored(text);
    } else if (field.toPlainText() != text) {
        field.setPlainText(text);
    }
}

namespace {

template <class Field> void showNews(Field& field, const QString& text) {
    Binding* binding = bindingOf(field);
    const bool news = !binding || binding->isNews(text);
    if (news || !field.hasFocus()) {
        show(field, text);
    }
}

} // namespace

void showUnlessTyping(QLineEdit& field, const QString& text) {
    showNews(field, text);
}

void showUnlessTyping(QPlainTextEdit& field, const QString& text) {
    showNews(field, text);
}

} // namespace burrowlight::fieldText

#include "FieldBinding.moc"
