// Editing the mark scale on the "Оценка" page: the bounds being edited, the mark chosen, and the
// rebuild of evenly spread bounds. Kept apart from the widgets so its rules are plain to test.
#pragma once

#include "shared/markscale.h"

namespace server {

class ScaleEditor
{
public:
    void load(const MarkScale &scale);

    int count() const { return int(m_bounds.size()) - 1; }
    int chosen() const { return m_chosen; }
    // b(i) and b(i+1) of mark position i (0-based), b0 being 0.
    int lower(int position) const { return m_bounds.value(position); }
    int upper(int position) const { return m_bounds.value(position + 1); }

    // Choosing another mark first keeps the fields' values for the mark chosen before, then moves on.
    void choose(int position, int shownLower, int shownUpper);
    // "Принять": evenly spread bounds for `marks` marks; the first mark is chosen.
    void rebuild(int marks);

    // The scale as it stands: the mark count is the number of marks listed.
    MarkScale scale(bool strict) const;

private:
    QList<int> m_bounds{0}; // b0 .. bN
    int m_chosen = 0;
};

} // namespace server
