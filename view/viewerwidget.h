#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QScrollArea>

class SelectionLabel;

// The scroll area that shows one document's page in its tab.
class ViewerWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit ViewerWidget(QWidget *parent = nullptr);
    ~ViewerWidget() override;

    void setImage(const QImage &image);
    void setCharRects(const QList<QRectF> &rects);
    // rects and current are in page points; they are scaled by zoom to the label's pixels.
    void setSearchHighlights(const QList<QRectF> &rects, const QRectF &current, double zoom);
    void clearSearchHighlights();
    // Takes away a note's highlight (rect in page points), but not the search hits painted since.
    void clearHighlight(const QRectF &rect, double zoom);
    void clearSelection();
    bool hasSelection() const;
    // a drag still under way, its button held
    bool isSelecting() const;
    void endSelectionDrag();
    // The render path names the page it shows: a page other than the one shown before starts at its
    // top, while the same page shown again (a zoom, the inversion, a tab switched back to) keeps its place.
    void setPageNumber(int page);

signals:
    // forwarded from the page label's selectionMade
    void textSelected(QRect rect, int first, int last);
    // the window reached a screen of another pixel ratio than the page shown was drawn for
    void pixelRatioChanged();

protected:
    bool event(QEvent *event) override;

private:
    SelectionLabel *label;
    // -1 until the first page is shown
    int pageNumber;

    friend class TestView;
};
