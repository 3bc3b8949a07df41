#include "framewick/OutputControlWindowPC.h"

#include "GlintarVersion.h"
#include "core/PrefManager.h"
#include "core/ScreenInfo.h"
#include "core/gui/PrefManagerWindows.h"
#include "framewick/App.h"
#include "framewick/BevelButton.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickIPC.h"
#include "framewick/LampIndicator.h"
#include "framewick/OuterWindowPlacement.h"
#include "framewick/TimerEngine.h"
#include "platform/overlay/AppCursor.h"
#include "platform/overlay/QtWindowExtents.h"
#include "platform/window/FrameHints.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>

namespace fw {

namespace {
constexpr int kWidth = 724;
constexpr int kHeight = 62;
constexpr int kHoldMs = 1000;
const QColor kLit(0x00, 0x99, 0x00);
const QColor kUnlit(0xE5, 0xE5, 0xE5);

// The design's pixels on a desktop of 96 DPI.
constexpr qreal kDesignDpi = 96.0;
} // namespace

OutputControlWindowPC::OutputControlWindowPC(App &app) : OutputControlWindow(nullptr), mApp(app)
{
    // Framewick keeps Qt's own scaling off (its frame is drawn in screen pixels), so the desktop's
    // scale reaches this window only as its DPI: the style's indicators grow with it, and the design
    // grows with them.
    const qreal dpi = screen() ? screen()->logicalDotsPerInchY() : kDesignDpi;
    mScale = dpi > 0 ? dpi / kDesignDpi : 1.0;
    Layout();
    CreateControls();
    Event_Open();
    mOpened = true;
    // Every way the program ends (the quit frame, the lost link, a gone screen, this window
    // closed) goes through the event loop's end: the place is saved there too.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            savePosition();
    });
}

OutputControlWindowPC::~OutputControlWindowPC() = default;

void OutputControlWindowPC::Layout()
{
    setWindowTitle(QStringLiteral("Framewick"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    const QSize size(px(kWidth), px(kHeight));
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    // No maximise and no full-screen mode: the fixed size takes the first away, the window's
    // type the second.
    FrameHints::withoutFullScreen(this);
}

void OutputControlWindowPC::CreateControls()
{
    // In the design's order of creation; every position is in the window's content area, also for
    // the radio buttons drawn inside the group box (they are the window's children, grouped by a
    // QButtonGroup, and created after the box so that they lie above it).
    mAspectGroup = new QGroupBox(this);
    mAspectGroup->setGeometry(px(QRect(105, 18, 178, 30)));
    mAspectGroup->setFont(sized(11));
    auto *exclusive = new QButtonGroup(this);
    const std::array<QRect, 3> aspectRects = {QRect(113, 24, 43, 18), QRect(162, 24, 64, 18),
                                              QRect(228, 24, 48, 18)};
    const std::array<QString, 3> aspectCaptions = {QStringLiteral("4:3"), QStringLiteral("Manual"),
                                                   QStringLiteral("16:9")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(aspectCaptions[i], this);
        button->setGeometry(px(aspectRects[i]));
        button->setFont(sized(11));
        exclusive->addButton(button, i);
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                AspectButton_Action(i);
        });
        mAspectButtons[i] = button;
    }

    mFullScreenButton = new QPushButton(QStringLiteral("Full Screen"), this);
    mFullScreenButton->setGeometry(px(QRect(631, 6, 78, 18)));
    mFullScreenButton->setFont(sized(11));
    mFullScreenButton->setAutoDefault(false);
    connect(mFullScreenButton, &QPushButton::clicked, this, &OutputControlWindowPC::FullScreenButton_Action);

    auto makePreset = [this](int i, int left) {
        auto *button = new BevelButton(i, QString::number(i + 1), this);
        button->setGeometry(px(QRect(left, 18, 33, 30)));
        button->setFont(sized(12, true));
        connect(button, &BevelButton::mouseDown, this,
                [this](BevelButton *b, int, int) { PresetButton_MouseDown(b->index()); });
        connect(button, &BevelButton::mouseUp, this,
                [this](BevelButton *b, int, int) { PresetButton_MouseUp(b->index()); });
        mPresetButtons[i] = button;
    };
    auto makeLamp = [this](int i, int left) {
        auto *lamp = new LampIndicator(i, this);
        lamp->setGeometry(px(QRect(left, 52, 25, 6)));
        mPresetIndicators[i] = lamp;
    };
    auto makeLabel = [this](const QString &text, const QRect &rect, int points, bool bold,
                            Qt::Alignment align) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setGeometry(px(rect));
        label->setFont(sized(points, bold));
        label->setAlignment(align | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    };

    const std::array<int, 8> presetLefts = {296, 337, 379, 420, 462, 503, 544, 586};
    for (int i = 0; i < 5; ++i)
        makePreset(i, presetLefts[i]);
    mStaticText1 =
        makeLabel(QStringLiteral("Memory Registers"), QRect(296, -2, 132, 20), 11, true, Qt::AlignLeft);
    mStaticText2 =
        makeLabel(QStringLiteral("Aspect Ratio"), QRect(105, -2, 100, 20), 11, true, Qt::AlignLeft);
    for (int i = 0; i < 5; ++i)
        makeLamp(i, presetLefts[i] + 4);

    mLockControl = new QCheckBox(QStringLiteral("Ignore Clicks"), this);
    mLockControl->setGeometry(px(QRect(7, 24, 90, 18)));
    mLockControl->setFont(sized(11));
    connect(mLockControl, &QCheckBox::toggled, this, [this](bool) { LockControl_Action(); });

    mBvLabel = makeLabel(QStringLiteral("build version"), QRect(7, 45, 100, 20), 9, false, Qt::AlignLeft);
    QPalette grey = mBvLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x77, 0x77, 0x77));
    mBvLabel->setPalette(grey);

    for (int i = 5; i < 8; ++i)
        makePreset(i, presetLefts[i]);
    for (int i = 5; i < 8; ++i)
        makeLamp(i, presetLefts[i] + 4);

    mOptionsButton = new QPushButton(QStringLiteral("Options"), this);
    mOptionsButton->setGeometry(px(QRect(631, 32, 78, 18)));
    mOptionsButton->setFont(sized(11));
    mOptionsButton->setAutoDefault(false);
    connect(mOptionsButton, &QPushButton::clicked, this, &OutputControlWindowPC::OptionsButton_Action);

    // Design values: period 1000 ms, mode off, enabled.
    mRegSetTimer =
        std::make_unique<ModeTimer>(mApp.environment().makeTimer(), [this] { RegSetTimer_Action(); });
    mRegSetTimer->setPeriod(kHoldMs);
    mRegSetTimer->setRunMode(0);
    mRegSetTimer->setEnabled(true);

    mStaticText3 =
        makeLabel(QStringLiteral("Hold to Set"), QRect(487, -2, 132, 20), 11, false, Qt::AlignRight);

    setTabOrder(mAspectButtons[0], mAspectButtons[1]);
    setTabOrder(mAspectButtons[1], mAspectButtons[2]);
    setTabOrder(mAspectButtons[2], mFullScreenButton);
    setTabOrder(mFullScreenButton, mLockControl);
    setTabOrder(mLockControl, mOptionsButton);

    for (int i = 0; i < 3; ++i)
        AspectButton_Open(i);
}

