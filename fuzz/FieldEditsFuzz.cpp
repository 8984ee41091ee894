// Edits in a bound line edit or note, as users and assistive technology make them, and undoing and
// redoing them. After each: the field shows what a field given the stored text afresh would show,
// the model holds the stored text, a plain text is stored as a plain copy edited alike holds it, and
// undoing and redoing bring back exactly what was stored.

#include "Burrowlight/Widgets/Editor/FieldBinding.h"
#include "Burrowlight/Widgets/Editor/ShownInField.h"
#include "FuzzInput.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <cstdint>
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

// What a user types in a plain text, where the field shows what is stored; and what a crafted one
// holds besides.
const std::array<QString, 6> plainPieces{QStringLiteral("a"),    QStringLiteral("b"),
                                         QStringLiteral(" "),    QStringLiteral("\u00a0"),
                                         QStringLiteral("word"), QStringLiteral("\t")};
QString craftedPiece(Input& input) {
    switch (input.next() % 10) {
    case 0:
        return QString(30 + input.below(60), QChar(0x0301));
    case 1:
        return QString::fromUcs4(U"\U000101FD").repeated(1 + input.below(30));
    case 2:
        return QStringLiteral("\r\n");
    case 3:
        return QStringLiteral("\r");
    case 4:
        return QStringLiteral("\u200D\U0001F600");
    case 5:
        return QStringLiteral("\u2028");
    case 6:
        return QStringLiteral("\uFDD0");
    case 7:
        return QStringLiteral("\U0001F1E6\U0001F1E8");
    default:
        return plainPieces[input.next() % plainPieces.size()];
    }
}

struct Run {
    Run(bool isCrafted, bool isDocument) : crafted(isCrafted), document(isDocument) {}

    bool crafted;
    bool document;
    QLineEdit line;
    fieldText::PlainTextField note;
    QString written;
    // The text a plain run stores, edited alike.
    QString plain;
    // What was stored before each step still to undo, and after each step undone.
    std::vector<QString> before;
    std::vector<QString> undone;

    QWidget& field() { return document ? static_cast<QWidget&>(note) : line; }
    const QString& stored() { return fieldText::wholeText(field()); }
    QString inField() { return document ? note.document()->toRawText() : line.text(); }
    qsizetype length() { return inField().size(); }

    QString piece(Input& input) {
        return crafted ? craftedPiece(input) : plainPieces[input.next() % plainPieces.size()];
    }

    void select(qsizetype anchor, qsizetype position) {
        if (document) {
            QTextCursor cursor = note.textCursor();
            cursor.setPosition(int(anchor));
            cursor.setPosition(int(position), QTextCursor::KeepAnchor);
            note.setTextCursor(cursor);
        } else {
            line.setSelection(int(anchor), int(position - anchor));
        }
    }
    std::pair<qsizetype, qsizetype> selection() {
        if (document) {
            return {note.textCursor().selectionStart(), note.textCursor().selectionEnd()};
        }
        const qsizetype caret = line.cursorPosition();
        return line.hasSelectedText()
                   ? std::pair{qsizetype(line.selectionStart()), qsizetype(line.selectionEnd())}
                   : std::pair{caret, caret};
    }

    // A plain text shows as it is stored, a typed break in a note as a line feed.
    void expect(qsizetype start, qsizetype end, const QString& text) {
        QString stored = text;
        if (document) {
            stored.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
        }
        plain.replace(start, end - start, stored);
    }

    void step(Input& input) {
        const QString was = stored();
        switch (input.next() % 8) {
        case 0: {
            const QString text = piece(input);
            const auto [start, end] = selection();
            document ? note.insertPlainText(text) : line.insert(text);
            expect(start, end, text);
            break;
        }
        case 1: {
            const qsizetype anchor = input.below(length() + 1);
            select(anchor, input.below(length() + 1));
            return;
        }
        case 2: {
            const auto [start, end] = selection();
            const bool back = input.next() % 2;
            QTest::keyClick(&field(), back ? Qt::Key_Backspace : Qt::Key_Delete);
            if (start != end) {
                expect(start, end, {});
            } else if (back ? start > 0 : end < plain.size()) {
                expect(back ? start - 1 : start, back ? start : start + 1, {});
            }
            break;
        }
        case 3: {
            const auto [start, end] = selection();
            QTest::keyClick(&field(), Qt::Key_Return, input.next() % 2 ? Qt::ShiftModifier : Qt::NoModifier);
            if (document) {
                expect(start, end, QStringLiteral("\n"));
            }
            break;
        }
        case 4:
            QTest::keyClick(&field(), Qt::Key_Z, Qt::ControlModifier);
            undo(was);
            return;
        case 5:
            QTest::keyClick(&field(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            redo(was);
            return;
        case 6: {
            const qsizetype start = input.below(stored().size() + 1);
            const qsizetype end = start + input.below(stored().size() - start + 1);
            const QString text = piece(input);
            QAccessible::queryAccessibleInterface(&field())->editableTextInterface()->replaceText(
                int(start), int(end), text);
            plain.replace(start, end - start, text);
            break;
        }
        default: {
            // The model's own value, unchanged, keeps what can be undone.
            const QString text = piece(input).repeated(1 + input.below(4));
            document ? fieldText::show(note, text) : fieldText::show(line, text);
            if (text != was) {
                written = text;
                plain = text;
                before.clear();
                undone.clear();
            }
            return;
        }
        }
        if (stored() != was) {
            before.push_back(was);
            undone.clear();
        }
    }

    // Undoing goes back to what was stored before some step still to undo; typing that joined the
    // step before it goes back with it.
    void undo(const QString& was) {
        if (stored() == was) {
            fuzzing::require(before.empty());
            return;
        }
        while (!before.empty() && before.back() != stored()) {
            before.pop_back();
        }
        fuzzing::require(!before.empty());
        before.pop_back();
        undone.push_back(was);
        plain = stored();
    }
    void redo(const QString& was) {
        if (undone.empty()) {
            fuzzing::require(stored() == was);
            return;
        }
        fuzzing::require(stored() == undone.back());
        undone.pop_back();
        before.push_back(was);
        plain = stored();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    application();
    Input input(data, size);
    const uint8_t kind = input.next();
    Run run((kind & 1) != 0, (kind & 2) != 0);
    const auto write = [&run](const QString& text) { run.written = text; };
    run.document ? fieldText::bindDocument(run.note, write) : fieldText::bindLine(run.line, write);
    run.line.setMaxLength(std::numeric_limits<int>::max());
    run.field().setFocus();
    const FieldBreaks breaks = run.document ? FieldBreaks::asParagraphs : FieldBreaks::asStored;
    while (!input.empty()) {
        run.step(input);
        fuzzing::require(run.inField() == ShownInField(run.stored(), breaks).shown());
        fuzzing::require(run.written == run.stored());
        fuzzing::require(run.crafted || run.stored() == run.plain);
    }
    return 0;
}
