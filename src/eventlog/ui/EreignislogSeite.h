#pragma once

#include "widgets/StringGridView.h"

class QWidget;

namespace qxr {

class Ereignisanzeige;

// Columns of StringGrid_Ereignis: the row numbers, error text, date and
// time on the left, the words right-aligned.
StringGridAufbau StringGrid_EreignisAufbau();

// The view of StringGrid_Ereignis on page "Ereignislog": the selected row
// goes to the core; a double click or Enter shows the decoded entry.
StringGridView* StringGrid_EreignisErstellen(Ereignisanzeige& anzeige, QWidget* parent = nullptr);

} // namespace qxr
