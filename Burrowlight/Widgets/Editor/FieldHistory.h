#pragma once

#include "Burrowlight/Widgets/Editor/ShownInField.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace burrowlight {

// What a bound field can undo and redo, in its stored text: a field that shows a character with a
// few of its marks could not bring back from what it shows the marks it never held. Edits group
// into steps as they do in the plain Qt field of the same kind: a line edit's as its keys follow
// one another where the caret stands, a document's by where they touch.
class FieldHistory {
  public:
    enum class Field { line, document };
    // A selection, or the caret where the two are one, in stored places.
    struct Selection {
        qsizetype anchor = 0;
        qsizetype caret = 0;
        bool isEmpty() const { return anchor == caret; }
        qsizetype start() const { return std::min(anchor, caret); }
        qsizetype end() const { return std::max(anchor, caret); }
    };
    // What a key did where nothing was selected, as the field shows it: in the stored text, marks
    // the field hides may stand between the caret and what changed. `overSelection`: a selection of
    // pieces' ends alone, which holds nothing stored, yet is one the edit replaced.
    enum class Keystroke { typed, backspace, forwardDelete, overSelection, other };
    // How an edit came about: the selection (or the caret) it replaced, in the text before it (for
    // assistive technology, the places it named); whether the user moved the caret or the selection
    // since the edit before; whether it stands alone, joining no step and joined by none (made by
    // assistive technology, or in a way the field did not tell); whether it was a paste, a step of
    // its own in a line edit, and in a document one that the typing after it may join; `breaks`:
    // what the field inserted holds a line break (what it replaced may, unchanged).
    struct Made {
        Selection before;
        bool afterMove = false;
        bool alone = false;
        bool pasted = false;
        bool breaks = false;
        Keystroke keystroke = Keystroke::other;
        bool replacedSelection() const { return !before.isEmpty() || keystroke == Keystroke::overSelection; }
    };

    explicit FieldHistory(Field field) : field_(field) {}

    // `applied` changed the stored text into `stored`.
    void record(const AppliedEdit& applied, const QString& stored, const Made& made);
    void clear();

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }

    // The edit that takes a step back or does it again, and the selection (or caret) then.
    struct Move {
        TextEdit edit;
        Selection selection;
    };
    std::optional<Move> undo();
    std::optional<Move> redo();

  private:
    // A selection change that inserted nothing takes what follows, of any kind that joins.
    enum class Kind { insert, backspace, forwardDelete, selection, other };
    struct Step {
        qsizetype start = 0;
        QString removed;
        QString inserted;
        Kind first = Kind::other;
        Kind last = Kind::other;
        Selection before;
        // It began anew, not only as another kind of edit than the one before.
        bool fresh = true;
        // The count of insertions as it last gained text.
        int insertion = 0;
    };

    static Step spanning(const AppliedEdit& applied, const QString& stored, const Selection& before);
    Kind kindOf(const Step& change, const Made& made) const;
    bool joins(const Step& top, const Step& change, const Made& made) const;
    static Step reaching(const Step& top, Step change, const QString& stored);
    void join(Step& top, const Step& change);
    std::optional<Move> moveLast(std::vector<Step>& from, std::vector<Step>& to, bool back);

    Field field_;
    std::vector<Step> done_;
    std::vector<Step> undone_;
    // Whether the step on top may be joined (line edits).
    bool joinable_ = false;
    // The edit after one that changed nothing stored joins no step.
    bool apart_ = false;
    // How many edits inserted text: a document joins typing only to the text it last inserted.
    int insertions_ = 0;
};

} // namespace burrowlight
