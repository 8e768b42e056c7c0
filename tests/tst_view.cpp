#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QTest>

class TestView : public QObject
{
    Q_OBJECT

private slots:
    void labelTakesImageSize();
};

void TestView::labelTakesImageSize()
{
    ViewerWidget view;
    QImage image(600, 800, QImage::Format_RGB888);
    image.fill(Qt::white);
    view.setImage(image);
    QCOMPARE(view.label->size(), QSize(600, 800));
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