int OutputControlWindowPC::px(int designPixels) const
{
    return qRound(designPixels * mScale);
}

QRect OutputControlWindowPC::px(const QRect &design) const
{
    // Edges scaled, not the size: neighbours that touch in the design touch on every desktop.
    const int left = px(design.left()), top = px(design.top());
    return {left, top, px(design.left() + design.width()) - left, px(design.top() + design.height()) - top};
}

QFont OutputControlWindowPC::sized(int designPixels, bool bold) const
{
    // In points, which the desktop's DPI scales as it scales the design's pixels.
    QFont f = font();
    f.setPointSizeF(designPixels * 72.0 / kDesignDpi);
    f.setBold(bold);
    return f;
}

void OutputControlWindowPC::AspectButton_Open(int index)
{
    mAspectButtons.at(index)->move(mAspectButtons.at(index)->pos() + QPoint(0, px(6)));
}

void OutputControlWindowPC::Event_Open()
{
    mBvLabel->setText(QStringLiteral("v") + QString::number(GlintarVersion::kBuild));

    QtWindowExtents extents(this);
    OuterWindowPlacement placement(extents);
    const QList<ScreenInfo> screens = mApp.PlatformScreens();
    if (!PrefManager::GetWindowPosition(placement, true, QString(), screens) && !screens.isEmpty()) {
        // No saved place: the content's bottom-right corner 100 pixels in from screen 0's.
        const QRect s = screens.first().bounds;
        const int top = s.top() + s.height() - (height() + 100);
        const int left = s.left() + s.width() - (width() + 100);
        setGeometry(left, top, width(), height());
    }
    // The window manager adds the frame only once the window is mapped; until then the outer
    // rectangle is the content's, and a place restored or saved by it would open the window one
    // title bar lower on every start. So the restore is repeated, and saving begins, once the
    // window is framed.
    PrefManager::WhenFramed(this, [this] { windowFramed(); });
    mRegSetTimer->setEnabled(false);
    UpdateControls();
    mAspectGroup->setGeometry(mAspectGroup->x(), mAspectGroup->y() - px(6), mAspectGroup->width(),
                              mAspectGroup->height() + px(6));
    clearKeyboardFocus();
}

