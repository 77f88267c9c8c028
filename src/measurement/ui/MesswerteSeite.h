#pragma once

#include "widgets/StringGridView.h"

class QWidget;

namespace qxr {

class Messwertanzeige;

// Columns of StringGrid_Mess: the row numbers, then one read-only column
// per word, titles and values right-aligned.
StringGridAufbau StringGrid_MessAufbau();

// The view of StringGrid_Mess on page "Messwerte": the selected row goes
// to the core, a double click shows the decoded record, and a row the
// program selects is brought into view.
StringGridView* StringGrid_MessErstellen(Messwertanzeige& anzeige, QWidget* parent = nullptr);

} // namespace qxr
