#include "selectionlabel.h"

#include <QMouseEvent>

int SelectionLabel::charIndexAt(const QPoint &pos, double maxDistance) const
{
    Q_UNUSED(pos);
    Q_UNUSED(maxDistance);
    return -1;
}

void SelectionLabel::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
}

void SelectionLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
}

void SelectionLabel::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
}

void SelectionLabel::updateSelection()
{
    update();
}

void SelectionLabel::clearSelection()
{
    selectedRects.clear();
    selectionStart = -1;
    selectionEnd = -1;
    update();
}

bool SelectionLabel::hasSelection() const
{
    return !selectedRects.isEmpty();
}
