#include "server/core/scaleeditor.h"

namespace server {

void ScaleEditor::load(const MarkScale &scale)
{
    m_bounds = QList<int>{0} + scale.bounds;
    m_chosen = 0;
}

void ScaleEditor::choose(int position, int shownLower, int shownUpper)
{
    if (position < 0 || position >= count())
        return;
    // b0 is not stored anywhere: the lower bound of the first mark stays 0.
    if (m_chosen > 0)
        m_bounds[m_chosen] = shownLower;
    m_bounds[m_chosen + 1] = shownUpper;
    m_chosen = position;
}

void ScaleEditor::rebuild(int marks)
{
    m_bounds = QList<int>{0} + MarkScale::evenBounds(marks);
    m_chosen = 0;
}

MarkScale ScaleEditor::scale(bool strict) const
{
    return MarkScale{m_bounds.mid(1), strict};
}

} // namespace server
