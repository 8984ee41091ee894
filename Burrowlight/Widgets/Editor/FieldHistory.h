#pragma once

#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include <QString>
#include <optional>
#include <vector>

namespace burrowlight {

// What a bound field can undo and redo, in its stored text: a field that shows a character with a
// few of its marks could not bring back from what it shows the marks it never held. Keys typed one
// after another, and Backspace or Delete pressed one after another, are one step each, as in any
// Qt field.
class FieldHistory {
  public:
    // The stored text lost `removed` and gained `inserted` at `start`.
    void record(qsizetype start, const QString& removed, const QString& inserted);
    // The next step will not join the last one.
    void separate() { joins_ = false; }
    void clear();

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }

    // The edit that takes a step back or does it again, and where the caret goes then.
    struct Move {
        TextEdit edit;
        qsizetype caret;
    };
    std::optional<Move> undo();
    std::optional<Move> redo();

  private:
    struct Step {
        qsizetype start;
        QString removed;
        QString inserted;
    };
    bool joinsLast(qsizetype start, const QString& removed, const QString& inserted);
    std::optional<Move> moveLast(std::vector<Step>& from, std::vector<Step>& to, bool back);

    std::vector<Step> done_;
    std::vector<Step> undone_;
    bool joins_ = false;
};

} // namespace burrowlight
