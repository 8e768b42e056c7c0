#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QRectF>

// The page image, with the search hits, the current hit and the text selection painted over it.
class SelectionLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SelectionLabel(QWidget *parent = nullptr);
    ~SelectionLabel() override;

    void setCharRects(const QList<QRectF> &rects);
    // Rectangles already in zoomed pixels; a null current rectangle means no current hit.
    void setSearchHighlights(const QList<QRectF> &rects, const QRectF &current);
    void clearSearchHighlights();
    // Clears the highlights only when they are `rect` alone, as a note's click paints them.
    void clearHighlight(const QRectF &rect);
    void clearSelection();
    bool hasSelection() const;
    // true from a plain press until its release: the run shown is not yet a finished selection
    bool isSelecting() const;
    // Ends a drag whose release went elsewhere (a dialog opened under the held button): the run shown becomes
    // the selection, as a release would make it.
    void endSelectionDrag();

signals:
    // first and last are the ascending indices into the character boxes, -1 when nothing is selected
    void selectionMade(QRect selectionRect, int first, int last);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int charIndexAt(const QPoint &pos, double maxDistance) const;
    // The ascending ends of the run between the two indices, the last taking the further letters of a
    // ligature glyph that it ends on; false when either index is -1.
    bool selectedRange(int *first, int *last) const;
    void updateSelection();

    bool selecting;
    QList<QRectF> charRects;
    QList<QRectF> selectedRects;
    QList<QRectF> highlightRects;
    QRectF currentHighlight;
    int selectionStart;
    int selectionEnd;

    friend class TestView;
};
