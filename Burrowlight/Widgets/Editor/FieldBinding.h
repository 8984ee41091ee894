#pragma once

#include "Burrowlight/Widgets/Editor/FieldText.h"
#include "Burrowlight/Widgets/Editor/ShownInField.h"

// How a field and its model's text are kept together, without how a line edit looks.
namespace burrowlight::fieldText {

void bindLine(QLineEdit& field, Write write);
// `longestLine`: the most shown code units a line of the document shows unbroken.
void bindDocument(QPlainTextEdit& field, Write write, qsizetype longestLine = longestShownLine);

} // namespace burrowlight::fieldText
