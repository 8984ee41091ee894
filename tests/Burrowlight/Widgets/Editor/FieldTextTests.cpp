#include "Burrowlight/Widgets/Editor/FieldText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <memory>

using namespace burrowlight;

namespace {

QString carrying(const QString& letter, int marks) {
    return letter + QString(marks, QChar(0x0301));
}

// A bound field on its own, and the text its model holds; keys go to it as a user types them.
template <class Field> struct Bound {
    Field field;
    QString stored;

    explicit Bound(const QString& text) {
        fieldText::bind(field, [this](const QString& written) { stored = written; });
        fieldText::show(field, text);
        stored = text;
        field.show();
        field.setFocus();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&field, key, modifiers);
    }
    void type(const QString& text) { QTest::keyClicks(&field, text); }
    void undo() { key(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
};

struct Note : Bound<fieldText::PlainTextField> {
    using Bound::Bound;
    void caretAt(int position) {
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(position);
        field.setTextCursor(cursor);
    }
    void caretAtEnd() { field.moveCursor(QTextCursor::End); }
    void select(int anchor, int position) {
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        field.setTextCursor(cursor);
    }
    int caret() const { return field.textCursor().position(); }
    qsizetype shownLength() const { return field.document()->characterCount() - 1; }
};

struct Line : Bound<QLineEdit> {
    using Bound::Bound;
};

QString readAloud(QWidget& field) {
    QAccessibleTextInterface& text = *QAccessible::queryAccessibleInterface(&field)->textInterface();
    return text.text(0, text.characterCount());
}

QAccessibleEditableTextInterface& editedAloud(QWidget& field) {
    return *QAccessible::queryAccessibleInterface(&field)->editableTextInterface();
}

} // namespace

class FieldTextTests : public QObject {
    Q_OBJECT

  private slots:
    // Each break the user sees in the note is one in what is stored, typed or kept.
    void theNoteStoresTheLineBreaksTheUserSees() {
        Note typed(QString{});
        typed.key(Qt::Key_Return, Qt::ShiftModifier);
        typed.type(QStringLiteral("x"));
        QCOMPARE(typed.stored, QStringLiteral("\nx"));

        // A new break after a lone CR stands before it: the CR the user never touched stays alone.
        Note loneCR(QStringLiteral("one\rtwo\rthree"));
        loneCR.caretAt(4);
        loneCR.key(Qt::Key_Return);
        QCOMPARE(loneCR.stored, QStringLiteral("one\n\rtwo\rthree"));
        QCOMPARE(loneCR.field.document()->blockCount(), 4);

        Note pairs(QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(pairs.field.document()->toRawText(), QStringLiteral("a\u2029b\u2029c"));
        pairs.caretAt(1);
        pairs.key(Qt::Key_Delete);
        QCOMPARE(pairs.stored, QStringLiteral("ab\r\nc"));
        pairs.undo();
        pairs.caretAtEnd();
        pairs.type(QStringLiteral("x"));
        QCOMPARE(pairs.stored, QStringLiteral("a\r\nb\r\ncx"));

        // What a document would read otherwise stays as it was stored.
        Note marked(QStringLiteral("\uFDD0a\u00a0b"));
        marked.caretAt(3);
        marked.type(QStringLiteral("\u00a0a"));
        QCOMPARE(marked.stored, QStringLiteral("\uFDD0a\u00a0\u00a0ab"));
        marked.undo();
        marked.type(QStringLiteral("k"));
        QCOMPARE(marked.stored, QStringLiteral("\uFDD0a\u00a0kb"));
    }

    // Regional indicators pair from the start of their run: taking one out pairs every flag after it
    // anew, and the marks a field hides go with the character they now end.
    void hiddenMarksFollowFlagsPairedAnew() {
        const QString flag = QString::fromUcs4(U"\U0001F1E6\U0001F1E8");
        const QString flags = flag + flag + carrying(flag, 67);
        const QString left = QString::fromUcs4(U"\U0001F1E6\U0001F1E6\U0001F1E8\U0001F1E6");
        const auto takeOutThenDeleteTheLast = [](auto& field, Qt::KeyboardModifiers toEnds, int rights) {
            field.key(Qt::Key_Home, toEnds);
            for (int right = 0; right < rights; ++right) {
                field.key(Qt::Key_Right);
            }
            field.key(Qt::Key_Backspace);
            field.key(Qt::Key_End, toEnds);
            field.key(Qt::Key_Left, Qt::ShiftModifier);
            field.key(Qt::Key_Delete);
        };
        Line name(QStringLiteral("Flags") + flags);
        takeOutThenDeleteTheLast(name, Qt::NoModifier, 6);
        QCOMPARE(name.stored, QStringLiteral("Flags") + left);

        Note note(QStringLiteral("x") + flags);
        takeOutThenDeleteTheLast(note, Qt::ControlModifier, 2);
        QCOMPARE(note.stored, QStringLiteral("x") + left);
    }

    // A line longer than a piece shows in pieces that nothing stored holds: the model, copying and
    // a screen reader get the line whole, and Backspace at a piece's start takes the letter before.
    void aLongLineShowsInPieces() {
        const QString line = QStringLiteral("word ").repeated(1000);
        Note note(line);
        QVERIFY(note.field.document()->blockCount() > 1);
        const int pieceStart = note.field.document()->firstBlock().next().position();
        note.caretAt(pieceStart);
        note.key(Qt::Key_Backspace);
        const QString shorter = QString(line).remove(pieceStart - 2, 1);
        QCOMPARE(note.stored, shorter);
        note.field.selectAll();
        note.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), shorter);
        QCOMPARE(readAloud(note.field), shorter);
    }

