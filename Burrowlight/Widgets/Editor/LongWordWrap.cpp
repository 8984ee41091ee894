#include "Burrowlight/Widgets/Editor/LongWordWrap.h"

#include "Burrowlight/Widgets/Shell/LongWords.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace burrowlight {

namespace {

// Each line of the note keeps in its block's state whether it holds a long word: a change finds
// that again only for the lines it touched, not for all of a note that may be megabytes long.
enum BlockState { holdsNoLongWord = 0, holdsALongWord = 1 };

void findLongWordsIn(QTextDocument& document, int position, int added) {
    const QTextBlock last = document.findBlock(position + added);
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.next()) {
        block.setUserState(holdsLongWord(block.text()) ? holdsALongWord : holdsNoLongWord);
        if (block == last) {
            break;
        }
    }
}

bool anyBlockHoldsLongWord(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.userState() == holdsALongWord) {
            return true;
        }
    }
    return false;
}

} // namespace

void wrapAnywhereAroundLongWords(QPlainTextEdit& field) {
    const auto follow = [&field](int position, int /*removed*/, int added) {
        findLongWordsIn(*field.document(), position, added);
        field.setWordWrapMode(anyBlockHoldsLongWord(*field.document())
                                  ? QTextOption::WrapAnywhere
                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    };
    // Heard before the changed text is laid out, which then takes the new way of wrapping.
    QObject::connect(field.document(), &QTextDocument::contentsChange, &field, follow);
    follow(0, 0, field.document()->characterCount());
}

} // namespace burrowlight
