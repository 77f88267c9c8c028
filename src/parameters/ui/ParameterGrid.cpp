/*
 * Sets up the column layout of the parameter grid and a named view over cells that the caller
 * owns. The layout is a function of its own so that a second grid can take the same columns
 * without the view.
 */
#include "parameters/ui/ParameterGrid.h"

#include "parameters/Parametersatz.h"

namespace qxr {

StringGridAufbau StringGrid_ParAufbau()
{
    constexpr Qt::Alignment links = Qt::AlignLeft;
    constexpr Qt::Alignment rechts = Qt::AlignRight;
    StringGridAufbau a;
    a.zeilenNummern = true;
    a.spalten = {
        {32, rechts, false, false},         // fixed column: row numbers
        {20, Qt::AlignHCenter, true, true}, // mark
        {160, links, false, true},          // Bezeichnung
        {90, rechts, false, true},          // Wert
        {65, links, false, true},           // Einheit
        {80, rechts, false, true},          // Minimal
        {80, rechts, false, true},          // Maximal
        {80, rechts, false, true},          // Default
        {80, rechts, false, true},          // Attribut
        {90, rechts, false, true},          // Wert_M1
        {90, rechts, false, true},          // Wert_M2
        {90, rechts, false, true},          // Wert_M3
    };
    // The entries above belong to the columns by position. A new kSpalten stops the build here, as
    // a reminder to bring a.spalten in step with it.
    static_assert(par::kSpalten == 12);
    return a;
}

StringGridView* StringGrid_ParErstellen(StringGrid& grid, QWidget* parent)
{
    // The view works on grid itself, so the cells have to outlive it.
    auto* view = new StringGridView(grid, StringGrid_ParAufbau(), parent);
    view->setObjectName(QStringLiteral("StringGrid_Par"));
    view->setAccessibleDescription(QStringLiteral("StringGrid_Par"));
    return view;
}

} // namespace qxr
