#include "framewick/OutputControlWindowPC.h"

#include "GlintarVersion.h"
#include "core/PrefManager.h"
#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/BevelButton.h"
#include "framewick/Framewick.h"
#include "framewick/FramewickIPC.h"
#include "framewick/LampIndicator.h"
#include "framewick/OuterWindowPlacement.h"
#include "framewick/TimerEngine.h"
#include "platform/overlay/AppCursor.h"
#include "platform/overlay/QtWindowExtents.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
constexpr int kWidth = 724;
constexpr int kHeight = 62;
constexpr int kHoldMs = 1000;
const QColor kLit(0x00, 0x99, 0x00);
const QColor kUnlit(0xE5, 0xE5, 0xE5);

// The design's font sizes are in the platform's default unit, one pixel per unit: pixel sizes
// keep the texts inside the design's boxes whatever the screen's DPI.
QFont sized(const QWidget *w, int size, bool bold = false)
{
    QFont f = w->font();
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}
} // namespace

OutputControlWindowPC::OutputControlWindowPC(App &app) : OutputControlWindow(nullptr), m_app(app)
{
    Layout();
    CreateControls();
    Event_Open();
    m_opened = true;
}

OutputControlWindowPC::~OutputControlWindowPC() = default;

void OutputControlWindowPC::Layout()
{
    setWindowTitle(QStringLiteral("Framewick"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
}

void OutputControlWindowPC::CreateControls()
{
    // In the design's order of creation; every position is in the window's content area, also for
    // the radio buttons drawn inside the group box (they are the window's children, grouped by a
    // QButtonGroup, and created after the box so that they lie above it).
    m_aspectGroup = new QGroupBox(this);
    m_aspectGroup->setGeometry(105, 18, 178, 30);
    m_aspectGroup->setFont(sized(this, 11));
    auto *exclusive = new QButtonGroup(this);
    const std::array<QRect, 3> aspectRects = {QRect(113, 24, 43, 18), QRect(162, 24, 64, 18),
                                              QRect(228, 24, 48, 18)};
    const std::array<QString, 3> aspectCaptions = {QStringLiteral("4:3"), QStringLiteral("Manual"),
                                                   QStringLiteral("16:9")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(aspectCaptions[i], this);
        button->setGeometry(aspectRects[i]);
        button->setFont(sized(this, 11));
        exclusive->addButton(button, i);
        connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                AspectButton_Action(i);
        });
        m_aspectButtons[i] = button;
    }

    m_fullScreenButton = new QPushButton(QStringLiteral("Full Screen"), this);
    m_fullScreenButton->setGeometry(631, 6, 78, 18);
    m_fullScreenButton->setFont(sized(this, 11));
    m_fullScreenButton->setAutoDefault(false);
    connect(m_fullScreenButton, &QPushButton::clicked, this, &OutputControlWindowPC::FullScreenButton_Action);

    auto makePreset = [this](int i, int left) {
        auto *button = new BevelButton(i, QString::number(i + 1), this);
        button->setGeometry(left, 18, 33, 30);
        button->setFont(sized(this, 12, true));
        connect(button, &BevelButton::mouseDown, this,
                [this](BevelButton *b, int, int) { PresetButton_MouseDown(b->index()); });
        connect(button, &BevelButton::mouseUp, this,
                [this](BevelButton *b, int, int) { PresetButton_MouseUp(b->index()); });
        m_presetButtons[i] = button;
    };
    auto makeLamp = [this](int i, int left) {
        auto *lamp = new LampIndicator(i, this);
        lamp->setGeometry(left, 52, 25, 6);
        m_presetIndicators[i] = lamp;
    };
    auto makeLabel = [this](const QString &text, const QRect &rect, int points, bool bold,
                            Qt::Alignment align) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setGeometry(rect);
        label->setFont(sized(this, points, bold));
        label->setAlignment(align | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    };

    const std::array<int, 8> presetLefts = {296, 337, 379, 420, 462, 503, 544, 586};
    for (int i = 0; i < 5; ++i)
        makePreset(i, presetLefts[i]);
    m_staticText1 =
        makeLabel(QStringLiteral("Memory Registers"), QRect(296, -2, 132, 20), 11, true, Qt::AlignLeft);
    m_staticText2 =
        makeLabel(QStringLiteral("Aspect Ratio"), QRect(105, -2, 100, 20), 11, true, Qt::AlignLeft);
    for (int i = 0; i < 5; ++i)
        makeLamp(i, presetLefts[i] + 4);

    m_lockControl = new QCheckBox(QStringLiteral("Ignore Clicks"), this);
    m_lockControl->setGeometry(7, 24, 90, 18);
    m_lockControl->setFont(sized(this, 11));
    connect(m_lockControl, &QCheckBox::toggled, this, [this](bool) { LockControl_Action(); });

    m_bvLabel = makeLabel(QStringLiteral("build version"), QRect(7, 45, 100, 20), 9, false, Qt::AlignLeft);
    QPalette grey = m_bvLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x77, 0x77, 0x77));
    m_bvLabel->setPalette(grey);

    for (int i = 5; i < 8; ++i)
        makePreset(i, presetLefts[i]);
    for (int i = 5; i < 8; ++i)
        makeLamp(i, presetLefts[i] + 4);

    m_optionsButton = new QPushButton(QStringLiteral("Options"), this);
    m_optionsButton->setGeometry(631, 32, 78, 18);
    m_optionsButton->setFont(sized(this, 11));
    m_optionsButton->setAutoDefault(false);
    connect(m_optionsButton, &QPushButton::clicked, this, &OutputControlWindowPC::OptionsButton_Action);

    // Design values: period 1000 ms, mode off, enabled.
    m_regSetTimer =
        std::make_unique<ModeTimer>(m_app.environment().makeTimer(), [this] { RegSetTimer_Action(); });
    m_regSetTimer->setPeriod(kHoldMs);
    m_regSetTimer->setRunMode(0);
    m_regSetTimer->setEnabled(true);

    m_staticText3 =
        makeLabel(QStringLiteral("Hold to Set"), QRect(487, -2, 132, 20), 11, false, Qt::AlignRight);

    setTabOrder(m_aspectButtons[0], m_aspectButtons[1]);
    setTabOrder(m_aspectButtons[1], m_aspectButtons[2]);
    setTabOrder(m_aspectButtons[2], m_fullScreenButton);
    setTabOrder(m_fullScreenButton, m_lockControl);
    setTabOrder(m_lockControl, m_optionsButton);

    for (int i = 0; i < 3; ++i)
        AspectButton_Open(i);
}