void OutputControlWindowPC::UpdateControls()
{
    // Program changes are not the user's: they must not send the selection or re-apply the lock.
    if (PrefManager::GetPref(QStringLiteral("selectFrameLock"))
            .compare(QStringLiteral("locked"), Qt::CaseInsensitive) == 0) {
        const QSignalBlocker block(mLockControl);
        mLockControl->setChecked(true);
    }
    const qint64 aspect = mApp.selection().aspect;
    if (aspect >= 0 && aspect <= 2 && !mAspectButtons[aspect]->isChecked()) {
        const QSignalBlocker block(mAspectButtons[aspect]);
        mAspectButtons[aspect]->setChecked(true);
    }
    if (mApp.activeRegister && mApp.activeRegister->size() >= 2) {
        const auto bits = static_cast<quint8>(mApp.activeRegister->at(1));
        for (int i = 0; i < 8; ++i)
            mPresetIndicators[i]->setFillColor((bits >> i) & 1 ? kLit : kUnlit);
    }
}

void OutputControlWindowPC::AspectButton_Action(int index)
{
    SelectionReport selection = mApp.selection();
    selection.aspect = index;
    mApp.setSelection(selection);
    mApp.ipc().SendSelection(selection);
    clearKeyboardFocus();
}

void OutputControlWindowPC::FullScreenButton_Action()
{
    mApp.ipc().SendFullScreen();
}

void OutputControlWindowPC::OptionsButton_Action()
{
    mApp.ipc().SendAppShowPrefsWindow();
}

void OutputControlWindowPC::PresetButton_MouseDown(int index)
{
    mRegSetTimer->setPeriod(kHoldMs);
    mRegSetTimer->setRunMode(1);
    mRegSetTimer->setEnabled(true);
    mPresetButtons.at(index)->setValue(true);
}

void OutputControlWindowPC::RegSetTimer_Action()
{
    for (int i = 0; i < 8; ++i) {
        if (mPresetButtons[i]->Value())
            mApp.ipc().SendRegisterSet(i + 1);
    }
    mRegSetTimer->setRunMode(0);
}

void OutputControlWindowPC::PresetButton_MouseUp(int index)
{
    mRegSetTimer->setEnabled(false);
    if (mRegSetTimer->RunMode() == 1) {
        // A short press: recall. The frame stays hidden until the unit's reports have settled.
        if (mApp.myFramewick)
            mApp.myFramewick->Hide();
        mApp.ipc().msgRepeatCount = 0;
        mApp.ipc().listenStatus = 1;
        mApp.ipc().SendRegisterRecall(index + 1);
    }
    mRegSetTimer->setRunMode(0);
    mPresetButtons.at(index)->setValue(false);
}

void OutputControlWindowPC::LockControl_Action()
{
    if (!mApp.myFramewick)
        return; // a frame made later reads the preference itself
    if (mLockControl->isChecked()) {
        PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("locked"));
        mApp.myFramewick->setIgnoreMouseClicks(true);
        mApp.myFramewick->setAlpha(0.3);
        mApp.myFramewick->Refresh();
        return;
    }
    // An overlay never takes clicks again once it ignored them: make a new one. The preference
    // goes first because the new frame's Init reads it.
    mApp.DropMyFramewick();
    PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("unlocked"));
    mApp.InitMyFramewick();
    mApp.myFramewick->DrawFrame();
    mApp.myFramewick->UpdateShow();
}

void OutputControlWindowPC::clearKeyboardFocus()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void OutputControlWindowPC::windowFramed()
{
    mFramed = true;
    QtWindowExtents extents(this);
    OuterWindowPlacement placement(extents);
    PrefManager::GetWindowPosition(placement, true, QString(), mApp.PlatformScreens());
    savePosition();
}

void OutputControlWindowPC::savePosition()
{
    // Also while a frame that came late is yet to get the saved place back.
    if (!mFramed || !PrefManager::IsFramed(this))
        return;
    QtWindowExtents extents(this);
    OuterWindowPlacement placement(extents);
    PrefManager::SetWindowPosition(placement, true, QString(), mApp.PlatformScreens());
}

void OutputControlWindowPC::Event_Activate()
{
    clearKeyboardFocus();
}

void OutputControlWindowPC::Event_MouseEnter()
{
    AppCursor::set(Qt::ArrowCursor);
}

void OutputControlWindowPC::Event_Moved()
{
    savePosition();
}

void OutputControlWindowPC::Event_Resized()
{
    if (width() != maximumWidth())
        resize(maximumWidth(), height());
    if (height() != maximumHeight())
        resize(width(), maximumHeight());
}

bool OutputControlWindowPC::Event_CancelClose(bool)
{
    savePosition();
    return false;
}

void OutputControlWindowPC::Event_Close()
{
    mApp.Quit();
}

void OutputControlWindowPC::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
    OutputControlWindow::changeEvent(event);
}

void OutputControlWindowPC::enterEvent(QEnterEvent *event)
{
    Event_MouseEnter();
    OutputControlWindow::enterEvent(event);
}

void OutputControlWindowPC::moveEvent(QMoveEvent *event)
{
    OutputControlWindow::moveEvent(event);
    if (mOpened)
        Event_Moved();
}

void OutputControlWindowPC::resizeEvent(QResizeEvent *event)
{
    OutputControlWindow::resizeEvent(event);
    Event_Resized();
}

void OutputControlWindowPC::closeEvent(QCloseEvent *event)
{
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

} // namespace fw
