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
    void clearSelection();
    bool hasSelection() const;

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
