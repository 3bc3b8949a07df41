/*
 * Each report is turned into a finished image once, and painting only copies that image to the
 * canvas. SpecialUpdateDisplay takes the link's last report, has SelectionPicture lay it out and
 * draw it, stores the result in sdBuffer and asks for a repaint, which comes back through the
 * canvas to sdCanvas_Paint. The waiting label is also the state flag: nothing is painted until the
 * first update has hidden it.
 */
#include "widgets/action/ControlScreenSelectionInd.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/action/SelectionPicture.h"
#include "widgets/blocks/ControlBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Passes its paint and double-click events on to the indicator. The plain pointer holds because
// the canvas is a descendant of that widget and is destroyed with it.
class SelectionCanvas : public QWidget {
public:
    SelectionCanvas(ControlScreenSelectionInd *owner, QWidget *parent) : QWidget(parent), mOwner(owner)
    {
        setObjectName(QStringLiteral("sdCanvas"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        mOwner->sdCanvas_Paint(p);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        mOwner->sdCanvas_DoubleClick(pos.x(), pos.y());
    }

private:
    ControlScreenSelectionInd *mOwner;
};

} // namespace

ControlScreenSelectionInd::ControlScreenSelectionInd(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox =
        ValueWidgets::makeControlBox(this, QStringLiteral("Control Name"), QSize(kOwnWidth, kOwnHeight));

    mCanvas = new SelectionCanvas(this, mControlBox);
    // 320 x 201 joins the greatest width and the greatest height that sizeFor gives. A first video
    // of an unlisted ratio is drawn at this size.
    mCanvas->setGeometry(8, 22, 320, 201);

    // Wider than the widget and centred on it; the widget clips it.
    mLoading = new QLabel(this);
    mLoading->setObjectName(QStringLiteral("LoadingStatic"));
    mLoading->setGeometry(-19, 105, 374, 20);
    mLoading->setAlignment(Qt::AlignCenter);
    QFont loadingFont = mLoading->font();
    DesignFont::setSize(loadingFont, 14);
    loadingFont.setBold(true);
    mLoading->setFont(loadingFont);
    QPalette pal = mLoading->palette();
    pal.setColor(QPalette::WindowText, QColor(0x49, 0x49, 0x49));
    mLoading->setPalette(pal);
    PlainText::setLabel(mLoading, QStringLiteral("Loading…"));
}

void ControlScreenSelectionInd::Event_Open()
{
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit)
        return;
    if (const GLControlPtr record = control())
        mControlBox->setTitle(PlainText::caption(record->controlName));
    if (unit->myOculet())
        unit->myOculet()->setIndicator(this, this);
    // Only the wording changes; the first picture hides this label too.
    if (unit->variant().simulated)
        PlainText::setLabel(mLoading, QStringLiteral("Simulated Glintar"));
}

void ControlScreenSelectionInd::SpecialUpdateDisplay()
{
    // The box's own flag: on a page not shown isVisible() is false, and the report would be lost.
    if (mControlBox->isHidden())
        return;
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit || !unit->myOculet())
        return;
    // Must come before the repaint, since sdCanvas_Paint draws nothing while the label stands.
    if (!mLoading->isHidden())
        mLoading->hide();
    // The canvas's present size goes in as the fallback for a ratio without a size of its own.
    const SelectionPicture::Layout l =
        SelectionPicture::layout(unit->myOculet()->lastReport(), mCanvas->size());
    if (l.picture != mCanvas->size())
        mCanvas->resize(l.picture);
    // Without input the fields keep what the last video left in them.
    if (!l.noInput) {
        if (l.hasSelection) {
            selLeft = l.selLeft;
            selTop = l.selTop;
            selWidth = l.selWidth;
            selHeight = l.selHeight;
        } else {
            // One dimension is 0, so nothing can be scaled: the size is in video pixels here, and
            // the corner keeps its earlier values.
            selWidth = l.videoSelWidth;
            selHeight = l.videoSelHeight;
        }
        selText = l.selText;
        scrnText = l.scrnText;
    }
    // The screen's pixel ratio gives the image enough device pixels to stay sharp on a scaled
    // display.
    sdBuffer = SelectionPicture::draw(l, colorSelection, devicePixelRatioF());
    mCanvas->update();
}

void ControlScreenSelectionInd::sdCanvas_Paint(QPainter &p) const
{
    if (mControlBox->isHidden() || !mLoading->isHidden() || sdBuffer.isNull())
        return;
    p.drawImage(QPointF(0, 0), sdBuffer);
}

void ControlScreenSelectionInd::sdCanvas_DoubleClick(int, int) {}
