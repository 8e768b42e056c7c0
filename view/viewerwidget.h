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
    void clearSelection();
    bool hasSelection() const;

signals:
    // forwarded from the page label's selectionMade
    void textSelected(QRect rect, int first, int last);

private:
    SelectionLabel *label;

    friend class TestView;
};
