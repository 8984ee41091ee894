#pragma once

#include "Burrowlight/Widgets/Editor/ShownInField.h"

class QWidget;

// What assistive technology finds in a bound field: its whole text, offsets, caret and selection
// the text's, however few of a character's marks the field shows and however it holds line breaks;
// edits made there go into it as typing would, and what changes is told in the whole text's terms.
namespace burrowlight::fieldAccessibility {

// The field is read anew, as a bound field.
void follow(QWidget& field);
// What the whole text lost (`removed`) and gained (`edit.text`) at `edit.start`, the caret then.
void textChanged(QWidget& field, const TextEdit& edit, const QString& removed, qsizetype caret);

} // namespace burrowlight::fieldAccessibility
