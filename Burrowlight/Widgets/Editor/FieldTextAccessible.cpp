/*
 * Gives bound text fields an accessibility interface and an event stream in the terms of the whole
 * stored text rather than what the field shows. `follow` installs, once, a factory that builds a
 * FieldAccessible for each bound normal-echo line edit or plain text edit. Its text, selection and
 * caret calls convert between field and whole-text positions through fieldText, and its edits go
 * through fieldText::edit. The update handler `pass` drops Qt's own text events for bound fields,
 * holds back caret and selection events while the field settles, and sends the rest on with
 * whole-text positions. `textChanged` reports the binding's edits, which `announcing` lets through
 * unfiltered.
 */
#include "Burrowlight/Widgets/Editor/FieldTextAccessible.h"

#include "Burrowlight/Widgets/Editor/FieldText.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <algorithm>

namespace burrowlight {

namespace {

// Answers assistive technology for one bound field, a QLineEdit or QPlainTextEdit; every offset it
// takes or gives is a whole-text position, converted to and from the field's own at each call.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
  public:
    explicit FieldAccessible(QWidget& field) : QAccessibleWidget(&field, QAccessible::EditableText) {}

    // The text and editable-text interfaces are this object itself; any other kind is left to
    // QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !readOnly();
        state.readOnly = readOnly();
        state.selectableText = true;
        state.multiLine = plain() != nullptr;
        return state;
    }