void OutputControlWindowPC::AspectButton_Open(int index)
{
    m_aspectButtons.at(index)->move(m_aspectButtons.at(index)->pos() + QPoint(0, 6));
}

void OutputControlWindowPC::Event_Open()
{
    m_bvLabel->setText(QStringLiteral("v") + QString::number(GlintarVersion::kBuild));

    QtWindowExtents extents(this);
    OuterWindowPlacement placement(extents);
    const QList<ScreenInfo> screens = m_app.Screens();
    if (!PrefManager::GetWindowPosition(placement, true, QString(), screens) && !screens.isEmpty()) {
        // No saved place: the content's bottom-right corner 100 pixels in from screen 0's.
        const QRect s = screens.first().bounds;
        const int top = s.top() + s.height() - (height() + 100);
        const int left = s.left() + s.width() - (width() + 100);
        setGeometry(left, top, width(), height());
    }
    m_regSetTimer->setEnabled(false);
    UpdateControls();
    m_aspectGroup->setGeometry(m_aspectGroup->x(), m_aspectGroup->y() - 6, m_aspectGroup->width(),
                               m_aspectGroup->height() + 6);
    clearKeyboardFocus();
}

void OutputControlWindowPC::UpdateControls()
{
    // Program changes are not the user's: they must not send the selection or re-apply the lock.
    if (PrefManager::GetPref(QStringLiteral("selectFrameLock"))
            .compare(QStringLiteral("locked"), Qt::CaseInsensitive) == 0) {
        const QSignalBlocker block(m_lockControl);
        m_lockControl->setChecked(true);
    }
    if (m_app.aspect >= 0 && m_app.aspect <= 2 && !m_aspectButtons[m_app.aspect]->isChecked()) {
        const QSignalBlocker block(m_aspectButtons[m_app.aspect]);
        m_aspectButtons[m_app.aspect]->setChecked(true);
    }
    if (m_app.activeRegister && m_app.activeRegister->size() >= 2) {
        const auto bits = static_cast<quint8>(m_app.activeRegister->at(1));
        for (int i = 0; i < 8; ++i)
            m_presetIndicators[i]->setFillColor((bits >> i) & 1 ? kLit : kUnlit);
    }
}

