/*
 * Builds the settings window: a toolbar that switches between a general page and a page for
 * choosing a display and a frame colour. The constructor loads the stored values into the
 * controls, and from then on each change is saved at once by its own handler, with no apply step.
 * Functions and the companion come in through the environment, and parts of it may be empty, so
 * they are tested before use. The colour dialog is made on first use and kept; a timer refreshes
 * the display selector while the window is visible.
 */
#include "windows/PreferenceWindow.h"

#include "core/FrameColorText.h"
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WindowMenu.h"
#include "device/files/MenuCacheFolder.h"
#include "platform/picturebutton/PictureButton.h"
#include "platform/window/FrameHints.h"
#include "windows/PreferenceToolbar.h"
#include "windows/WindowCentring.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPageWidth = 520;
constexpr int kPageHeight = 417;

// The frame colour's swatch: its fill inside a one-pixel bevel (dark top and left, light
// bottom and right).
class ColorSwatch : public QWidget {
public:
    explicit ColorSwatch(QWidget *parent) : QWidget(parent)
    {
        // The swatch lies on top of the colour button, so clicks have to pass through it to reach
        // the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFill(const QColor &color)
    {
        mFill = color;
        update();
    }
    [[nodiscard]] QColor fillColor() const { return mFill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int w = width();
        const int h = height();
        p.fillRect(0, 0, w, h, mFill);
        // The bevel lines are drawn over the fill, and the light ones last, so the top right and
        // bottom left corners come out light.
        p.fillRect(0, 0, w, 1, QColor(0x2B, 0x2A, 0x2A));
        p.fillRect(0, 0, 1, h, QColor(0x2B, 0x2A, 0x2A));
        p.fillRect(0, h - 1, w, 1, QColor(0x9C, 0x9C, 0x9C));
        p.fillRect(w - 1, 0, 1, h, QColor(0x9C, 0x9C, 0x9C));
    }

private:
    QColor mFill;
};

QLabel *label(QWidget *page, const char *text, QRect bounds, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(QString::fromUtf8(text), page);
    l->setGeometry(bounds);
    // Vertical centring is always added; a label that should start at the top has to set its
    // alignment again afterwards.
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QColor fromRgb(quint32 rgb)
{
    // Splits 0xRRGGBB into its parts: 0x2080FF gives red 32, green 128, blue 255, fully opaque.
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

// The base class is initialised before the members, so isQuitting is copied out before environment
// is moved into mEnv. Later code has to read mEnv, not the parameter.
PreferenceWindow::PreferenceWindow(WindowsEnvironment environment, QWidget *parent)
    : HidingWindow(environment.isQuitting, parent), mEnv(std::move(environment))
{
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    myPreferenceToolbar = new PreferenceToolbar(mEnv.resourcesFolder, this);
    layout->addWidget(myPreferenceToolbar);
    PrefPagePanel = new QStackedWidget(this);
    PrefPagePanel->setFixedSize(kPageWidth, kPageHeight);
    layout->addWidget(PrefPagePanel);
    // The object name of each action doubles as its section name, so a click needs no table to
    // find its page.
    connect(myPreferenceToolbar, &QToolBar::actionTriggered, this,
            [this](QAction *item) { ShowPrefSection(item->objectName()); });

    // General.
    auto *general = new QWidget(PrefPagePanel);
    label(general, "Glintar List:", {20, 23, 133, 20}, Qt::AlignRight);
    GLListSortSelect = new QComboBox(general);
    GLListSortSelect->setGeometry(165, 24, 125, 20);
    GLListSortSelect->addItems({QStringLiteral("Sort by Name"), QStringLiteral("Sort by Model")});
    SimOnOpen = new QCheckBox(QStringLiteral("Load Simulated Glintars on Open"), general);
    SimOnOpen->setGeometry(165, 67, 248, 20);
    ClearMenuCacheLabel =
        label(general, "Clearing the Menu Cache can resolve problems with loading Glintar Menus.",
              {53, 112, 247, 48});
    ClearMenuCacheLabel->setWordWrap(true);
    ClearMenuCacheLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ClearMenuCache = new QPushButton(QStringLiteral("Clear Menu Cache"), general);
    ClearMenuCache->setGeometry(327, 112, 140, 22);
    // Added first, this page gets index 0 and the next one index 1; ShowPrefSection relies on that
    // order.
    PrefPagePanel->addWidget(general);

    // Selection.
    auto *selection = new QWidget(PrefPagePanel);
    SelectionScreenLabel =
        label(selection, "Click on the display you would like the Framewick to appear.", {20, 14, 480, 20});
    // Both the companion and the selector it makes may be missing. The page is then shown without
    // the selector, and the log says so.
    if (mEnv.companion) {
        myDisplaySelectorControl = mEnv.companion->makeDisplaySelector(selection);
        if (myDisplaySelectorControl) {
            QWidget *selector = myDisplaySelectorControl->widget();
            selector->setGeometry(20, 43, 480, 320);
            selector->setFocusPolicy(Qt::NoFocus);
        }
    }
    if (!myDisplaySelectorControl)
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("No display selector in this build."));
    ChangeColorButton = new PictureButton(selection);
    ChangeColorButton->setGeometry(20, 369, 24, 24);
    ChangeColorButton->setFocusPolicy(Qt::NoFocus);
    // The press only reports itself as handled; the action waits for the release and runs only if
    // the pointer is still on the button, so dragging off it cancels the click.
    ChangeColorButton->MouseDownHandler = [](int, int) { return true; };
    ChangeColorButton->MouseUpHandler = [this](int x, int y) {
        if (ChangeColorButton->rect().contains(x, y))
            ChangeColorButton_Action();
    };
    auto *swatch = new ColorSwatch(selection);
    // Centred on the 24 x 24 button at (20, 369), leaving 4 pixels on each side. It is created
    // after the button and therefore stacked above it.
    swatch->setGeometry(24, 373, 16, 16);
    ColorIndicator = swatch;
    label(selection, "Framewick Color", {49, 371, 137, 20});
    PrefPagePanel->addWidget(selection);

    // The controls' open handlers read their preferences once, here.
    SimOnOpen->setChecked(PrefManager::GetPrefBoolean(QStringLiteral("LoadSimulatedOnOpen"), false));
    const qint64 order = PrefManager::GetPrefInteger(QStringLiteral("GLListSortOrder"), 0);
    // A stored 1 picks the second entry; any other number, such as 7, falls back to sorting by
    // name.
    GLListSortSelect->setCurrentIndex(order == 1 ? 1 : 0);
    // clicked and activated report user actions only, so values set from code are not written back
    // to the preferences.
    connect(SimOnOpen, &QCheckBox::clicked, this, &PreferenceWindow::SimOnOpen_Action);
    connect(GLListSortSelect, &QComboBox::activated, this, &PreferenceWindow::GLListSortSelect_Change);
    connect(ClearMenuCache, &QPushButton::clicked, this, &PreferenceWindow::ClearMenuCache_Action);

    DisplaySelectionUpdateTimer = new QTimer(this);
    DisplaySelectionUpdateTimer->setInterval(500);
    connect(DisplaySelectionUpdateTimer, &QTimer::timeout, this,
            &PreferenceWindow::DisplaySelectionUpdateTimer_Action);
    DisplaySelectionUpdateTimer->start();

    // Event_Open.
    ShowPrefSection(QStringLiteral("GeneralPrefsTB"));
    setWindowTitle(VorloCore::programName + QStringLiteral(" Settings"));
    swatch->setFill(fromRgb(mEnv.companion ? mEnv.companion->frameColor() : 0x3F3F3F));
    // Measured after the toolbar and the pages are in the layout, since the hint is computed from
    // them.
    setFixedSize(sizeHint());
    // No full-screen mode (and, at a fixed size, no maximise) in any window manager.
    FrameHints::withoutFullScreen(this);
}

PreferenceWindow::~PreferenceWindow()
{
    // Deleted while this class's members still exist. Left to the base destructor, the child
    // dialog would go after them.
    if (ColorPicker1)
        delete ColorPicker1.data();
}

void PreferenceWindow::ShowPrefSection(const QString &section)
{
    const QList<QAction *> items = myPreferenceToolbar->actions();
    for (QAction *item : items) {
        // Every checkable button is released first and the chosen one pressed again below. This
        // makes the buttons exclusive, and it also keeps a button pressed when the user clicks the
        // one already active. Setting the state from code does not trigger the action, so this
        // does not call itself again.
        if (item->isCheckable())
            item->setChecked(false);
    }
    // Names are compared without regard to case. An unknown name leaves the current page in place,
    // although the buttons have been released by then.
    if (section.compare(QStringLiteral("GeneralPrefsTB"), Qt::CaseInsensitive) == 0)
        PrefPagePanel->setCurrentIndex(0);
    else if (section.compare(QStringLiteral("ScreenSelectionPrefsTB"), Qt::CaseInsensitive) == 0)
        PrefPagePanel->setCurrentIndex(1);
    if (QAction *item = VorloCoreGUI::FindToolItem(myPreferenceToolbar, section))
        item->setChecked(true);
}

void PreferenceWindow::ShowPrefSection(int index)
{
    // Index 1 is the selection page; any other number opens the general page.
    ShowPrefSection(index == 1 ? QStringLiteral("ScreenSelectionPrefsTB") : QStringLiteral("GeneralPrefsTB"));
}

void PreferenceWindow::SimOnOpen_Action()
{
    PrefManager::SetPrefBoolean(QStringLiteral("LoadSimulatedOnOpen"), SimOnOpen->isChecked());
}

void PreferenceWindow::GLListSortSelect_Change()
{
    // The order is saved before the list is told to update, so an update that reads the preference
    // finds the new value.
    PrefManager::SetPrefInteger(QStringLiteral("GLListSortOrder"), GLListSortSelect->currentIndex());
    if (mEnv.updateGLList)
        mEnv.updateGLList();
}

void PreferenceWindow::ClearMenuCache_Action()
{
    // Without a folder function, or with an empty answer from it, there is nothing to clear and
    // nothing is logged.
    const QString folder = mEnv.cacheFolder ? mEnv.cacheFolder() : QString();
    if (folder.isEmpty())
        return;
    if (!MenuCacheFolder::ClearMenuCache(folder))
        VorloCore::Log(VorloCore::kError, QStringLiteral("The menu cache could not be cleared: ") + folder);
}

void PreferenceWindow::ChangeColorButton_Action()
{
    // The button works as a toggle: a second click closes the open dialog without choosing a
    // colour.
    if (ColorPicker1 && ColorPicker1->isVisible()) {
        ColorPicker1->close();
        return;
    }
    if (!ColorPicker1) {
        ColorPicker1 = new QColorDialog(this);
        // Connected only when the dialog is made, so reopening it does not add a second call per
        // choice. colorSelected comes when the user accepts; cancelling changes nothing.
        connect(ColorPicker1, &QColorDialog::colorSelected, this,
                &PreferenceWindow::ColorPicker1_ColorSelected);
    }
    // No alpha can be chosen: the frame colour is opaque.
    ColorPicker1->setOption(QColorDialog::ShowAlphaChannel, false);
    // Laid out before it is measured: a window placed before its first showing keeps the size it
    // had then.
    ColorPicker1->adjustSize();
    // Named after the swatch's label: an empty title would read as the program's name alone.
    ColorPicker1->setWindowTitle(QStringLiteral("Framewick Color"));
    // Set at each opening, so a colour tried and then cancelled last time does not reappear.
    ColorPicker1->setCurrentColor(fromRgb(mEnv.companion ? mEnv.companion->frameColor() : 0x3F3F3F));
    // Over this window, where its button is, each time it opens (this window may have moved).
    WindowCentring::centreOver(ColorPicker1, this);
    ColorPicker1->show();
}

void PreferenceWindow::ColorPicker1_ColorSelected(const QColor &color)
{
    // QColor puts alpha in the top byte; the mask removes it, turning 0xFF2080FF into 0x2080FF,
    // the form the companion and the preference text take.
    const quint32 rgb = color.rgb() & 0xFFFFFFu;
    if (mEnv.companion)
        mEnv.companion->setFrameColor(rgb);
    static_cast<ColorSwatch *>(ColorIndicator)->setFill(fromRgb(rgb));
    PrefManager::SetPref(QStringLiteral("frameColor"), FrameColorText::prefText(rgb));
    // The colour is stored in the companion and the preferences in any case; sending it on happens
    // only at status 0.
    if (mEnv.companion && mEnv.companion->status() == 0)
        mEnv.companion->SendSettings();
}

QColor PreferenceWindow::colorIndicatorFill() const
{
    // The cast holds because the constructor is where ColorIndicator is set, and it sets a
    // ColorSwatch. Code that puts another widget there must change both casts.
    return static_cast<const ColorSwatch *>(ColorIndicator)->fillColor();
}

void PreferenceWindow::DisplaySelectionUpdateTimer_Action()
{
    // The timer keeps ticking every half second while the window is hidden; this test makes those
    // ticks do nothing.
    if (!isVisible() || !myDisplaySelectorControl)
        return;
    myDisplaySelectorControl->Update();
    myDisplaySelectorControl->widget()->update();
}

void PreferenceWindow::Event_Activate()
{
    WindowMenu::AddWindow(this);
}

bool PreferenceWindow::Event_CancelClose(bool appQuitting)
{
    // The dialog is a window of its own, so it is closed before this one hides or closes, whether
    // or not the application is quitting.
    if (ColorPicker1 && ColorPicker1->isVisible())
        ColorPicker1->close();
    return HidingWindow::Event_CancelClose(appQuitting);
}