    // Only the value is the whole text; the name, description and other texts come from the
    // widget.
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? stored() : QAccessibleWidget::text(type);
    }
    // Setting the value replaces the whole text as one edit, through the same path as any other
    // replacement, so a read-only field ignores it.
    void setText(QAccessible::Text type, const QString& text) override {
        if (type == QAccessible::Value) {
            replaceText(0, characterCount(), text);
        } else {
            QAccessibleWidget::setText(type, text);
        }
    }

    int characterCount() const override { return static_cast<int>(stored().size()); }
    QString text(int start, int end) const override {
        const auto [from, to] = range(start, end);
        return stored().mid(from, to - from);
    }

    // At most one selection is reported, at index 0; with none, or for any other index, both ends
    // are 0.
    void selection(int index, int* start, int* end) const override {
        *start = 0;
        *end = 0;
        const auto [from, to] = shownSelection();
        if (index == 0 && from != to) {
            *start = storedPosition(from);
            *end = storedPosition(to);
        }
    }
    int selectionCount() const override {
        const auto [from, to] = shownSelection();
        return from != to ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) {
            const int at = cursorPosition();
            select(at, at);
        }
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) {
            select(start, end);
        }
    }
    int cursorPosition() const override { return storedPosition(shownCursor()); }
    void setCursorPosition(int position) override { select(position, position); }

    // An offset outside the text gives an empty rect; in a document the rect starts at the cursor
    // rect for that shown position and is as wide as the character there.
    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) {
            return {};
        }
        const int at = shownPosition(offset);
        const QFontMetrics metrics = field().fontMetrics();
        if (QPlainTextEdit* edit = plain()) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(at);
            const QRect caret = edit->cursorRect(cursor);
            const int width = metrics.horizontalAdvance(edit->document()->characterAt(at));
            return {edit->viewport()->mapToGlobal(caret.topLeft()), QSize(width, caret.height())};
        }
        // A line edit tells only where its caret is: the character stands as far from it as the text
        // between them is wide.
        QLineEdit& edit = *line();
        const QString& shown = edit.text();
        const QRect caret = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret at shown 5 and the character asked for at 2, x moves left by the width of
        // shown characters 2 to 4.
        const int x = caret.x() + metrics.horizontalAdvance(shown.left(at)) -
                      metrics.horizontalAdvance(shown.left(edit.cursorPosition()));
        return {edit.mapToGlobal(QPoint(x, caret.y())),
                QSize(metrics.horizontalAdvance(shown.mid(at, 1)), caret.height())};
    }

    int offsetAtPoint(const QPoint& point) const override {
        if (QPlainTextEdit* edit = plain()) {
            return storedPosition(edit->cursorForPosition(edit->viewport()->mapFromGlobal(point)).position());
        }
        return storedPosition(line()->cursorPositionAt(line()->mapFromGlobal(point)));
    }

    // The caret goes to the end and then to the start, so nothing is left selected; only a
    // document is then scrolled to the caret.
    void scrollToSubstring(int start, int end) override {
        select(end, end);
        select(start, start);
        if (QPlainTextEdit* edit = plain()) {
            edit->ensureCursorVisible();
        }
    }

    // No attributes: one empty run spanning the whole text.
    QString attributes(int /*offset*/, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // The range is clamped first, so a request past the end edits only what lies within the text.
    void replaceText(int start, int end, const QString& text) override {
        if (readOnly()) {
            return;
        }
        const auto [from, to] = range(start, end);
        fieldText::edit(field(), from, to, text);
    }

  private:
    QWidget& field() const { return *widget(); }
    QLineEdit* line() const { return qobject_cast<QLineEdit*>(widget()); }
    QPlainTextEdit* plain() const { return qobject_cast<QPlainTextEdit*>(widget()); }
    bool readOnly() const { return plain() ? plain()->isReadOnly() : line()->isReadOnly(); }

    const QString& stored() const { return fieldText::wholeText(field()); }
    int storedPosition(qsizetype shown) const {
        return static_cast<int>(fieldText::wholeTextPosition(field(), shown));
    }
    int shownPosition(qsizetype stored) const {
        return static_cast<int>(fieldText::fieldPosition(field(), stored));
    }

    // Both ends are clamped into [0, count] with the end not before the start; a negative end
    // means the end of the text, so range(3, -1) on ten characters gives {3, 10}.
    std::pair<qsizetype, qsizetype> range(int start, int end) const {
        const int count = characterCount();
        start = std::clamp(start, 0, count);
        end = end < 0 ? count : std::clamp(end, start, count);
        return {start, end};
    }

    // Shown positions, lower one first; a line edit with nothing selected gives its caret twice,
    // so the caller sees an empty range.
    std::pair<qsizetype, qsizetype> shownSelection() const {
        if (QPlainTextEdit* edit = plain()) {
            const QTextCursor cursor = edit->textCursor();
            return {cursor.selectionStart(), cursor.selectionEnd()};
        }
        QLineEdit& edit = *line();
        if (!edit.hasSelectedText()) {
            return {edit.cursorPosition(), edit.cursorPosition()};
        }
        return {edit.selectionStart(), edit.selectionEnd()};
    }
    qsizetype shownCursor() const {
        return plain() ? plain()->textCursor().position() : line()->cursorPosition();
    }

    // Takes whole-text positions, clamps them, then converts them to shown ones; `start` becomes
    // the anchor and `end` the caret, so start > end selects backwards in either kind of field.
    void select(int start, int end) {
        const int anchor = shownPosition(std::clamp(start, 0, characterCount()));
        const int position = shownPosition(std::clamp(end, 0, characterCount()));
        if (QPlainTextEdit* edit = plain()) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        } else {
            line()->setSelection(anchor, position - anchor);
        }
    }
};

// Returns null for anything that is not a bound normal-echo line edit or plain text edit, so
// password fields and unbound fields keep the interface Qt builds.
QAccessibleInterface* fieldInterface(const QString& /*className*/, QObject* object) {
    auto* field = qobject_cast<QWidget*>(object);
    auto* line = qobject_cast<QLineEdit*>(object);
    const bool editsText =
        (line && line->echoMode() == QLineEdit::Normal) || qobject_cast<QPlainTextEdit*>(object);
    if (!field || !editsText || !fieldText::isBound(*field)) {
        return nullptr;
    }
    return new FieldAccessible(*field); // the accessibility cache owns it
}

