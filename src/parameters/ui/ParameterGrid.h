#pragma once

#include "widgets/StringGridView.h"

class QWidget;

namespace qxr {

// Columns of the parameter grid: widths, alignments, the mark column as a
// check box. Also right for StringGrid_PSel, which looks the same.
StringGridAufbau StringGrid_ParAufbau();

// The view of StringGrid_Par over the core's parameter cells.
StringGridView* StringGrid_ParErstellen(StringGrid& grid, QWidget* parent = nullptr);

} // namespace qxr