    // What undoing brings back is what was stored, marks the field never showed included; the caret
    // stands where the edit ended.
    void undoAndRedoBringBackWhatWasStored() {
        const QString note = carrying(QStringLiteral("a"), 50'000);
        Note crafted(note);
        crafted.caretAtEnd();
        crafted.key(Qt::Key_Backspace);
        QCOMPARE(crafted.stored, carrying(QStringLiteral("a"), 49'999));
        QCOMPARE(crafted.shownLength(), 32);
        QCOMPARE(crafted.caret(), 32);
        crafted.undo();
        QCOMPARE(crafted.stored, note);
        crafted.type(QStringLiteral("k"));
        QCOMPARE(crafted.stored, note + QStringLiteral("k"));
        crafted.undo();
        crafted.redo();
        QCOMPARE(crafted.stored, note + QStringLiteral("k"));

        Line name(QStringLiteral("name"));
        const QString word = carrying(QStringLiteral("x"), 40) + carrying(QStringLiteral("y"), 40);
        QGuiApplication::clipboard()->setText(word);
        name.field.end(false);
        name.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name.stored, QStringLiteral("name") + word);
        QCOMPARE(name.field.text().size(), 4 + 2 * 32);
        QCOMPARE(name.field.cursorPosition(), name.field.text().size());
        name.undo();
        QCOMPARE(name.stored, QStringLiteral("name"));
        name.type(QStringLiteral("k"));
        QCOMPARE(name.stored, QStringLiteral("namek"));
    }

    // Typing over a selection is one step with it, and each line break in a note one of its own, as
    // in a plain Qt field; undoing a line edit's step brings back the selection it replaced.
    void undoStepsGroupAsInQtFields() {
        Line name(QStringLiteral("Plain"));
        name.field.selectAll();
        name.type(QStringLiteral("New"));
        name.undo();
        QCOMPARE(name.stored, QStringLiteral("Plain"));
        QCOMPARE(name.field.selectedText(), QStringLiteral("Plain"));
        name.redo();
        QCOMPARE(name.stored, QStringLiteral("New"));

        Note note(QString{});
        note.type(QStringLiteral("aa"));
        note.key(Qt::Key_Return);
        note.type(QStringLiteral("bb"));
        for (const QString& back : {QStringLiteral("aa\n"), QStringLiteral("aa"), QString()}) {
            note.undo();
            QCOMPARE(note.stored, back);
        }

        // A paste is a step of its own in a line edit; in a note the typing after it joins it.
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        Line pasted(QString{});
        Note pastedNote(QString{});
        const auto typeAndPaste = [](auto& field) {
            field.type(QStringLiteral("ab"));
            field.key(Qt::Key_V, Qt::ControlModifier);
            field.type(QStringLiteral("c"));
        };
        typeAndPaste(pasted);
        typeAndPaste(pastedNote);
        pasted.undo();
        QCOMPARE(pasted.stored, QStringLiteral("abX"));
        pasted.undo();
        QCOMPARE(pasted.stored, QStringLiteral("ab"));
        pastedNote.undo();
        QCOMPARE(pastedNote.stored, QStringLiteral("ab"));
    }

    // Typing after the user moved a line edit's caret, or away from where a note's typing ended,
    // starts a step of its own.
    void typingElsewhereStartsAStep() {
        Line name(QString{});
        name.type(QStringLiteral("ab"));
        name.key(Qt::Key_Left);
        name.key(Qt::Key_Right);
        name.type(QStringLiteral("c"));
        name.undo();
        QCOMPARE(name.stored, QStringLiteral("ab"));

        Note note(QString{});
        note.type(QStringLiteral("ab"));
        note.key(Qt::Key_Home);
        note.type(QStringLiteral("c"));
        note.key(Qt::Key_End);
        note.type(QStringLiteral("d"));
        note.undo();
        QCOMPARE(note.stored, QStringLiteral("cab"));
        note.undo();
        QCOMPARE(note.stored, QStringLiteral("ab"));
    }

    // The caret stands after what assistive technology inserted, where the text shows that place;
    // undoing Delete leaves it before what came back, and redoing typing after what was typed.
    void theCaretStandsWhereTheEditLeavesIt() {
        Line crafted(carrying(QStringLiteral("a"), 50) + QStringLiteral("bcd"));
        crafted.field.home(false);
        editedAloud(crafted.field).replaceText(51, 53, QStringLiteral("xc"));
        QCOMPARE(crafted.stored, carrying(QStringLiteral("a"), 50) + QStringLiteral("xcd"));
        QCOMPARE(crafted.field.cursorPosition(), 34);

        Line deleted(QStringLiteral("abcd"));
        deleted.field.setCursorPosition(1);
        deleted.key(Qt::Key_Delete);
        deleted.key(Qt::Key_Delete);
        deleted.undo();
        QCOMPARE(deleted.stored, QStringLiteral("abcd"));
        QCOMPARE(deleted.field.cursorPosition(), 1);

        Line retyped(QStringLiteral("xaby"));
        retyped.field.setSelection(1, 2);
        retyped.type(QStringLiteral("b"));
        retyped.undo();
        retyped.redo();
        QCOMPARE(retyped.stored, QStringLiteral("xby"));
        QCOMPARE(retyped.field.cursorPosition(), 2);
    }

    // The field's menu undoes and redoes what the keys do, marks not shown included.
    void theMenuUndoesAndRedoes() {
        const QString name = carrying(QStringLiteral("a"), 50);
        Line crafted(name);
        crafted.field.selectAll();
        crafted.key(Qt::Key_Delete);
        const auto choose = [&crafted](int entry) {
            QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(4, 4),
                                    crafted.field.mapToGlobal(QPoint(4, 4)));
            QCoreApplication::sendEvent(&crafted.field, &asked);
            const std::unique_ptr<QMenu> menu(crafted.field.findChild<QMenu*>());
            QVERIFY(menu && menu->actions().at(entry)->isEnabled());
            menu->actions().at(entry)->trigger();
        };
        choose(0);
        QCOMPARE(crafted.stored, name);
        choose(1);
        QCOMPARE(crafted.stored, QString());

        // A mouse asks a note's viewport for the menu.
        Note note(QString{});
        note.type(QStringLiteral("typed"));
        QContextMenuEvent clicked(QContextMenuEvent::Mouse, QPoint(4, 4),
                                  note.field.viewport()->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(note.field.viewport(), &clicked);
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_U);
        QCOMPARE(note.stored, QString());
        QVERIFY(!QApplication::activePopupWidget());
    }

    // What the user selected is what the edit replaces, however alike the texts around it.
    void anEditReplacesWhatWasSelected() {
        const QString name = carrying(QStringLiteral("Z"), 40) + QStringLiteral("same");
        Line pasted(name);
        pasted.field.selectAll();
        pasted.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), name);
        pasted.field.selectAll();
        pasted.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pasted.stored, name);

        Line retyped(name);
        retyped.field.home(false);
        retyped.key(Qt::Key_Right, Qt::ShiftModifier);
        retyped.type(QStringLiteral("Z"));
        QCOMPARE(retyped.stored, QStringLiteral("Zsame"));

        // The document tells of the whole line after the paste as changed.
        const QString marked = carrying(QStringLiteral("b"), 40);
        Note lines(QStringLiteral("a\r\n") + marked + QStringLiteral("\r\nc"));
        lines.select(0, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        lines.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(lines.stored, QStringLiteral("x") + marked + QStringLiteral("\r\nc"));
    }

    // A screen reader reads and edits the whole text, as copying gives it.
    void assistiveTechnologyReadsAndEditsTheWholeText() {
        Note pairs(QStringLiteral("a\r\nb"));
        QCOMPARE(readAloud(pairs.field), pairs.stored);
        pairs.field.selectAll();
        pairs.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), pairs.stored);

        const QString name = carrying(QStringLiteral("a"), 50) + QStringLiteral("b");
        Line crafted(name);
        QAccessibleEditableTextInterface& edit =
            *QAccessible::queryAccessibleInterface(&crafted.field)->editableTextInterface();
        edit.replaceText(1, 51, QStringLiteral("-"));
        QCOMPARE(crafted.stored, QStringLiteral("a-b"));
        QCOMPARE(crafted.field.text(), QStringLiteral("a-b"));
        crafted.undo();
        QCOMPARE(crafted.stored, name);
    }
};

QTEST_MAIN(FieldTextTests)
#include "FieldTextTests.moc"