// The handler that was installed before `pass`, if any; while null, Qt hands events to the
// platform itself.
QAccessible::UpdateHandler qtUpdates = nullptr;
// The binding's own events pass as they are.
bool announcing = false;

void pass(QAccessibleEvent* event);

// Sends an event on as though `pass` were not installed.
void withoutFiltering(QAccessibleEvent* event) {
    if (qtUpdates) {
        qtUpdates(event);
        return;
    }
    // Qt hands the event to the platform only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    // Reinstalling at once keeps `pass` seeing every later event.
    QAccessible::installUpdateHandler(&pass);
}

// What Qt tells of a bound field's text is in the field's terms: its own edits, the caret and the
// selection. The binding tells the edits in the whole text's terms itself; the caret and the
// selection are told there once the field has settled.
void pass(QAccessibleEvent* event) {
    QObject* field = event->object();
    if (announcing || !field || !fieldText::isBound(*field)) {
        withoutFiltering(event);
        return;
    }
    // Text events are dropped because the binding reports each edit itself in whole-text terms;
    // caret and selection events are held back while the field settles and otherwise re-sent with
    // converted positions.
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        return;
    case QAccessible::TextCaretMoved: {
        if (fieldText::settling(*field)) {
            return;
        }
        const auto& moved = static_cast<const QAccessibleTextCursorEvent&>(*event);
        QAccessibleTextCursorEvent inWhole(field,
                                           int(fieldText::wholeTextPosition(*field, moved.cursorPosition())));
        withoutFiltering(&inWhole);
        return;
    }
    case QAccessible::TextSelectionChanged: {
        if (fieldText::settling(*field)) {
            return;
        }
        const auto& selected = static_cast<const QAccessibleTextSelectionEvent&>(*event);
        QAccessibleTextSelectionEvent inWhole(
            field, int(fieldText::wholeTextPosition(*field, selected.selectionStart())),
            int(fieldText::wholeTextPosition(*field, selected.selectionEnd())));
        inWhole.setCursorPosition(int(fieldText::wholeTextPosition(*field, selected.cursorPosition())));
        withoutFiltering(&inWhole);
        return;
    }
    default:
        withoutFiltering(event);
    }
}

// When no assistive technology is active, nothing is sent; `announcing` is true only for this
// call, so `pass` sends these events on unchanged, and the rollback restores it on return.
void announce(QAccessibleEvent& event) {
    if (!QAccessible::isActive()) {
        return;
    }
    const QScopedValueRollback own(announcing, true);
    QAccessible::updateAccessibility(&event);
}

} // namespace

namespace fieldAccessibility {

// The first call installs the factory and `pass`, keeping Qt's earlier handler in `qtUpdates`;
// later calls skip that. Deleting an interface Qt already built for the field makes the next query
// go through the factory, so a field bound after Qt first described it gets a FieldAccessible.
void follow(QWidget& field) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(&fieldInterface);
        qtUpdates = QAccessible::installUpdateHandler(&pass);
        return true;
    }();
    if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&field)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
    }
}

// The event follows what changed: nothing removed is an insertion, nothing inserted a removal,
// both an update; each is followed by a caret event at `caret`, with every position narrowed to
// int.
void textChanged(QWidget& field, const TextEdit& edit, const QString& removed, qsizetype caret) {
    const int start = int(edit.start);
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent inserted(&field, start, edit.text);
        inserted.setCursorPosition(int(caret));
        announce(inserted);
    } else if (edit.text.isEmpty()) {
        QAccessibleTextRemoveEvent gone(&field, start, removed);
        gone.setCursorPosition(int(caret));
        announce(gone);
    } else {
        QAccessibleTextUpdateEvent updated(&field, start, removed, edit.text);
        updated.setCursorPosition(int(caret));
        announce(updated);
    }
    QAccessibleTextCursorEvent moved(&field, int(caret));
    announce(moved);
}

} // namespace fieldAccessibility

} // namespace burrowlight
