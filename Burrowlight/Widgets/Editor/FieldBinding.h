#pragma once

#include "Burrowlight/Widgets/Editor/FieldText.h"

// How a field and its model's text are kept together, without how a line edit looks.
namespace burrowlight::fieldText {

void bindLine(QLineEdit& field, Write write);
void bindDocument(QPlainTextEdit& field, Write write);

} // namespace burrowlight::fieldText