void OutputControlWindowPC::AspectButton_Action(int index)
{
    m_app.aspect = index;
    m_app.ipc().SendSelection(m_app.cropLeft, m_app.cropRight, m_app.cropTop, m_app.cropBottom, m_app.aspect);
    clearKeyboardFocus();
}

void OutputControlWindowPC::FullScreenButton_Action()
{
    m_app.ipc().SendFullScreen();
}

void OutputControlWindowPC::OptionsButton_Action()
{
    m_app.ipc().SendAppShowPrefsWindow();
}

void OutputControlWindowPC::PresetButton_MouseDown(int index)
{
    m_regSetTimer->setPeriod(kHoldMs);
    m_regSetTimer->setRunMode(1);
    m_regSetTimer->setEnabled(true);
    m_presetButtons.at(index)->setValue(true);
}

void OutputControlWindowPC::RegSetTimer_Action()
{
    for (int i = 0; i < 8; ++i) {
        if (m_presetButtons[i]->Value())
            m_app.ipc().SendRegisterSet(i + 1);
    }
    m_regSetTimer->setRunMode(0);
}

void OutputControlWindowPC::PresetButton_MouseUp(int index)
{
    m_regSetTimer->setEnabled(false);
    if (m_regSetTimer->RunMode() == 1) {
        // A short press: recall. The frame stays hidden until the unit's reports have settled.
        if (m_app.myFramewick)
            m_app.myFramewick->Hide();
        m_app.ipc().msgRepeatCount = 0;
        m_app.ipc().listenStatus = 1;
        m_app.ipc().SendRegisterRecall(index + 1);
    }
    m_regSetTimer->setRunMode(0);
    m_presetButtons.at(index)->setValue(false);
}

void OutputControlWindowPC::LockControl_Action()
{
    if (!m_app.myFramewick)
        return; // a frame made later reads the preference itself
    if (m_lockControl->isChecked()) {
        PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("locked"));
        m_app.myFramewick->setIgnoreMouseClicks(true);
        m_app.myFramewick->setAlpha(0.3);
        m_app.myFramewick->Refresh();
        return;
    }
    // An overlay never takes clicks again once it ignored them: make a new one. The preference
    // goes first because the new frame's Init reads it.
    m_app.DropMyFramewick();
    PrefManager::SetPref(QStringLiteral("selectFrameLock"), QStringLiteral("unlocked"));
    m_app.InitMyFramewick();
    m_app.myFramewick->DrawFrame();
    m_app.myFramewick->UpdateShow();
}

void OutputControlWindowPC::clearKeyboardFocus()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void OutputControlWindowPC::savePosition()
{
    QtWindowExtents extents(this);
    OuterWindowPlacement placement(extents);
    PrefManager::SetWindowPosition(placement, true, QString(), m_app.Screens());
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
    m_app.Quit();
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
    if (m_opened)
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
